// vecprobe (VECPROBE.COM): prints the interrupt vectors 08h-24h (the
// hardware interrupts, the BIOS services and DOS's own) as segment:offset,
// one line each, and the interrupt controller's mask, so that runs before
// and after a program show whether it left the machine as it found it.
#include "tools/probe/probe_line.h"

namespace {

int vecprobe_main() {
    for (uint16_t n = 0x08; n <= 0x24; ++n) {
        ProbeLine line;
        line.add("VEC ");
        line.add_hex(n, 2);
        line.add(" ");
        line.add_hex(pc::peek_word(0, static_cast<uint16_t>(4U * n + 2U)), 4);
        line.add(":");
        line.add_hex(pc::peek_word(0, static_cast<uint16_t>(4U * n)), 4);
        line.write();
    }
    write_pic_mask();
    return 0;
}

}  // namespace

PC_PROGRAM(vecprobe_main, "vecprobe")
