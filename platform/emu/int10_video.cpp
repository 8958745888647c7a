// The video firmware of the emulated PC (INT 10h): mode set, cursor,
// scrolling, teletype, palette and DAC, display combination, as the chosen
// display adapter's BIOS answers; and the video state a test reads.

#include "platform/emu/machine.h"

#include "platform/emu/bios_data_area.h"

#include <algorithm>
#include <cstring>

namespace emu {

namespace {

// Attribute palette registers after a colour text mode set.
constexpr std::array<uint8_t, 16> boot_palette{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                               0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The 64 colours of the EGA's rgbRGB palette value, as 6-bit R, G, B.
uint32_t ega_colour(uint8_t v) {
    auto level = [v](int primary, int secondary) {
        return static_cast<uint32_t>(((v >> primary) & 1U) * 0x2A + ((v >> secondary) & 1U) * 0x15);
    };
    return (level(2, 5) << 16U) | (level(1, 4) << 8U) | level(0, 3);
}

}  // namespace

uint8_t Machine::video_mode() const { return memory_[bda_video_mode]; }

uint16_t Machine::cursor_shape() const {
    return static_cast<uint16_t>(memory_[bda_cursor_shape] | (memory_[bda_cursor_shape + 1] << 8U));
}

int Machine::cursor_row() const { return memory_[bda_cursor_pos + 1] + 1; }

int Machine::cursor_column() const { return memory_[bda_cursor_pos] + 1; }

bool Machine::cursor_hidden() const { return (cursor_shape() & 0x2000U) != 0; }

void Machine::reset_palette() {
    dac.fill(0);
    palette.fill(0);
    if (config_.display == Display::vga) {
        // The default DAC's first 64 entries are the 64 EGA colours, so that
        // the boot palette registers show the same colours as on an EGA.
        for (uint8_t i = 0; i < 64; ++i) dac[i] = ega_colour(i);
    }
    if (has_palette()) {
        for (size_t i = 0; i < boot_palette.size(); ++i) palette[i] = boot_palette[i];
    }
}

void Machine::set_video_mode(uint8_t mode) {
    const bool keep_memory = (mode & 0x80U) != 0;
    mode &= 0x7FU;
    if (is_mono())
        mode = 7;  // a monochrome adapter knows only mode 7
    else if (mode == 7 && !has_palette() && config_.firmware != Firmware::xtbios)
        return;  // a CGA BIOS leaves a call for mode 7 alone (as measured; the XT BIOS sets it)
    // EGA and VGA show mode 7 as monochrome text at B000h.
    write8(bda_video_mode, mode);
    write16(bda_columns, 80);
    write8(bda_active_page, 0);
    write16(bda_crtc_base, static_cast<uint16_t>(mode == 7 ? 0x3B4 : 0x3D4));
    // DOSBox and the XT BIOS keep it on every machine kind.
    if (has_palette() || config_.firmware == Firmware::dosbox || config_.firmware == Firmware::xtbios)
        write8(bda_rows, 24);
    for (uint32_t i = 0; i < 16; ++i) write8(bda_cursor_pos + i, 0);
    // The BIOS records lines 6 to 7 as the cursor shape for every mode, the
    // monochrome one included (whose CRT controller it programs with 0B0Ch
    // from its parameter table); function 03h reports what it recorded. The
    // XT BIOS records 0B0Ch for mode 7.
    write16(bda_cursor_shape,
            static_cast<uint16_t>(mode == 7 && config_.firmware == Firmware::xtbios ? 0x0B0C : 0x0607));
    if (!keep_memory) {
        // Blanks in light grey on black, as one copy (the machine is set up
        // for every fuzz input).
        static const std::array<uint8_t, 0x4000> blank_page = [] {
            std::array<uint8_t, 0x4000> page{};
            for (size_t i = 0; i < page.size(); i += 2) {
                page[i] = 0x20;
                page[i + 1] = 0x07;
            }
            return page;
        }();
        std::memcpy(memory_.data() + linear(text_segment(), 0), blank_page.data(), blank_page.size());
    }
    reset_palette();
}

void Machine::int10(RegisterBlock& r, uint16_t& flags) {
    (void)flags;
    const uint8_t page = r.bh();
    switch (r.ah()) {
        case 0x00:  // set video mode
            set_video_mode(r.al());
            // The video BIOSes of QEMU and Bochs answer with AL = 30h
            // (measured for the text modes).
            if (config_.firmware == Firmware::seabios || config_.firmware == Firmware::bochs) r.set_al(0x30);
            break;
        case 0x01:  // set cursor shape
            write16(bda_cursor_shape, r.cx);
            break;
        case 0x02:  // set cursor position (stored as given, even off the screen)
            write8(bda_cursor_pos + 2U * (page & 7U), r.dl());
            write8(bda_cursor_pos + 2U * (page & 7U) + 1, r.dh());
            break;
        case 0x03:  // read cursor position and shape
            r.cx = cursor_shape();
            r.set_dl(memory_[bda_cursor_pos + 2U * (page & 7U)]);
            r.set_dh(memory_[bda_cursor_pos + 2U * (page & 7U) + 1]);
            break;
        case 0x06:  // scroll the window CH,CL - DH,DL up by AL rows (0: clear it), new rows in BH
            scroll_up(r);
            break;
        case 0x0E:  // teletype output of AL
            teletype(r.al());
            break;
        case 0x0F:  // read video mode
            r.set_al(video_mode());
            r.set_ah(80);
            r.set_bh(memory_[bda_active_page]);
            break;
        case 0x10:  // palette: EGA and VGA only; a CGA or MDA BIOS ignores it
            if (!has_palette()) break;
            switch (r.al()) {
                case 0x00:  // set one palette register
                    if (r.bl() < 16) palette[r.bl()] = r.bh() & 0x3FU;
                    break;
                case 0x07:  // read one palette register (VGA)
                    if (is_vga() && r.bl() < 17) r.set_bh(palette[r.bl()]);
                    break;
                case 0x10:  // set one DAC register (VGA)
                    if (is_vga())
                        dac[r.bx & 0xFFU] =
                            ((r.dh() & 0x3FU) << 16U) | ((r.ch() & 0x3FU) << 8U) | (r.cl() & 0x3FU);
                    break;
                case 0x15:  // read one DAC register (VGA)
                    if (is_vga()) {
                        const uint32_t v = dac[r.bx & 0xFFU];
                        r.set_dh(static_cast<uint8_t>(v >> 16U));
                        r.set_ch(static_cast<uint8_t>(v >> 8U));
                        r.set_cl(static_cast<uint8_t>(v));
                    }
                    break;
                default: not_implemented(); break;
            }
            break;
        case 0x12:  // alternate select; BL=10h: EGA information
            if (r.bl() != 0x10) {
                not_implemented();
            } else if (has_palette()) {
                r.bx = 0x0003;  // colour monitor, 256 KiB
                r.cx = 0x0009;  // feature bits 0, switches 1001b
            }
            break;
        case 0x1A:  // display combination (VGA only)
            if (r.al() != 0x00) {
                not_implemented();
            } else if (is_vga()) {
                r.set_al(0x1A);
                r.bx = 0x0008;  // VGA with analog colour display, no second display
            }
            break;
        default: not_implemented(); break;
    }
}

void Machine::scroll_up(const RegisterBlock& r) {
    const int bottom = r.dh() > 24 ? 24 : r.dh();
    const int right = r.dl() > 79 ? 79 : r.dl();
    const int top = r.ch();
    const int left = r.cl();
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    const int lines = (r.al() == 0 || r.al() > height) ? height : r.al();
    const uint32_t base = linear(text_segment(), 0);
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const uint32_t cell = base + 2U * static_cast<uint32_t>(row * 80 + col);
            if (row + lines <= bottom) {
                const uint32_t from = cell + 160U * static_cast<uint32_t>(lines);
                memory_[cell] = memory_[from];
                memory_[cell + 1] = memory_[from + 1];
            } else {
                memory_[cell] = ' ';
                memory_[cell + 1] = r.bh();
            }
        }
    }
}

void Machine::teletype(uint8_t ch) {
    int row = memory_[bda_cursor_pos + 1];
    int col = memory_[bda_cursor_pos];
    const uint32_t base = linear(text_segment(), 0);
    switch (ch) {
        case 7: ++beeps; return;
        case 8:
            if (col > 0) --col;
            break;
        case 10: ++row; break;
        case 13: col = 0; break;
        default:
            if (row < 25 && col < 80) memory_[base + 2U * static_cast<uint32_t>(row * 80 + col)] = ch;
            if (++col >= 80) {
                col = 0;
                ++row;
            }
            break;
    }
    if (row >= 25) {
        // Scroll the whole page up; the new row takes the attribute of the
        // cell at the cursor (bottom row, its new column), as the BIOS of the
        // fixed-disk era and Bochs's video BIOS do. Those of DOSBox and QEMU
        // were measured filling it with 07h.
        const bool plain = config_.firmware == Firmware::dosbox || config_.firmware == Firmware::seabios;
        const uint8_t attribute =
            plain ? uint8_t{0x07} : memory_[base + 2U * static_cast<uint32_t>(24 * 80 + col) + 1U];
        scroll_up(RegisterBlock{0x0601, static_cast<uint16_t>(attribute << 8U), 0x0000, 0x184F, 0, 0, 0});
        row = 24;
    }
    memory_[bda_cursor_pos] = static_cast<uint8_t>(col);
    memory_[bda_cursor_pos + 1] = static_cast<uint8_t>(row);
}

}  // namespace emu
