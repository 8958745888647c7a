/*
 * Translates text colours between the emulated adapter and a terminal. text_colours reads the
 * machine's 16 colours as RGB, terminal_palette matches each to what the terminal can show,
 * cell_style applies that palette to one attribute byte, and sgr_parameters spells the style out
 * as SGR numbers. Two numberings meet here: BIOS order, with blue in bit 0, indexes the tables,
 * while TermColour holds ANSI order, with red in bit 0. No state is kept between calls, but the
 * same colour count must be passed at each stage.
 */
#include "platform/host/terminal_colours.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace host {
namespace {

// In BIOS order, which the code below relies on: 0, 8, 7 and 15 are the greys from dark to light,
// and an entry plus 8 is its bright form.
constexpr std::array<Rgb, 16> standard{{{0, 0, 0},
                                        {0, 0, 170},
                                        {0, 170, 0},
                                        {0, 170, 170},
                                        {170, 0, 0},
                                        {170, 0, 170},
                                        {170, 85, 0},
                                        {170, 170, 170},
                                        {85, 85, 85},
                                        {85, 85, 255},
                                        {85, 255, 85},
                                        {85, 255, 255},
                                        {255, 85, 85},
                                        {255, 85, 255},
                                        {255, 255, 85},
                                        {255, 255, 255}}};

constexpr std::array<uint8_t, 6> cube_levels{0, 95, 135, 175, 215, 255};

// Adding 31 before dividing by 63 rounds to the nearest: 42 gives 10741 / 63 = 170 and 21 gives
// 85, exactly the levels of the standard table. The mask drops the neighbouring channels that
// from_dac shifts in.
uint8_t widen(uint32_t six_bits) { return static_cast<uint8_t>(((six_bits & 0x3FU) * 255U + 31U) / 63U); }

Rgb from_dac(uint32_t v) { return {widen(v >> 16U), widen(v >> 8U), widen(v)}; }

// The EGA's rgbRGB palette value: bits 2/1/0 give two thirds of red, green,
// blue, bits 5/4/3 one third.
Rgb from_ega(uint8_t v) {
    // 14h has bits 2 and 4 set: red 170, green 85, blue 0, the standard brown.
    auto level = [v](int primary, int secondary) {
        return static_cast<uint8_t>(((v >> primary) & 1U) * 170U + ((v >> secondary) & 1U) * 85U);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int nearest_standard(Rgb c, int count) {
    int best = 0;
    int best_d = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const int d = distance(c, standard[static_cast<size_t>(i)]);
        // On a tie the lower number stays.
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Hue in degrees, 0 to 359 (0 red, 120 green, 240 blue), of a colour that
// has one.
int hue(Rgb c) {
    const int r = c.r, g = c.g, b = c.b;
    const int high = std::max({r, g, b});
    const int chroma = high - std::min({r, g, b});
    // A grey has no hue, and the divisions below would be by zero.
    if (chroma == 0) return 0;
    int h = 0;
    if (high == r)
        h = 60 * (g - b) / chroma;
    else if (high == g)
        h = 120 + 60 * (b - r) / chroma;
    else
        h = 240 + 60 * (r - g) / chroma;
    // The red branch can go negative: 170, 0, 170 gives -60, which becomes 300.
    return (h + 360) % 360;
}

// The nearest of the first count standard colours (BIOS numbering) by hue
// first, then brightness: where there are few colours, a dark green is
// green, not black, as plain distance would make it. Greys (and colours too
// dark or too pale to have a clear hue) go to the nearest grey.
int nearest_by_hue(Rgb c, int count) {
    for (int i = 0; i < count; ++i)
        if (standard[static_cast<size_t>(i)] == c) return i;
    const int high = std::max({c.r, c.g, c.b});
    const int chroma = high - std::min({c.r, c.g, c.b});
    int best = 0;
    int best_score = std::numeric_limits<int>::max();
    // Too dark is a highest channel under 40, too pale a chroma under 30 percent of it: 100, 75,
    // 75 has 25 and counts as grey.
    if (high < 40 || chroma * 10 < high * 3) {
        for (const int grey : {0, 8, 7, 15}) {
            // With 8 colours only black and light grey are left to choose from.
            if (grey >= count) continue;
            const Rgb g = standard[static_cast<size_t>(grey)];
            const int d = std::abs((c.r + c.g + c.b) - (g.r + g.g + g.b));
            if (d < best_score) {
                best_score = d;
                best = grey;
            }
        }
        return best;
    }
    const int h = hue(c);
    for (int i = 1; i < count; ++i) {
        if (i == 7 || i == 8 || i == 15) continue;
        const Rgb k = standard[static_cast<size_t>(i)];
        int dh = std::abs(h - hue(k));
        // Hue is a circle: 350 and 0 are 10 degrees apart, not 350.
        dh = std::min(dh, 360 - dh);
        const int dv = high - std::max({k.r, k.g, k.b});
        // 30 degrees of hue weigh a little more than the step from dark to
        // bright: orange is brown rather than bright red or yellow.
        const int score = dh * dh * 9 + dv * dv;
        // For 255, 128, 0 (hue 30) brown scores 85 * 85 = 7225, while bright red and yellow, each
        // 30 degrees away at equal brightness, score 900 * 9 = 8100.
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

int ansi16(int bios) { return bios < 8 ? ansi_from_bios(bios) : 8 + ansi_from_bios(bios - 8); }

}  // namespace

Rgb standard_colour(int bios_colour) { return standard[static_cast<size_t>(bios_colour & 15)]; }

// Swaps bits 0 and 2 and keeps bits 1 and 3: BIOS 1 (blue) becomes 4, and 3 (cyan) becomes 6.
int ansi_from_bios(int bios_colour) {
    const int b = bios_colour & 15;
    return (b & 0x0A) | ((b & 1) << 2) | ((b & 4) >> 2);
}

std::array<Rgb, 16> text_colours(const emu::Machine& machine) {
    std::array<Rgb, 16> out = standard;
    // On a VGA a palette entry is an index into the DAC; on the other adapters with a palette it
    // is the colour itself.
    if (machine.is_vga()) {
        for (size_t k = 0; k < 16; ++k) out[k] = from_dac(machine.dac[machine.palette[k]]);
    } else if (machine.has_palette()) {
        for (size_t k = 0; k < 16; ++k) out[k] = from_ega(machine.palette[k]);
    }
    return out;
}

Rgb xterm_colour(int index) {
    if (index < 16)
        return standard[static_cast<size_t>(ansi16(index & 15))];  // ANSI -> BIOS is its own inverse
    if (index >= 232) {
        const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
        return {v, v, v};
    }
    // Index 208 gives 192, which is 5 * 36 + 2 * 6 + 0, so 255, 135, 0.
    const int i = index - 16;
    return {cube_levels[static_cast<size_t>(i / 36)], cube_levels[static_cast<size_t>((i / 6) % 6)],
            cube_levels[static_cast<size_t>(i % 6)]};
}

TermColour nearest_terminal_colour(Rgb c, int colour_count, bool foreground) {
    // Eight colours reach the bright half through bold, which only a foreground can use: BIOS 14
    // becomes ANSI 3 with bold, while a background is matched among the first eight.
    if (colour_count < 16) {
        const int j = nearest_by_hue(c, foreground ? 16 : 8);
        return {ansi_from_bios(j & 7), j >= 8};
    }
    if (colour_count < 256) return {ansi16(nearest_by_hue(c, 16)), false};
    const int j = nearest_standard(c, 16);
    // With 256 colours the first 16 serve exact matches only; anything else is searched for in the
    // cube and the grey ramp.
    if (standard[static_cast<size_t>(j)] == c) return {ansi16(j), false};
    int best = 16;
    int best_d = std::numeric_limits<int>::max();
    for (int i = 16; i < 256; ++i) {
        const int d = distance(c, xterm_colour(i));
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return {best, false};
}

Palette16 terminal_palette(const std::array<Rgb, 16>& colours, int colour_count) {
    Palette16 p;
    for (size_t k = 0; k < 16; ++k) {
        p.fg[k] = nearest_terminal_colour(colours[k], colour_count, true);
        p.bg[k] = nearest_terminal_colour(colours[k], colour_count, false);
    }
    return p;
}

CellStyle cell_style(uint8_t attr, bool mono, const Palette16& palette, int colour_count) {
    CellStyle s;
    s.blink = (attr & 0x80U) != 0;
    if (!mono) {
        s.fg = palette.fg[attr & 0x0FU];
        s.bg = palette.bg[(attr >> 4U) & 0x07U];
        return s;
    }
    // The monochrome adapter knows four renditions: invisible, reverse,
    // underline and normal, each bright with bit 3 and blinking with bit 7.
    const int fg = attr & 0x07;
    const int bg = (attr >> 4U) & 0x07;
    const TermColour black = nearest_terminal_colour(standard[0], colour_count, false);
    const TermColour white = nearest_terminal_colour(standard[7], colour_count, true);
    s.fg = white;
    s.bg = black;
    // Returns before bold is set, so 08h, 80h and 88h are invisible too.
    if (fg == 0 && bg == 0) {
        s.fg = black;
        s.blink = false;
        return s;
    }
    // The colours stay white on black, as the reverse rendition itself swaps them.
    if (fg == 0 && bg == 7) s.reverse = true;
    // The mask leaves out bright and blink: 09h and 81h are underlined, 11h is not.
    if ((attr & 0x77U) == 0x01U) s.underline = true;
    s.bold = (attr & 0x08U) != 0;
    return s;
}

std::string sgr_parameters(const CellStyle& s, int colour_count) {
    // The leading 0 resets what earlier cells set, so each string stands alone. Bold ANSI 3 on 4
    // gives 0;1;33;44.
    std::string p = "0";
    if (s.bold || s.fg.bold) p += ";1";
    if (s.underline) p += ";4";
    if (s.blink) p += ";5";
    if (s.reverse) p += ";7";
    auto colour = [&p, colour_count](int index, int base_low, int base_high, const char* extended) {
        if (colour_count >= 256 && index >= 16) {
            p += ';';
            p += extended;
            p += std::to_string(index);
        } else if (index < 8) {
            p += ';' + std::to_string(base_low + index);
        } else {
            // Index 12 as a foreground is 90 + 12 - 8 = 94.
            p += ';' + std::to_string(base_high + index - 8);
        }
    };
    // A count of 0 leaves the renditions without any colour.
    if (colour_count > 0) {
        colour(s.fg.index, 30, 90, "38;5;");
        colour(s.bg.index, 40, 100, "48;5;");
    }
    return p;
}

}  // namespace host
