// fwprobe (FWPROBE.COM): makes every firmware and DOS call the system makes,
// with the inputs where firmware differs, and prints each call with its
// registers in and out, one line each, so that a run on a real or reference
// PC can be compared line by line with a run on the emulated PC. The inputs
// carry fill patterns in the registers a call does not use, which shows the
// registers a call leaves alone. Between the calls it prints what a call
// left in memory (screen cells, BIOS data area bytes), and at the end the
// far-memory calls of the PC layer tried on the text page, the start of the
// program segment prefix and the interrupt controller's mask.
//
// Standard input should hold two key bytes (console input is probed with a
// key there and without one). INT 13h 0Ch (seek) is probed only when the
// command tail holds SEEK: a firmware that does not implement it answers
// differently from real firmware, and nothing of its reply is used.
#include "platform/fixed_disk.h"
#include "tools/probe/probe_line.h"

#include <cstdint>

namespace {

// "INT nn AX=.... BX=.... CX=.... DX=.... SI=.... DI=.... -> AX=.... ... CF=c"
// (and ZF=z when asked for: the console calls report in the zero flag).
RegisterBlock probe_with(uint8_t number, const RegisterBlock& in, bool zero_flag = false) {
    RegisterBlock out = in;
    const uint16_t flags = pc::firmware_interrupt(number, in, out);
    ProbeLine line;
    line.add("INT ");
    line.add_hex(number, 2);
    line.add(" ");
    line.add_registers(in);
    line.add(" -> ");
    line.add_registers(out);
    line.add(out.carry != 0 ? " CF=1" : " CF=0");
    if (zero_flag) line.add((flags & pc::zero_flag) != 0 ? " ZF=1" : " ZF=0");
    line.write();
    return out;
}

RegisterBlock probe(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    return probe_with(number, RegisterBlock{ax, bx, cx, dx, 0x5151, 0xD1D1, 0});
}

uint16_t video_segment() {
    RegisterBlock r{};
    r.set_ah(0x0F);
    pc::firmware_interrupt(0x10, r, r);
    return (r.al() & 0x7FU) == 7 ? 0xB000 : 0xB800;
}

// "CELLS rr cc: ch at ch at ..." for count cells of row (0-based) from column.
void print_cells(uint8_t row, uint8_t column, uint8_t count) {
    uint8_t cells[16];
    pc::copy_from_far(cells, video_segment(), static_cast<uint16_t>((row * 80U + column) * 2U),
                      static_cast<uint16_t>(2U * count));
    ProbeLine line;
    line.add("CELLS ");
    line.add_hex(row, 2);
    line.add(" ");
    line.add_hex(column, 2);
    line.add(":");
    line.add_bytes(cells, static_cast<uint16_t>(2U * count));
    line.write();
}

// "BDA oooo xx" or "BDA oooo xxxx": bytes of the BIOS data area at 0040h.
void print_bda(uint16_t offset, bool word) {
    ProbeLine line;
    line.add("BDA ");
    line.add_hex(offset, 4);
    line.add(" ");
    if (word)
        line.add_hex(pc::peek_word(0x40, offset), 4);
    else
        line.add_hex(pc::peek_byte(0x40, offset), 2);
    line.write();
}

// The initial video mode bits of the equipment word at 0040:0010; the other
// bits tell what else the machine carries.
void print_video_bits() {
    ProbeLine line;
    line.add("EQUIPMENT VIDEO ");
    line.add_hex(pc::peek_word(0x40, 0x10) & 0x0030U, 4);
    line.write();
}

// The timer count at 0040:006Ch: whether it moves on and stays below a
// day's count (its value depends on the time of day).
void print_timer() {
    const uint16_t start = pc::peek_word(0x40, 0x6C);
    bool moved = false;
    for (uint32_t i = 0; i < 20000000UL && !moved; ++i) moved = pc::peek_word(0x40, 0x6C) != start;
    const uint32_t ticks =
        pc::peek_word(0x40, 0x6C) | (static_cast<uint32_t>(pc::peek_word(0x40, 0x6E)) << 16U);
    ProbeLine line;
    line.add("BDA 006C");
    line.add(moved ? " counts" : " stands");
    line.add(ticks < 0x1800B0UL ? " below 1800B0" : " at or above 1800B0");
    line.write();
}

void probe_disks(bool seek) {
    for (uint16_t drive = 0x80; drive <= 0x81; ++drive) {
        const RegisterBlock p = probe(0x13, 0x08A5, 0xB6C7, 0xD8E9, static_cast<uint16_t>(0xFA00U | drive));
        if (!seek || p.carry != 0) continue;
        // The highest cylinder, the one beyond it and cylinder 0, head 0.
        const uint16_t highest = decode_cylinder(p.cx);
        const uint16_t targets[] = {highest, static_cast<uint16_t>(highest + 1U), 0};
        for (const uint16_t c : targets) {
            probe(0x13, 0x0CA5, 0xB6C7, static_cast<uint16_t>(encode_cylinder(c) | 0x01U), drive);
        }
    }
    print_bda(0x75, false);
}

void probe_cursor() {
    probe(0x10, 0x0F00, 0xB6C7, 0xD8E9, 0xFAFB);
    // Set on the screen and read back, then off the screen (row 25, column
    // 80; and far off) and read back; where the cursor was at start depends
    // on what ran before.
    const uint16_t positions[] = {0x1950, 0x3F7F, 0x0409};
    for (const uint16_t dx : positions) {
        probe(0x10, 0x02A5, 0x00C7, 0xD8E9, dx);
        probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB);
    }
    print_bda(0x50, true);
    // The shape hidden and shown again.
    const uint16_t shape = probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB).cx;
    probe(0x10, 0x01A5, 0xB6C7, 0x2000, 0xFAFB);
    probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB);
    print_bda(0x60, true);
    probe(0x10, 0x01A5, 0xB6C7, shape, 0xFAFB);
}

void probe_palette() {
    // Display combination, EGA information.
    probe(0x10, 0x1A00, 0xB6C7, 0xD8E9, 0xFAFB);
    probe(0x10, 0x12A5, 0xB610, 0xD8E9, 0xFAFB);
    // Palette registers and DAC entries of the text colours; one palette
    // register and one DAC entry set, read back and put back.
    for (uint16_t i = 0; i < 16; ++i) probe(0x10, 0x1007, static_cast<uint16_t>(0xB600U | i), 0xD8E9, 0xFAFB);
    for (uint16_t i = 0; i < 16; ++i) probe(0x10, 0x1015, i, 0xD8E9, 0xFAFB);
    const RegisterBlock reg1 = probe(0x10, 0x1007, 0xB601, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1000, 0x2A01, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1007, 0xB601, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1000, static_cast<uint16_t>((reg1.bx & 0xFF00U) | 0x01U), 0xD8E9, 0xFAFB);
    const RegisterBlock dac1 = probe(0x10, 0x1015, 0x0001, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1010, 0x0001, 0x2A15, 0x3FFB);
    probe(0x10, 0x1015, 0x0001, 0xD8E9, 0xFAFB);
    probe(0x10, 0x1010, 0x0001, dac1.cx, dac1.dx);
}

// Scrolling (06h) and the teletype (0Eh) at the last row, on marked cells.
void probe_scrolling() {
    const uint16_t video = video_segment();
    for (uint16_t row = 22; row < 25; ++row)
        for (uint16_t col = 0; col < 80; ++col)
            pc::poke_word(video, static_cast<uint16_t>((row * 80U + col) * 2U),
                          static_cast<uint16_t>(0x1700U | ('a' + row - 22 + col % 4)));
    // Rows 23 to 25 up by one, the new row in attribute 1Eh.
    probe(0x10, 0x0601, 0x1EC7, 0x1600, 0x184F);
    print_cells(22, 0, 4);
    print_cells(23, 0, 4);
    print_cells(24, 0, 4);
    // A character at the last cell: the page scrolls and the cursor goes to
    // the start of the last row.
    probe(0x10, 0x02A5, 0x00C7, 0xD8E9, 0x184F);
    probe(0x10, 0x0E41, 0x0007, 0xD8E9, 0xFAFB);
    probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB);
    print_cells(23, 76, 4);
    print_cells(24, 0, 4);
}

// Console input: a key there (06h DL=FFh), a key waited for (07h), then no
// key there; and console output of one character.
void probe_console() {
    probe_with(0x21, RegisterBlock{0x06A5, 0xB6C7, 0xD8E9, 0xFAFF, 0x5151, 0xD1D1, 0}, true);
    probe(0x21, 0x07A5, 0xB6C7, 0xD8E9, 0xFAFB);
    probe_with(0x21, RegisterBlock{0x06A5, 0xB6C7, 0xD8E9, 0xFAFF, 0x5151, 0xD1D1, 0}, true);
    probe_with(0x21, RegisterBlock{0x06A5, 0xB6C7, 0xD8E9, 0xFA2A, 0x5151, 0xD1D1, 0}, true);
}

void probe_vectors_and_break() {
    constexpr uint8_t spare = 0x60;  // a vector for user programs
    const pc::FarPointer was = pc::get_interrupt_vector(spare);
    probe(0x21, static_cast<uint16_t>(0x2500U | spare), 0xB6C7, 0xD8E9, 0x1234);
    probe(0x21, static_cast<uint16_t>(0x3500U | spare), 0xB6C7, 0xD8E9, 0xFAFB);
    pc::set_interrupt_vector(spare, was);
    // Ctrl-Break checking read, switched off, read, put back.
    const RegisterBlock b = probe(0x21, 0x3300, 0xB6C7, 0xD8E9, 0xFAFB);
    probe(0x21, 0x3301, 0xB6C7, 0xD8E9, 0xFA00);
    probe(0x21, 0x3300, 0xB6C7, 0xD8E9, 0xFAFB);
    probe(0x21, 0x3301, 0xB6C7, 0xD8E9, static_cast<uint16_t>(0xFA00U | b.dl()));
}

// Critical errors met by the disk calls: the handler counts them, keeps
// the last words DOS handed over and fails the call. It runs from inside
// DOS, which the compiler does not see: volatile makes the reads after each
// call read what it stored.
volatile uint16_t critical_count = 0;
volatile uint16_t critical_device = 0;
volatile uint16_t critical_error = 0;

int16_t count_critical(uint16_t device_word, uint16_t error_word, pc::FarPointer) {
    critical_count = static_cast<uint16_t>(critical_count + 1U);
    critical_device = device_word;
    critical_error = error_word;
    return 3;  // fail
}

// The disk calls the system makes on drive A: and on a drive that is not
// there (Q:): drive data, drive parameter block, free space, current
// directory (into the command-tail area of the program segment prefix).
void probe_drives() {
    pc::set_critical_error_handler(count_critical);
    const uint8_t drives[] = {1, 17};
    const uint16_t functions[] = {0x36A5, 0x1CA5, 0x32A5, 0x47A5};
    for (const uint8_t d : drives) {
        for (const uint16_t f : functions) {
            critical_count = 0;
            probe_with(0x21, RegisterBlock{f, 0xB6C7, 0xD8E9, static_cast<uint16_t>(0xFA00U | d), 0x0080,
                                           0xD1D1, 0});
            ProbeLine line;
            line.add("INT 24 ");
            line.add_hex(critical_count, 2);
            if (critical_count != 0) {
                line.add(" AX=");
                line.add_hex(critical_device, 4);
                line.add(" DI=");
                line.add_hex(critical_error, 4);
            }
            line.write();
        }
    }
}

// Writes to standard output and standard error (handles 1 and 2) from the
// command-tail area.
void probe_handle_writes() {
    static const char* const texts[] = {"to handle 1\r\n", "to handle 2\r\n"};
    const uint16_t tail = 0x80;
    for (uint16_t handle = 1; handle <= 2; ++handle) {
        const char* text = texts[handle - 1];
        pc::copy_to_far(pc::psp_segment(), tail, text, text_length(text));
        probe(0x21, 0x40A5, handle, text_length(text), tail);
    }
}

// Mode 7 and mode 3 set and read back, then the mode the probe found.
void probe_modes() {
    RegisterBlock r{};
    r.set_ah(0x0F);
    pc::firmware_interrupt(0x10, r, r);
    const uint8_t start = r.al();
    const uint16_t modes[] = {0x0007, 0x0003, start};
    for (const uint16_t mode : modes) {
        probe(0x10, mode, 0xB6C7, 0xD8E9, 0xFAFB);
        probe(0x10, 0x0F00, 0xB6C7, 0xD8E9, 0xFAFB);
        probe(0x10, 0x0300, 0x00C7, 0xD8E9, 0xFAFB);
        print_video_bits();
        print_bda(0x49, false);
        print_bda(0x4A, true);
        print_bda(0x84, false);
    }
}

// The far-memory calls of the PC layer on the text page (the probe's own
// output goes to a file): bytes and words poked and peeked, a copy inside
// the page, copies out of and into the program; and the start of the
// program segment prefix.
void probe_far_memory() {
    const uint16_t video = video_segment();
    pc::poke_byte(video, 0, 'P');
    pc::poke_byte(video, 1, 0x1E);
    pc::poke_word(video, 2, 0x4F51);
    far_copy(video, 0, video, 160, 4);
    static const uint8_t text[3] = {'x', 'y', 'z'};
    pc::copy_to_far(video, 164, text, sizeof text);
    uint8_t back[7] = {};
    pc::copy_from_far(back, video, 160, sizeof back);
    ProbeLine line;
    line.add("FAR");
    line.add_bytes(back, sizeof back);
    line.add(" WORD ");
    line.add_hex(pc::peek_word(video, 164), 4);
    line.add(" BYTE ");
    line.add_hex(pc::peek_byte(video, 1), 2);
    line.write();

    uint8_t psp[2] = {};
    pc::copy_from_far(psp, pc::psp_segment(), 0, sizeof psp);
    line.add("PSP");
    line.add_bytes(psp, sizeof psp);
    line.write();
}

// True when the command tail holds the word SEEK.
bool seek_asked() {
    uint8_t tail[128];
    pc::copy_from_far(tail, pc::psp_segment(), 0x80, sizeof tail);
    for (uint8_t i = 1; i + 3U <= tail[0] && i + 3U < sizeof tail; ++i) {
        if (to_upper(tail[i]) == 'S' && to_upper(tail[i + 1]) == 'E' && to_upper(tail[i + 2]) == 'E' &&
            to_upper(tail[i + 3]) == 'K')
            return true;
    }
    return false;
}

int fwprobe_main() {
    const bool seek = seek_asked();
    probe_disks(seek);
    probe(0x21, 0x3000, 0xB6C7, 0xD8E9, 0xFAFB);
    probe_cursor();
    probe_palette();
    print_video_bits();
    print_bda(0x49, false);
    print_bda(0x4A, true);
    print_bda(0x84, false);
    print_timer();
    probe_console();
    probe_vectors_and_break();
    probe_drives();
    probe_handle_writes();
    probe_scrolling();
    probe_modes();
    probe_far_memory();
    // The interrupt controller's mask as DOS leaves it.
    write_pic_mask();
    return 0;
}

}  // namespace

PC_PROGRAM(fwprobe_main, "fwprobe",
           "Usage: fwprobe [OPTION]...\n"
           "Prints the firmware and DOS replies the park programs rely on, one line per\n"
           "call.\n")
