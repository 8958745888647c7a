// How the emulated text page's attributes become terminal colours: the
// colour the adapter shows for each of the 16 text colours (through the
// palette registers and the DAC where the adapter has them), the nearest
// colour the terminal can show, and the monochrome adapter's attributes.
#pragma once

#include "platform/emu/machine.h"

#include <array>
#include <cstdint>
#include <string>

namespace host {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;  // 8 bits each
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as a terminal shows it: an ANSI/xterm colour index, and for
// terminals of 8 colours the bold attribute that brightens a foreground.
struct TermColour {
    int index = 0;
    bool bold = false;
    friend bool operator==(const TermColour&, const TermColour&) = default;
};

// The 16 text colours as the display shows them now: the DAC entry that the
// VGA's palette register names, the EGA's rgbRGB palette value, or the fixed
// colours of a CGA. Monochrome displays report the CGA colours.
std::array<Rgb, 16> text_colours(const emu::Machine& machine);

// The standard colour of a text colour (BIOS numbering: 1 blue, 4 red).
Rgb standard_colour(int bios_colour);

// ANSI index of a BIOS colour number: red and blue swap places.
int ansi_from_bios(int bios_colour);

// The terminal colour nearest to c for a terminal of colour_count colours
// (8, 16, 256 or more). A standard colour keeps its ANSI index, so that the
// terminal's own rendition of it is used; on 256 colours any other colour
// goes to the nearest of the xterm colour cube and grey ramp. On 8 and 16
// colours the nearest is found by hue first, then brightness, so that a dark
// green stays green; greys and colours without a clear hue go to the nearest
// grey. On 8 colours a foreground may be bright (bold); a background never
// is.
TermColour nearest_terminal_colour(Rgb c, int colour_count, bool foreground);

// The RGB value of an xterm-256 colour index of 16 or above.
Rgb xterm_colour(int index);

// How one cell looks on the terminal.
struct CellStyle {
    TermColour fg;
    TermColour bg;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool bold = false;  // on monochrome displays: the bright attribute
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The terminal colours of the 16 text colours, as foregrounds and as
// backgrounds (on 8 colours a background is never bright).
struct Palette16 {
    std::array<TermColour, 16> fg;
    std::array<TermColour, 16> bg;  // only 0-7 used by attributes
    friend bool operator==(const Palette16&, const Palette16&) = default;
};
Palette16 terminal_palette(const std::array<Rgb, 16>& colours, int colour_count);

// The style of attribute attr: on a colour display the mapped foreground
// (attr bits 0-3) and background (bits 4-6) and blink (bit 7); on a
// monochrome display as the monochrome adapter shows it, white on black:
// foreground 0 on background 7 reverse, foreground 1 on black underlined,
// foreground 0 on black invisible (00h, 08h, 80h, 88h), everything else
// normal; bit 3 bright, bit 7 blink.
CellStyle cell_style(uint8_t attr, bool mono, const Palette16& palette, int colour_count);

// The SGR parameters (without ESC [ and m) that set style s from a reset
// state on a terminal of colour_count colours (0: a terminal without colours,
// attributes only).
std::string sgr_parameters(const CellStyle& s, int colour_count);

}  // namespace host
