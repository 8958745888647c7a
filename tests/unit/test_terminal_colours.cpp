// What the terminal presenter shows for the emulated page's colours: the
// colour each display shows for a text colour (palette registers, DAC), the
// nearest terminal colour, the monochrome adapter's renditions, and the SGR
// parameters of the final frame.
#include "platform/host/terminal_colours.h"

#include "tests/unit/fixture.h"

#include <gtest/gtest.h>

using host::CellStyle;
using host::Rgb;
using host::TermColour;

TEST(TerminalColours, BiosNumbersSwapRedAndBlueAgainstAnsi) {
    struct Case {
        int bios, ansi;
    };
    const Case cases[] = {{0, 0}, {1, 4},  {2, 2},   {3, 6},   {4, 1},  {5, 5},   {6, 3},   {7, 7},
                          {8, 8}, {9, 12}, {10, 10}, {11, 14}, {12, 9}, {13, 13}, {14, 11}, {15, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bios);
        EXPECT_EQ(host::ansi_from_bios(c.bios), c.ansi);
    }
}

TEST(TerminalColours, NearestTerminalColour) {
    struct Case {
        const char* what;
        Rgb colour;
        int count;
        bool foreground;
        TermColour want;
    };
    const Case cases[] = {
        {"standard blue keeps its ANSI index", {0, 0, 170}, 256, true, {4, false}},
        {"standard brown", {170, 85, 0}, 256, true, {3, false}},
        {"bright red from the DAC: cube red", {255, 0, 0}, 256, true, {196, false}},
        {"dark green 10h of 3Fh", {0, 65, 0}, 256, false, {22, false}},
        {"mid grey on the grey ramp", {128, 128, 128}, 256, true, {244, false}},
        {"dark green on 16 colours stays green", {0, 65, 0}, 16, false, {2, false}},
        {"dark grey on 16 colours", {85, 85, 85}, 16, true, {8, false}},
        {"bright white foreground on 8 colours: bold", {255, 255, 255}, 8, true, {7, true}},
        {"bright white background on 8 colours: white", {255, 255, 255}, 8, false, {7, false}},
        {"light red foreground on 8 colours", {255, 85, 85}, 8, true, {1, true}},
        {"near-blue on 8 colours", {0, 0, 200}, 8, false, {4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::nearest_terminal_colour(c.colour, c.count, c.foreground), c.want);
    }
}

// On 8 colours every colour goes to the nearest by hue, then brightness:
// the standard 16 to themselves (bright ones as bold foregrounds, their dark
// selves as backgrounds), colours off the standard ones to the colour of
// their hue, greys and colours without a clear hue to a grey.
TEST(TerminalColours, EightColourTerminalsKeepTheHue) {
    for (int bios = 0; bios < 16; ++bios) {
        SCOPED_TRACE(bios);
        const Rgb c = host::standard_colour(bios);
        EXPECT_EQ(host::nearest_terminal_colour(c, 8, true),
                  (TermColour{host::ansi_from_bios(bios & 7), bios >= 8}));
        if (bios < 8) {
            EXPECT_EQ(host::nearest_terminal_colour(c, 8, false),
                      (TermColour{host::ansi_from_bios(bios), false}));
        }
    }
    struct Case {
        const char* what;
        Rgb colour;
        TermColour foreground, background;
    };
    const Case cases[] = {
        {"the park window's dark green", {0, 65, 0}, {2, false}, {2, false}},
        {"a very dark blue", {0, 0, 48}, {4, false}, {4, false}},
        {"almost black", {20, 20, 30}, {0, false}, {0, false}},
        {"a light grey", {200, 200, 200}, {7, false}, {7, false}},
        {"a pale grey-blue", {180, 180, 200}, {7, false}, {7, false}},
        {"orange", {255, 128, 0}, {3, false}, {3, false}},
        {"pink", {255, 170, 170}, {1, true}, {1, false}},
        {"bright yellow as a background: brown", {255, 255, 85}, {3, true}, {3, false}},
        {"white as a background: grey", {255, 255, 255}, {7, true}, {7, false}},
        {"a dark cyan", {0, 100, 110}, {6, false}, {6, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(host::nearest_terminal_colour(c.colour, 8, true), c.foreground);
        EXPECT_EQ(host::nearest_terminal_colour(c.colour, 8, false), c.background);
    }
}

TEST(TerminalColours, XtermColourCubeAndGreys) {
    EXPECT_EQ(host::xterm_colour(16), (Rgb{0, 0, 0}));
    EXPECT_EQ(host::xterm_colour(196), (Rgb{255, 0, 0}));
    EXPECT_EQ(host::xterm_colour(22), (Rgb{0, 95, 0}));
    EXPECT_EQ(host::xterm_colour(231), (Rgb{255, 255, 255}));
    EXPECT_EQ(host::xterm_colour(232), (Rgb{8, 8, 8}));
    EXPECT_EQ(host::xterm_colour(255), (Rgb{238, 238, 238}));
}

class TextColours : public MachineTest {};

// At boot every display with colours shows the 16 standard colours.
TEST_F(TextColours, BootColoursAreTheStandardOnes) {
    for (emu::Display d : {emu::Display::vga, emu::Display::ega, emu::Display::cga}) {
        SCOPED_TRACE(static_cast<int>(d));
        emu::Config config;
        config.display = d;
        boot(config);
        const auto colours = host::text_colours(m());
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(colours[static_cast<size_t>(k)], host::standard_colour(k)) << k;
    }
}

// A remapped index shows its new colour, through the DAC on a VGA and the
// palette register on an EGA; a CGA has no palette and keeps its colours.
TEST_F(TextColours, RemappedIndexShowsItsNewColour) {
    struct Case {
        emu::Display display;
        Rgb want;
    };
    const Case cases[] = {
        {emu::Display::vga, {0, 0, 255}}, {emu::Display::ega, {0, 0, 255}}, {emu::Display::cga, {0, 170, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.display));
        emu::Config config;
        config.display = c.display;
        boot(config);
        scr_remap_palette(2, 0x3F0000);  // 0x00BBGGRR: bright blue
        const auto colours = host::text_colours(m());
        EXPECT_EQ(colours[2], c.want);
        for (int k = 0; k < 16; ++k)
            if (k != 2) {
                EXPECT_EQ(colours[static_cast<size_t>(k)], host::standard_colour(k)) << k;
            }
    }
}

// A VGA palette register pointing at another DAC entry shows that entry.
TEST_F(TextColours, VgaPaletteRegisterChoosesTheDacEntry) {
    m().palette[3] = 0x40;
    m().dac[0x40] = 0x3F3F00;  // yellow, 6 bits each
    EXPECT_EQ(host::text_colours(m())[3], (Rgb{255, 255, 0}));
}

TEST(TerminalColours, MonochromeAttributes) {
    const host::Palette16 palette = host::terminal_palette(
        std::array<Rgb, 16>{host::standard_colour(0), host::standard_colour(1), host::standard_colour(2),
                            host::standard_colour(3), host::standard_colour(4), host::standard_colour(5),
                            host::standard_colour(6), host::standard_colour(7), host::standard_colour(8),
                            host::standard_colour(9), host::standard_colour(10), host::standard_colour(11),
                            host::standard_colour(12), host::standard_colour(13), host::standard_colour(14),
                            host::standard_colour(15)},
        256);
    const TermColour white{7, false};
    const TermColour black{0, false};
    struct Case {
        uint8_t attr;
        CellStyle want;  // fg, bg, blink, underline, reverse, bold
    };
    const Case cases[] = {
        {0x07, {white, black, false, false, false, false}},  // normal
        {0x0F, {white, black, false, false, false, true}},   // bright
        {0x70, {white, black, false, false, true, false}},   // reverse
        {0x78, {white, black, false, false, true, true}},
        {0xF0, {white, black, true, false, true, false}},   // reverse, blinking
        {0x01, {white, black, false, true, false, false}},  // underline
        {0x09, {white, black, false, true, false, true}},   // bright underline
        {0x81, {white, black, true, true, false, false}},
        {0x11, {white, black, false, false, false, false}},  // not underlined on a background
        {0x87, {white, black, true, false, false, false}},   // blinking
        {0x00, {black, black, false, false, false, false}},  // invisible
        {0x08, {black, black, false, false, false, false}},
        {0x88, {black, black, false, false, false, false}},
        {0x1F, {white, black, false, false, false, true}},  // other backgrounds show as normal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attr);
        EXPECT_EQ(host::cell_style(c.attr, true, palette, 256), c.want);
    }
    // A colour display: foreground bits 0-3, background 4-6, blink bit 7.
    const CellStyle colour = host::cell_style(0x9E, false, palette, 256);
    EXPECT_EQ(colour.fg, (TermColour{11, false}));  // yellow
    EXPECT_EQ(colour.bg, (TermColour{4, false}));   // blue
    EXPECT_TRUE(colour.blink);
}

TEST(TerminalColours, SgrParameters) {
    struct Case {
        CellStyle style;
        int count;
        const char* want;
    };
    const Case cases[] = {
        {{{196, false}, {22, false}}, 256, "0;38;5;196;48;5;22"},
        {{{9, false}, {4, false}}, 256, "0;91;44"},
        {{{15, false}, {4, false}, true}, 16, "0;5;97;44"},
        {{{1, true}, {0, false}}, 8, "0;1;31;40"},
        {{{7, false}, {0, false}, true, false, true}, 8, "0;5;7;37;40"},
        {{{7, false}, {0, false}, false, true, false, true}, 0, "0;1;4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(host::sgr_parameters(c.style, c.count), c.want);
    }
}
