// The critical-error handler entered as DOS enters it, in the middle of any
// INT 21h function, with any device word, error word and device header, over
// a screen drawn from the input, and with a key stream. When the user's Esc
// ends the box, the fail return must resume the program behind its INT 21h:
// functions 38h and above with carry set and AX = FFFFh, the older functions
// that report failure in AL with AL = FFh, the other older functions with AX
// unchanged, and BX, CX, DX, SI and DI unchanged in every case. The screen
// is as it was, critical_error_flag is set, the handler made no DOS call a
// critical-error handler must not make, and nothing outside video memory
// changed but vector 24h.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/pc.h"
#include "platform/screen.h"
#include "services/toolkit.h"

#include <string>

namespace {

bool fails_in_al(uint8_t function) {
    constexpr uint8_t functions[] = {0x0F, 0x10, 0x11, 0x12, 0x13, 0x16, 0x17,
                                     0x1C, 0x23, 0x29, 0x2B, 0x2D, 0x33, 0x36};
    for (const uint8_t f : functions)
        if (f == function) return true;
    return false;
}

std::string registers(const RegisterBlock& r) {
    char text[80];
    std::snprintf(text, sizeof text, "AX=%04X BX=%04X CX=%04X DX=%04X SI=%04X DI=%04X CF=%u", r.ax, r.bx,
                  r.cx, r.dx, r.si, r.di, static_cast<unsigned>(r.carry));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ToolkitPc pc(in);
    emu::Machine& m = pc.m();
    pc::set_critical_error_handler(critical_error_handler);
    scr_set_text_colour(fuzz::small_int16(in, 0, 31));
    scr_out_text(in.ConsumeRandomLengthString(300).c_str());

    RegisterBlock call{};
    call.ax = in.ConsumeIntegral<uint16_t>();
    call.bx = in.ConsumeIntegral<uint16_t>();
    call.cx = in.ConsumeIntegral<uint16_t>();
    call.dx = in.ConsumeIntegral<uint16_t>();
    call.si = in.ConsumeIntegral<uint16_t>();
    call.di = in.ConsumeIntegral<uint16_t>();
    const auto device_word = in.ConsumeIntegral<uint16_t>();
    const auto error_word = in.ConsumeIntegral<uint16_t>();
    const pc::FarPointer header{in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint16_t>()};
    fuzz::type_keys(m, fuzz::key_stream(in, "\x1b"));
    const std::vector<uint8_t> before = fuzz::text_page(m);

    RegisterBlock out{};
    try {
        pc::raise_critical_error(call, device_word, error_word, header, out);
    } catch (const emu::KeysExhausted&) {
        fuzz::outcome("keys ran out in the box");
        pc.check_cursor();
        pc.check_memory();
        return 0;
    }
    fuzz::outcome(call.ah() >= 0x38        ? "failed in carry"
                  : fails_in_al(call.ah()) ? "failed in AL"
                                           : "failed, AX kept");
    const std::string seen =
        "function " + std::to_string(call.ah()) + ": " + registers(call) + " came back " + registers(out);
    fuzz::check(
        out.bx == call.bx && out.cx == call.cx && out.dx == call.dx && out.si == call.si && out.di == call.di,
        [&] { return "registers changed, " + seen; });
    if (call.ah() >= 0x38)
        fuzz::check(out.carry == 1 && out.ax == 0xFFFF,
                    [&] { return "no failure in carry and AX, " + seen; });
    else if (fails_in_al(call.ah()))
        fuzz::check(out.ax == (call.ax | 0x00FFU), [&] { return "no failure in AL, " + seen; });
    else
        fuzz::check(out.ax == call.ax, [&] { return "AX changed, " + seen; });
    fuzz::check(critical_error_flag == 1, "critical_error_flag not set");
    fuzz::check(m.calls_refused_in_critical_handler == 0, "the handler made a DOS call it must not make");
    fuzz::check(fuzz::text_page(m) == before, "the handler did not leave the screen as it was");
    pc.check_cursor();
    pc.check_memory();
    return 0;
}
