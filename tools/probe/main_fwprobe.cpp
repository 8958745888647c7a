// fwprobe (FWPROBE.COM): asks the firmware and DOS the questions the system
// relies on and prints each call with its registers, one line each, so that
// a run on a real or reference PC can be compared byte for byte with a run
// on the emulated PC. The inputs carry fill patterns in the registers a call
// does not use, which shows the registers a call leaves alone. It ends with
// the far-memory calls of the PC layer tried on the text page, the start of
// the program segment prefix and the interrupt controller's mask.
//
// INT 13h 0Ch (seek) is not probed: reference PCs that do not implement it
// answer differently from real firmware, and nothing of its reply is used.
#include "platform/helpers.h"
#include "platform/pc.h"

#include <cstdint>

namespace {

// Appends text to a line under construction.
struct Line {
    char text[120];
    uint16_t length = 0;

    void add(const char* s) {
        while (*s != '\0' && length + 1U < sizeof text) text[length++] = *s++;
        text[length] = '\0';
    }
    void add_hex(uint16_t value, int digits) {
        char d[5];
        for (int i = digits - 1; i >= 0; --i) {
            const auto v = static_cast<uint8_t>(value & 0xFU);
            d[i] = static_cast<char>(v < 10 ? '0' + v : 'A' - 10 + v);
            value = static_cast<uint16_t>(value >> 4U);
        }
        d[digits] = '\0';
        add(d);
    }
    void add_registers(const RegisterBlock& r) {
        static const char* const names[] = {"AX=", " BX=", " CX=", " DX=", " SI=", " DI="};
        const uint16_t words[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di};
        for (int i = 0; i < 6; ++i) {
            add(names[i]);
            add_hex(words[i], 4);
        }
    }
};

// "INT nn AX=.... BX=.... CX=.... DX=.... SI=.... DI=.... -> AX=.... ... CF=c"
RegisterBlock probe(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    const RegisterBlock in{ax, bx, cx, dx, 0x5151, 0xD1D1, 0};
    RegisterBlock out = in;
    pc::firmware_interrupt(number, in, out);
    Line line;
    line.add("INT ");
    line.add_hex(number, 2);
    line.add(" ");
    line.add_registers(in);
    line.add(" -> ");
    line.add_registers(out);
    line.add(out.carry != 0 ? " CF=1\n" : " CF=0\n");
    write_text(line.text);
    return out;
}

void add_bytes(Line& line, const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        line.add(" ");
        line.add_hex(bytes[i], 2);
    }
}

// The far-memory calls of the PC layer on the text page (the probe's own
// output goes to a file): bytes and words poked and peeked, a copy inside
// the page, copies out of and into the program; and the start of the
// program segment prefix.
void probe_far_memory() {
    RegisterBlock r{};
    r.set_ah(0x0F);
    pc::firmware_interrupt(0x10, r, r);
    const uint16_t video = (r.al() & 0x7FU) == 7 ? 0xB000 : 0xB800;
    pc::poke_byte(video, 0, 'P');
    pc::poke_byte(video, 1, 0x1E);
    pc::poke_word(video, 2, 0x4F51);
    far_copy(video, 0, video, 160, 4);
    static const uint8_t text[3] = {'x', 'y', 'z'};
    pc::copy_to_far(video, 164, text, sizeof text);
    uint8_t back[7] = {};
    pc::copy_from_far(back, video, 160, sizeof back);
    Line line;
    line.add("FAR");
    add_bytes(line, back, sizeof back);
    line.add(" WORD ");
    line.add_hex(pc::peek_word(video, 164), 4);
    line.add(" BYTE ");
    line.add_hex(pc::peek_byte(video, 1), 2);
    line.add("\n");
    write_text(line.text);

    uint8_t psp[2] = {};
    pc::copy_from_far(psp, pc::psp_segment(), 0, sizeof psp);
    line = Line{};
    line.add("PSP");
    add_bytes(line, psp, sizeof psp);
    line.add("\n");
    write_text(line.text);
}

int fwprobe_main() {
    // Fixed disks: parameters of the first two drives.
    probe(0x13, 0x08A5, 0xB6C7, 0xD8E9, 0xFA80);
    probe(0x13, 0x08A5, 0xB6C7, 0xD8E9, 0xFA81);
    // DOS version.
    probe(0x21, 0x3000, 0xB6C7, 0xD8E9, 0xFAFB);
    // Video mode; cursor position set and read back (where the cursor was at
    // start depends on what ran before), with the shape; the shape hidden and
    // shown again.
    probe(0x10, 0x0F00, 0xB6C7, 0xD8E9, 0xFAFB);
    probe(0x10, 0x02A5, 0x00C7, 0xD8E9, 0x0409);
    const uint16_t shape = probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB).cx;
    probe(0x10, 0x01A5, 0xB6C7, 0x2000, 0xFAFB);
    probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB);
    probe(0x10, 0x01A5, 0xB6C7, shape, 0xFAFB);
    // Display combination, EGA information.
    probe(0x10, 0x1A00, 0xB6C7, 0xD8E9, 0xFAFB);
    probe(0x10, 0x12A5, 0xB610, 0xD8E9, 0xFAFB);
    // Palette registers and DAC entries of the text colours; one DAC entry
    // set, read back and put back.
    for (uint16_t i = 0; i < 16; ++i) probe(0x10, 0x1007, static_cast<uint16_t>(0xB600U | i), 0xD8E9, 0xFAFB);
    for (uint16_t i = 0; i < 16; ++i) probe(0x10, 0x1015, i, 0xD8E9, 0xFAFB);
    const RegisterBlock dac1 = probe(0x10, 0x1015, 0x0001, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1010, 0x0001, 0x2A15, 0x3FFB);
    probe(0x10, 0x1015, 0x0001, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1010, 0x0001, dac1.cx, dac1.dx);
    // Initial video mode bits of the equipment word in the BIOS data area;
    // the other bits tell what else the machine carries.
    Line line;
    line.add("EQUIPMENT VIDEO ");
    line.add_hex(pc::peek_word(0x40, 0x10) & 0x0030U, 4);
    line.add("\n");
    write_text(line.text);
    probe_far_memory();
    // The interrupt controller's mask as DOS leaves it.
    line = Line{};
    line.add("PIC MASK ");
    line.add_hex(pc::port_in(0x21), 2);
    line.add("\n");
    write_text(line.text);
    return 0;
}

}  // namespace

PC_PROGRAM(fwprobe_main, "fwprobe",
           "Usage: fwprobe [OPTION]...\n"
           "Prints the firmware and DOS replies the park programs rely on, one line per\n"
           "call.\n")
