/*
 * Checks the saved copies of the text page and the cursor handling through an emulated machine,
 * comparing raw video bytes, cursor state and recorded interrupt calls. One slot serves
 * save_screen and restore_screen, another the startup pair, and saved_cursor_shape holds the
 * cursor's form. Tests paint a known pattern, save it, disturb the screen and restore. A restore
 * brings back a text position, which scr_place_cursor then turns into the machine's cursor, so the
 * tests call that before they read row and column.
 */
#include "dialog_fixture.h"
#include "toolkit/window.h"

namespace {

class Snapshot : public DialogTest {};

TEST_F(Snapshot, RestoreBringsBackEveryByteAndTheCursor) {
    paint_pattern();
    const std::vector<uint8_t> before = page();
    scr_set_text_position(5, 7);
    save_screen();

    scr_set_text_window(1, 1, 25, 80);
    scr_clear(2);
    scr_set_text_position(20, 60);
    // Emptied here so that the count below covers just the restore and the cursor placement, not
    // the set-up.
    m().calls.clear();
    restore_screen();

    EXPECT_EQ(page(), before);  // the 96 bytes after the page included
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 5);
    EXPECT_EQ(m().cursor_column(), 7);
    // One block copy and one cursor move: no screen service per cell.
    ASSERT_EQ(m().calls.size(), 1U);
    EXPECT_EQ(m().calls[0].in.ah(), 0x02);
}

// An unused slot acts as 4096 zero bytes with position (1, 1). The pattern and position (9, 9) are
// set first, so both results must come from the restore.
TEST_F(Snapshot, RestoreBeforeAnySaveShowsZeroBytesAndCursorAtHome) {
    paint_pattern();
    scr_set_text_position(9, 9);
    restore_screen();
    EXPECT_EQ(page(), std::vector<uint8_t>(snapshot_bytes, 0));
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 1);
    EXPECT_EQ(m().cursor_column(), 1);
}

TEST_F(Snapshot, RestoreKeepsTheTextWindowTheBoxLeftOpen) {
    paint_pattern();
    const std::vector<uint8_t> before = page();
    save_screen();
    draw_window(1, 2, 12, 5, 10, 15, 50, 0);
    restore_screen();
    EXPECT_EQ(page(), before);
    // Position (1, 1) is the inside of the frame, row 6, column 11.
    scr_set_text_position(1, 1);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 6);
    EXPECT_EQ(m().cursor_column(), 11);
}

// The slot keeps the position as (3, 4), not as screen row 10 + 3 - 1 = 12, column 20 + 4 - 1 =
// 23. Restored under a full-screen window, it therefore lands on row 3, column 4.
TEST_F(Snapshot, SavedPositionIsTakenRelativeToTheWindowAtRestore) {
    scr_set_text_window(10, 20, 20, 60);
    scr_set_text_position(3, 4);  // screen row 12, column 23
    save_screen();
    scr_set_text_window(1, 1, 25, 80);
    restore_screen();
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 3);
    EXPECT_EQ(m().cursor_column(), 4);
}

TEST_F(Snapshot, EveryCopyUsesTheSegmentOfTheDisplay) {
    struct Case {
        emu::Display display;
        uint16_t segment;
        uint16_t other;
    };
    const Case cases[] = {{emu::Display::vga, 0xB800, 0xB000},
                          {emu::Display::cga, 0xB800, 0xB000},
                          {emu::Display::mda, 0xB000, 0xB800},
                          {emu::Display::hercules, 0xB000, 0xB800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        boot_display(c.display);
        ASSERT_EQ(m().text_segment(), c.segment);
        paint_pattern();
        const std::vector<uint8_t> image = video(c.segment);
        const std::vector<uint8_t> other = video(c.other);
        save_screen();
        save_startup_screen();
        // Overwriting the page before each restore makes the match depend on the copy; an
        // untouched page would pass without one.
        for (uint16_t i = 0; i < snapshot_bytes; ++i) m().write8(emu::Machine::linear(c.segment, i), 0x55);
        restore_screen();
        EXPECT_EQ(video(c.segment), image);
        for (uint16_t i = 0; i < snapshot_bytes; ++i) m().write8(emu::Machine::linear(c.segment, i), 0x55);
        restore_startup_screen();
        EXPECT_EQ(video(c.segment), image);
        // The other adapter's segment must come through both saves and both restores unchanged.
        EXPECT_EQ(video(c.other), other);
    }
}

TEST_F(Snapshot, StartupSlotIsSeparateAndResetsTheWindow) {
    paint_pattern();
    const std::vector<uint8_t> startup = page();
    scr_set_text_position(24, 70);
    save_startup_screen();

    scr_clear(2);
    save_screen();  // the pop-up slot now holds the cleared screen
    // The box leaves a small text window open. The startup restore has to drop it, or position
    // (24, 70) would not land on that screen row and column.
    draw_window(4, 0, 10, 3, 3, 9, 40, 0);
    restore_startup_screen();
    EXPECT_EQ(page(), startup);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 24);
    EXPECT_EQ(m().cursor_column(), 70);
    scr_set_text_position(25, 80);  // the whole screen is the window again
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 25);
    EXPECT_EQ(m().cursor_column(), 80);

    // The pop-up slot still gives the cleared screen, blanks with attribute 07h, so the startup
    // restore did not touch it.
    restore_screen();
    EXPECT_EQ(m().char_at(1, 1), ' ');
    EXPECT_EQ(m().attr_at(1, 1), 0x07);
}

TEST_F(Snapshot, FillsOrTheColoursIntoOneAttributeForEveryCell) {
    struct Case {
        int16_t text;
        int16_t back;
        int16_t character;  // -1: fill_backdrop
        uint8_t cell_char;
        uint8_t cell_attr;
    };
    // The attribute is text | back << 4, cut to a byte, with text not masked to four bits: 31 on 2
    // gives 1Fh | 20h = 3Fh, and -1 gives FFh. The character is cut too, 141h to 41h.
    const Case cases[] = {
        {1, 7, -1, 176, 0x71},  {15, 8, -1, 176, 0x8F},     {31, 1, -1, 176, 0x1F},  {31, 2, -1, 176, 0x3F},
        {4, 0, 'X', 'X', 0x04}, {14, 1, 0x141, 0x41, 0x1E}, {-1, 0, '#', '#', 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " on " << c.back << " char " << c.character);
        if (c.character < 0)
            fill_backdrop(c.text, c.back);
        else
            fill_screen_with(c.text, c.back, c.character);
        const std::vector<uint8_t> v = page();
        int wrong = 0;
        // Mismatches are counted so that a bad fill reports one failure, not one for each cell.
        for (uint16_t i = 0; i < snapshot_bytes; i += 2)
            wrong += v[i] != c.cell_char || v[i + 1] != c.cell_attr;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Snapshot, FillReplacesTheSavedScreenAndPutsTheCursorOnTheWholeScreen) {
    paint_pattern();
    scr_set_text_window(10, 20, 20, 60);
    scr_set_text_position(2, 3);
    save_screen();
    // The fill also saves its pattern over the slot and widens the window to the whole screen.
    // Position (2, 3) then means screen row 2, column 3; in the old window it would be row 11,
    // column 22.
    fill_backdrop(1, 7);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 2);
    EXPECT_EQ(m().cursor_column(), 3);

    scr_clear(2);
    restore_screen();  // the pattern, not the screen saved before it
    EXPECT_EQ(m().char_at(12, 40), 176);
    EXPECT_EQ(m().attr_at(12, 40), 0x71);
}

TEST_F(Snapshot, CursorShapeIsReadHiddenAndRestored) {
    struct Case {
        emu::Display display;
        uint16_t boot_shape;
    };
    for (const Case c : {Case{emu::Display::vga, 0x0607}, Case{emu::Display::mda, 0x0607}}) {
        SCOPED_TRACE(c.display);
        boot_display(c.display);
        // start_toolkit has read the shape; the call is INT 10h AH=03h, page 0.
        saved_cursor_shape = 0;
        read_cursor_shape();
        ASSERT_EQ(m().calls.size(), 1U);
        EXPECT_EQ(m().calls[0].in.ah(), 0x03);
        EXPECT_EQ(m().calls[0].in.bh(), 0);

        hide_cursor();
        EXPECT_TRUE(m().cursor_hidden());
        // Bit 5 of the start-line byte (CH) turns the cursor off, hence 2000h.
        EXPECT_EQ(m().cursor_shape(), 0x2000);
        restore_cursor();
        EXPECT_FALSE(m().cursor_hidden());
        EXPECT_EQ(m().cursor_shape(), c.boot_shape);
    }
}

// restore_cursor sets whatever saved_cursor_shape holds, without checking that a shape was read,
// so zero goes out as CX = 0. Of the two INT 10h calls, the first hides and the second restores.
TEST_F(Snapshot, RestoreCursorBeforeAnyReadSetsShapeZero) {
    saved_cursor_shape = 0;  // as loaded
    hide_cursor();
    restore_cursor();
    EXPECT_EQ(m().cursor_shape(), 0x0000);
    const auto sets = m().calls_to(0x10);
    ASSERT_EQ(sets.size(), 2U);
    EXPECT_EQ(sets[1].in.ah(), 0x01);
    EXPECT_EQ(sets[1].in.cx, 0x0000);
}

}  // namespace
