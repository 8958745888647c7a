#include "fixture.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ScreenTest : public MachineTest {
  protected:
    std::string row_text(int row, int col, int n) { return m().text_at(row, col, n); }
};

TEST_F(ScreenTest, StartsWithWholeScreenAndFirmwareCursor) {
    emu::Config c;
    c.cursor_row = 12;
    c.cursor_column = 30;
    boot(c);
    const TextPosition p = scr_get_text_position();
    EXPECT_EQ(p.row, 12);
    EXPECT_EQ(p.column, 30);
    scr_out_text("x");
    EXPECT_EQ(m().char_at(12, 30), 'x');
    EXPECT_EQ(m().attr_at(12, 30), 0x07);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_column(), 31);
}

TEST_F(ScreenTest, WindowBoundsOrderedAndClamped) {
    struct Case {
        int16_t t, l, b, r;
        int16_t et, el, eb, er;
    };
    const std::vector<Case> cases{
        {8, 21, 16, 59, 8, 21, 16, 59},
        {16, 59, 8, 21, 8, 21, 16, 59},    // reversed
        {-5, 0, 40, 200, 1, 1, 25, 80},    // outside the screen
        {26, 81, 26, 81, 25, 80, 25, 80},  // a single cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << "," << c.l << "," << c.b << "," << c.r);
        scr_set_text_window(c.t, c.l, c.b, c.r);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), c.et);
        EXPECT_EQ(m().cursor_column(), c.el);
        scr_set_text_position(100, 100);  // clamped to the bottom-right corner
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), c.eb);
        EXPECT_EQ(m().cursor_column(), c.er);
        scr_set_text_position(-3, 0);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), c.et);
        EXPECT_EQ(m().cursor_column(), c.el);
        const TextPosition p = scr_get_text_position();
        EXPECT_EQ(p.row, 1);
        EXPECT_EQ(p.column, 1);
    }
}

TEST_F(ScreenTest, WrapsAtTheWindowEdgeAndScrollsInsideIt) {
    // Marks around the window must survive the scroll.
    scr_set_wrap(0);  // filling row 25 must not scroll the screen
    for (int r = 1; r <= 25; ++r) {
        scr_set_text_position(static_cast<int16_t>(r), 1);
        scr_out_text(std::string(80, static_cast<char>('A' + r - 1)).c_str());
    }
    scr_set_wrap(1);
    scr_set_text_window(5, 10, 7, 14);  // 3 rows of 5 columns
    scr_set_text_colour(14);
    scr_set_back_colour(1);
    scr_out_text("1234567890abcdeXYZ");  // 18 characters: three rows and 3 more
    EXPECT_EQ(row_text(5, 10, 5), "67890");
    EXPECT_EQ(row_text(6, 10, 5), "abcde");
    EXPECT_EQ(row_text(7, 10, 5), "XYZ  ");
    EXPECT_EQ(m().attr_at(7, 10), 0x1E);
    EXPECT_EQ(m().attr_at(7, 14), 0x1E) << "the new row is blank in the current colours";
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 7);
    EXPECT_EQ(m().cursor_column(), 13);
    // Nothing outside the window moved.
    EXPECT_EQ(row_text(4, 10, 5), "DDDDD");
    EXPECT_EQ(row_text(8, 10, 5), "HHHHH");
    EXPECT_EQ(m().char_at(5, 9), 'E');
    EXPECT_EQ(m().char_at(5, 15), 'E');
}

// The hardware cursor follows the services' cursor only where someone can
// see it: at a wait for a key, before output through DOS (which the console
// writes at the hardware cursor) and at the program's end. However many
// writes came before, it takes one call, made before the DOS call; with
// nothing moved since, none.
TEST_F(ScreenTest, HardwareCursorFollowsInOneCallBeforeItCanBeSeen) {
    struct Case {
        const char* name;
        void (*then)();
    };
    const Case cases[] = {
        {"key wait", [] { read_key(); }},
        {"key poll", [] { poll_key(); }},
        {"standard output", [] { write_text("x"); }},
        {"standard error", [] { write_text_to(dos_stderr, "x"); }},
        {"beep", [] { console_put(7); }},
        {"the program's end", scr_place_cursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        m().type("ab");
        scr_set_text_window(3, 4, 10, 60);
        scr_out_text("one");
        scr_clear(2);
        scr_set_text_position(2, 5);
        scr_out_text("two");
        EXPECT_TRUE(m().calls.empty()) << "no firmware call while the services write";
        EXPECT_EQ(m().cursor_row(), 1);
        c.then();
        ASSERT_FALSE(m().calls.empty());
        EXPECT_EQ(m().calls[0].number, 0x10);
        EXPECT_EQ(m().calls[0].in.ax, 0x0200);
        EXPECT_EQ(m().calls[0].in.bx, 0x0000);
        EXPECT_EQ(m().calls[0].in.dx, 0x030A);  // row 4, column 11 of the screen
        EXPECT_EQ(m().cursor_row(), 4);
        EXPECT_EQ(m().cursor_column(), 11);
        c.then();
        EXPECT_EQ(m().calls_to(0x10).size(), 1U) << "nothing moved since";
    }
}

TEST_F(ScreenTest, WrapOffDropsWhatPassesTheEdge) {
    scr_set_text_window(3, 3, 4, 6);
    scr_set_wrap(0);
    // The window is four columns wide: abcd fits, and efgh goes neither past the edge nor onto the
    // next row.
    scr_out_text("abcdefgh");
    EXPECT_EQ(row_text(3, 3, 4), "abcd");
    EXPECT_EQ(m().char_at(3, 7), ' ');
    EXPECT_EQ(row_text(4, 3, 4), "    ");
    scr_set_wrap(1);
    // Column 4 of the window is screen column 6, its last. With wrapping on again x replaces d
    // there and y starts the next row.
    scr_set_text_position(1, 4);
    scr_out_text("xy");
    EXPECT_EQ(m().char_at(3, 6), 'x');
    EXPECT_EQ(m().char_at(4, 3), 'y');
}

TEST_F(ScreenTest, ClearFillsTheWindowInTheCurrentColours) {
    scr_set_text_window(2, 2, 3, 4);
    scr_set_text_colour(31);  // blinking white
    scr_set_back_colour(4);
    scr_clear(2);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 5; ++c) {
            const bool inside = r >= 2 && r <= 3 && c >= 2 && c <= 4;
            EXPECT_EQ(m().attr_at(r, c), inside ? 0xCF : 0x07) << r << "," << c;
        }
    }
    EXPECT_EQ(scr_get_text_colour(), 31);
    EXPECT_EQ(scr_get_back_colour(), 4);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 2);
    EXPECT_EQ(m().cursor_column(), 2);
}

TEST_F(ScreenTest, AttributesFrom80hInTextAndScrolledRows) {
    // Blinking or a background from 4 up sets bit 7 of the attribute, the
    // top bit of the cell word.
    struct Case {
        int16_t text, back;
        uint8_t attribute;
    };
    for (const Case& c : {Case{16, 0, 0x80}, Case{31, 4, 0xCF}, Case{30, 7, 0xFE}}) {
        SCOPED_TRACE(c.attribute);
        boot();
        scr_set_text_window(24, 1, 25, 80);
        scr_set_text_colour(c.text);
        scr_set_back_colour(c.back);
        // Row 2 of this window is screen row 25, so a is written in the last cell of the screen
        // and b forces a scroll. That is why a is then found on row 24.
        scr_set_text_position(2, 80);
        scr_out_text("ab");  // a on the last cell, b after the scroll
        EXPECT_EQ(m().char_at(24, 80), 'a');
        EXPECT_EQ(m().attr_at(24, 80), c.attribute);
        EXPECT_EQ(m().char_at(25, 1), 'b');
        EXPECT_EQ(m().attr_at(25, 1), c.attribute);
        EXPECT_EQ(m().char_at(25, 2), ' ');
        EXPECT_EQ(m().attr_at(25, 2), c.attribute) << "the row the scroll blanked";
        EXPECT_EQ(m().attr_at(23, 80), 0x07) << "outside the window";
    }
}

TEST_F(ScreenTest, VideoConfigByDisplayKind) {
    struct Case {
        emu::Display display;
        int16_t adapter;
        bool mono;
        uint16_t segment;
    };
    // A Hercules card is reported as MDA. Both use segment B000h, the colour adapters B800h.
    const std::vector<Case> cases{
        {emu::Display::vga, adapter_vga, false, 0xB800},     {emu::Display::ega, adapter_ega, false, 0xB800},
        {emu::Display::cga, adapter_cga, false, 0xB800},     {emu::Display::mda, adapter_mda, true, 0xB000},
        {emu::Display::hercules, adapter_mda, true, 0xB000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.display));
        emu::Config config;
        config.display = c.display;
        boot(config);
        VideoConfig v{};
        scr_get_video_config(v);
        EXPECT_EQ(v.adapter, c.adapter);
        EXPECT_EQ(v.monitor == monitor_mono, c.mono);
        EXPECT_EQ(v.text_columns, 80);
        EXPECT_EQ(v.text_rows, 25);
        EXPECT_EQ(scr_video_segment(), c.segment);
        // Writes through the segment found, so the text has to arrive on each kind of display.
        scr_out_text("M");
        EXPECT_EQ(m().char_at(1, 1), 'M');
    }
}

TEST_F(ScreenTest, PaletteRemapByAdapter) {
    // VGA: the DAC entry that palette register 1 selects gets the colour.
    scr_remap_palette(1, 0x1000);
    EXPECT_EQ(m().dac[1], 0x001000U);
    // The colour argument has red in its low byte and blue in the third, the reverse of the DAC
    // value here: blue 2Ah goes in as 0x2A0000 and is read as 0x00002A.
    scr_remap_palette(1, 0x2A0000);
    EXPECT_EQ(m().dac[1], 0x00002AU);
    scr_remap_palette(6, 0x3F);  // text colour 6 shows DAC entry 14h
    EXPECT_EQ(m().dac[0x14], 0x3F0000U);

    // EGA: the nearest of the 64 colours into the palette register.
    emu::Config ega;
    ega.display = emu::Display::ega;
    boot(ega);
    struct Case {
        int32_t colour;
        uint8_t value;
    };
    // Two bits for each primary give the levels 0, 15h, 2Ah and 3Fh. Green 10h is nearest to 15h,
    // the weak green bit 10h; blue 2Ah is the strong blue bit 01h; red 15h is the weak red bit
    // 20h.
    for (const Case& c :
         std::vector<Case>{{0x1000, 0x10}, {0x2A0000, 0x01}, {0x3F3F3F, 0x3F}, {0x000015, 0x20}, {0, 0}}) {
        SCOPED_TRACE(c.colour);
        scr_remap_palette(1, c.colour);
        EXPECT_EQ(m().palette[1], c.value);
    }

    // CGA: no palette call has an effect, and the DAC stays empty.
    emu::Config cga;
    cga.display = emu::Display::cga;
    boot(cga);
    scr_remap_palette(1, 0x1000);
    EXPECT_EQ(m().dac[1], 0U);
}

TEST_F(ScreenTest, VideoModeBackToTheStartMode) {
    scr_set_text_window(5, 5, 10, 10);
    scr_out_text("abc");
    scr_set_video_mode(-1);
    const std::vector<emu::CallRecord> calls = m().calls_to(0x10);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().in.ax, 0x0003);
    EXPECT_EQ(m().char_at(5, 5), ' ');
    scr_set_text_position(25, 80);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 25) << "the window is the whole screen again";
}
