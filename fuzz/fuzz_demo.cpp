// The toolkit demo program as DOS starts it: a command tail in its program
// segment prefix, built from the demo's commands with arguments of every
// kind (numbers out of range, long and quoted texts, too few and too many
// arguments) or raw bytes with any length byte, and a key stream. The demo
// runs to its end, or until the keys run out while it waits for one, or
// polls 100000 times without a key (a user who never comes back). Nothing
// outside video memory may change but the vectors it sets through DOS, and
// the cursor stays on the screen.
#include "demo/toolkit_demo.h"
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "services/serial.h"
#include "services/toolkit.h"

#include <string>

namespace {

// Keys from the input, then none: a poll finds nothing, and a wait, or a
// long run of polls, ends the program's run.
class Keys final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override { throw emu::KeysExhausted{}; }
    std::optional<uint8_t> poll_key() override {
        if (++empty_polls_ > 100000) throw emu::KeysExhausted{};
        return std::nullopt;
    }

  private:
    long empty_polls_ = 0;
};

std::string argument(FuzzedDataProvider& in) {
    static const char* const numbers[] = {"-1",     "0",      "1",     "2",     "20",       "23",     "24",
                                          "68",     "69",     "80",    "81",    "255",      "32767",  "32768",
                                          "-32768", "-32769", "65535", "65536", "99999999", "115200", "-"};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
        case 1: return numbers[in.ConsumeIntegralInRange<size_t>(0, std::size(numbers) - 1)];
        case 2: return "\"" + in.ConsumeRandomLengthString(70) + "\"";
        default: return in.ConsumeRandomLengthString(20);
    }
}

std::string command_tail(FuzzedDataProvider& in) {
    static const char* const commands[] = {
        "TOUR",     "YESNO", "PROMPT",   "KEEP",      "PROMPTAT", "EDIT",    "FIELD",
        "ERROR",    "FLASH", "NOTICE",   "TOPNOTICE", "WAIT",     "OPENERR", "READERR",
        "BACKDROP", "MENU",  "CRITICAL", "CRITFRAME", "SERIAL",   "prompt",  "menu"};
    if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeRandomLengthString(200);
    if (in.ConsumeIntegralInRange(0, 15) == 0) return "";  // the session: menu of every dialog
    std::string tail = commands[in.ConsumeIntegralInRange<size_t>(0, std::size(commands) - 1)];
    for (int n = in.ConsumeIntegralInRange(0, 5); n > 0; --n) tail += " " + argument(in);
    return tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::Pc pc(fuzz::machine_config(in));
    emu::Machine& m = pc.m();
    // A clock that moves on a little at every look, so that waits on the
    // timer (the start-up calibration, the serial echo's time-out) end.
    m.clock = [t = 43200.0]() mutable { return t += 0.0005; };
    if (in.ConsumeBool()) m.critical_error_code = in.ConsumeIntegralInRange<uint8_t>(0, 12);

    const std::string tail = command_tail(in);
    const uint8_t length = in.ConsumeIntegralInRange(0, 15) == 0
                               ? in.ConsumeIntegral<uint8_t>()
                               : static_cast<uint8_t>(std::min<size_t>(tail.size(), 126));
    m.write8(emu::Machine::linear(emu::Machine::psp, 0x80), length);
    for (size_t i = 0; i < 127; ++i)
        m.write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x81 + i)),
                 i < tail.size() ? static_cast<uint8_t>(tail[i]) : (i == tail.size() ? 0x0D : 0));
    pc.keep_as_start();
    Keys no_more;
    m.key_source = &no_more;
    fuzz::type_keys(m, fuzz::key_stream(in, "\x1b\r\x1b\r"));

    try {
        (void)toolkit_demo_main();
        fuzz::outcome("returned");
    } catch (const emu::ProgramExit&) {
        fuzz::outcome("program ended");
    } catch (const emu::KeysExhausted&) {
        fuzz::outcome("keys ran out");
    }
    m.key_source = nullptr;
    pc.check_cursor();
    pc.check_memory();
    return 0;
}
