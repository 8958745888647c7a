// TYPEKEYS.COM: puts the characters of its command tail (after the first
// blank) into the BIOS keyboard buffer (INT 16h function 05h), as if they had
// been typed, so that a test can answer a program that a batch file starts
// and whose standard input cannot be redirected. Ends with status 1 when the
// buffer is full before every character is in.
#include "platform/pc.h"

namespace {

int typekeys_main() {
    const uint16_t psp = pc::psp_segment();
    const uint8_t length = pc::peek_byte(psp, 0x80);
    for (uint8_t i = 1; i < length && i < 127; ++i) {
        RegisterBlock r{};
        r.set_ah(0x05);
        r.set_cl(pc::peek_byte(psp, static_cast<uint16_t>(0x81 + i)));
        pc::firmware_interrupt(0x16, r, r);
        if (r.al() != 0) return 1;
    }
    return 0;
}

}  // namespace

PC_PROGRAM(typekeys_main, "typekeys")
