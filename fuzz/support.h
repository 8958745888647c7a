// What every fuzz target needs: a fresh emulated PC per input, and the checks
// that must hold whatever the input was. A failed check prints what broke and
// aborts, which libFuzzer reports as a finding with the input that caused it.
#pragma once

#include "platform/emu/machine.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace fuzz {

[[noreturn]] void fail(const std::string& what);
// A check and what failed: a text, or a function that builds it, called
// only when the check fails (so that a check that passes costs no message).
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}
template <typename Describe>
requires std::is_invocable_r_v<std::string, Describe&>
void check(bool ok, Describe&& describe) {
    if (!ok) fail(describe());
}

// Counts how often an outcome was reached; with FUZZ_OUTCOMES set in the
// environment the counts are printed at exit, to see that a target gets
// past its refusals and key streams into the paths it is there for.
void outcome(const char* name);

// A fresh emulated PC, current for the PC layer, with every module's state
// as at program load (reset_program_state) and the text screen services
// started on it. There is one machine per process, reset for each Pc to what
// a new one is (emu::Machine::reset), so that an input costs what it does
// and not the set-up of a 1 MiB machine. Keeps the machine's memory as it
// was at start, so that check_memory can tell what the program changed.
// One Pc at a time.
class Pc {
  public:
    explicit Pc(emu::Config config = {});
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;
    ~Pc();

    emu::Machine& m() { return machine_; }

    // Nothing in the 1 MiB image changed outside the text video segments
    // (B000:0000-B000:7FFF and B800:0000-B800:7FFF), the BIOS data area bytes
    // the firmware keeps its state in (video mode, columns, cursor positions
    // and shape, active page, CRTC base, tick count) and the interrupt vectors
    // the program set through DOS function 25h.
    void check_memory();
    // Takes the memory as it is now as the start, after a target has set
    // up what a program finds (its command tail, for one).
    void keep_as_start();
    // The firmware's cursor is on the 25 x 80 screen.
    void check_cursor();

  private:
    emu::Machine& machine_;
    emu::Attach attached_;
};

// A display kind drawn from the input.
emu::Config machine_config(FuzzedDataProvider& in);

// A caller's buffer of size bytes followed by a guard zone that nothing may
// touch. The buffer itself starts filled with a poison byte.
class GuardedBuffer {
  public:
    static constexpr size_t guard_size = 64;
    static constexpr uint8_t guard_byte = 0xA5;
    explicit GuardedBuffer(size_t size, uint8_t poison = 0xCC);
    char* data() { return reinterpret_cast<char*>(bytes_.data()); }
    [[nodiscard]] size_t size() const { return size_; }
    void check_guard(const std::string& what) const;

  private:
    size_t size_;
    std::vector<uint8_t> bytes_;
};

// Input bytes as keys typed on the emulated PC.
void type_keys(emu::Machine& m, const std::string& keys);
// The rest of the input as keys, mostly followed by ending: keys that end
// the dialog under test, so that most inputs get past it.
std::string key_stream(FuzzedDataProvider& in, const std::string& ending);

// A signed 16-bit argument drawn from the input: mostly near the values a
// caller would use, sometimes anything (negative and huge included).
int16_t small_int16(FuzzedDataProvider& in, int16_t low, int16_t high);
int32_t any_int32(FuzzedDataProvider& in);

// Hex of the first bytes of a string, for messages.
std::string hex(const std::string& bytes, size_t limit = 64);

}  // namespace fuzz
