// Runs lowered code: MSP430 test functions are lowered, assembled with GNU
// as under .arch i8086 and linked at 1000h with a small runtime of the
// tests' own; each one then runs in Unicorn (16-bit mode, every segment 0)
// from a machine state that the MSP430 model starts from as well.
//
// Memory layout (one 64 KiB segment):
//   0FFEh          the return address the harness pushes (the run ends there)
//   1000h-9FFFh    code: the runtime, then the functions
//   A000h-A01Fh    the register slots __msp_r0..__msp_r15 (2 bytes each)
//   A100h          observation cells __obs_0..__obs_7, the call counter __t_calls
//   B000h-B1FFh    __tdata, data the operands address
//   E000h-E7FDh    the stack; r1 = E7FEh on entry, holding the return address
//   E800h-E8FFh    the caller's frame (stack arguments)
#pragma once

#include "model.h"
#include "msp430_model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lower8086::test {

inline constexpr uint16_t code_base = 0x1000;
inline constexpr uint16_t code_limit = 0xA000;
inline constexpr uint16_t return_trap = 0x0FFE;
inline constexpr uint16_t slots_base = 0xA000;
inline constexpr uint16_t cells_base = 0xA100;
inline constexpr int cell_count = 8;
inline constexpr uint16_t calls_cell = 0xA110;
inline constexpr uint16_t data_base = 0xB000;
inline constexpr uint16_t data_size = 0x200;
inline constexpr uint16_t stack_low = 0xE000;
inline constexpr uint16_t entry_sp = 0xE7FE;
inline constexpr uint16_t frame_end = 0xE900;
inline constexpr uint16_t callee_address = code_base;  // __t_callee comes first

// The symbols the test code may name, with their values (for the model).
std::map<std::string, uint16_t> test_symbols();

// What a call does in the model: __t_callee counts its calls.
void model_call(Msp430State& s, uint16_t target);

// One function to lower and run.
struct Snippet {
    std::string name;    // its label
    std::string msp430;  // the MSP430 assembly of the whole function
    Function function;   // as parsed
    bool lowered = false;
    std::string refusal;  // LowerError message, when the lowering refused it
    std::string x86;      // the lowered text
    uint16_t address = 0;
};

// The 8086 state the harness compares with the model's.
struct X86Result {
    std::array<uint16_t, 16> r{};  // MSP430 view: mapped registers and slots (r1 = SP)
    std::vector<uint8_t> mem;      // the whole segment
    bool direction_flag = false;
    std::string error;  // Unicorn's, if the run failed
};

// A batch of snippets assembled and linked together.
class Batch {
  public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Lowers and adds a function (its MSP430 text, perhaps followed by more
    // functions of the same module, which are lowered and linked with it but
    // not run); returns its index.
    size_t add(const std::string& name, const std::string& msp430);
    // Assembles and links what was lowered; throws std::runtime_error with the
    // assembler's messages.
    void build();
    const Snippet& snippet(size_t i) const { return snippets_[i]; }
    size_t size() const { return snippets_.size(); }
    // Runs snippet i from the state s (registers r4-r15, r1 and memory as the
    // model has them); the 8086 flags start as flags_in.
    X86Result run(size_t i, const Msp430State& s, uint16_t flags_in);
    // Code bytes of snippet i (for size checks).
    size_t code_size(size_t i) const;

  private:
    std::vector<Snippet> snippets_;
    std::vector<uint8_t> image_;  // linked code from code_base
    std::map<std::string, uint16_t> symbols_;
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace lower8086::test
