// VDUMP.COM: writes the visible text page (25 x 80 cells, character then
// attribute: 4000 bytes) to standard output, for screen comparisons in tests.
// The page is read at B000:0000 in video mode 7 (monochrome), else at
// B800:0000; no cell is changed and nothing is drawn.
#include "platform/pc.h"

namespace {

constexpr uint16_t page_bytes = 4000;
uint8_t page[page_bytes];

int vdump_main() {
    RegisterBlock r{};
    r.set_ah(0x0F);  // read video mode
    pc::firmware_interrupt(0x10, r, r);
    const uint16_t segment = (r.al() & 0x7FU) == 7 ? 0xB000 : 0xB800;
    pc::copy_from_far(page, segment, 0, page_bytes);
    return pc::dos_write(1, reinterpret_cast<const char*>(page), page_bytes) == page_bytes ? 0 : 1;
}

}  // namespace

PC_PROGRAM(vdump_main, "vdump",
           "Usage: vdump [OPTION]...\n"
           "Writes the visible text page (4000 bytes: character, attribute) to standard\n"
           "output.\n")
