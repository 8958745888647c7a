#include "dialog_fixture.h"

namespace {

const char diskette[] = "Problem with diskette drive - please check";  // 42
const char printer[] = "Problem with printer - please check";          // 35

std::string text_of(size_t n, char c = 'm') { return std::string(n, c); }

class MessageBox : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        paint_pattern();
        scr_set_text_position(20, 5);
        set_colours(3, 1);
    }
};

// Where each box stands and what it writes on its text row.
struct Geometry {
    const char* name;
    int16_t (*box)(const char*);
    std::string message;
    int top;      // frame's first row
    int left;     // returned, and the frame's left column
    int right;    // frame's right column
    int text_at;  // column of the text's first character
    std::string text;
    uint8_t border_attr;  // attribute of the frame's corner
    bool stays;           // still on the screen after the call
    int blanks_after;     // interior columns left blank after the text
};

TEST_F(MessageBox, BoxesStandWhereTheirLengthPutsThem) {
    const std::string empty;
    const Geometry cases[] = {
        {"error, diskette", error_box, diskette, 11, 12, 68, 14, std::string(diskette) + ": - Hit Esc", 0x4A,
         false, 1},
        {"error, printer", error_box, printer, 11, 16, 65, 18, std::string(printer) + ": - Hit Esc", 0x4A,
         false, 1},
        {"error, empty", error_box, empty, 11, 33, 47, 35, ": - Hit Esc", 0x4A, false, 1},
        {"error, 58", error_box, text_of(58), 11, 4, 76, 6, text_of(58) + ": - Hit Esc", 0x4A, false, 1},
        {"notice, empty", show_notice, empty, 11, 38, 42, 40, "", 0x59, true, 2},
        {"notice, 58", show_notice, text_of(58), 11, 9, 71, 11, text_of(58), 0x59, true, 2},
        {"notice, printer", show_notice, printer, 11, 20, 59, 22, printer, 0x59, true, 2},
        {"top notice, 58", show_notice_top, text_of(58), 2, 9, 71, 11, text_of(58), 0x5E, true, 2},
        {"top notice, 10", show_notice_top, text_of(10), 2, 33, 47, 35, text_of(10), 0x5E, true, 2},
        {"please wait, 58", please_wait_box, text_of(58), 11, 2, 78, 4, "Please wait - " + text_of(58), 0x59,
         true, 2},
        {"please wait, empty", please_wait_box, empty, 11, 31, 49, 33, "Please wait - ", 0x59, true, 2},
    };
    for (const Geometry& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WatchedKeys& keys = watch();
        keys.type("\x1b");
        EXPECT_EQ(c.box(c.message.c_str()), c.left);
        const std::vector<uint8_t> screen = c.stays ? m().screen_dump() : keys.seen.at(0).screen;
        const int width = c.right - c.left + 1;
        EXPECT_EQ(text_in(screen, c.top, c.left, width), frame_top(c.left, c.right));
        EXPECT_EQ(text_in(screen, c.top + 2, c.left, width), frame_bottom(c.left, c.right));
        EXPECT_EQ(char_in(screen, c.top + 1, c.left), 179);
        EXPECT_EQ(char_in(screen, c.top + 1, c.right), 179);
        EXPECT_EQ(attr_in(screen, c.top, c.left), c.border_attr);
        // One blank before the text, the text, then blanks to the frame.
        EXPECT_EQ(char_in(screen, c.top + 1, c.left + 1), ' ');
        const int blanks = c.right - c.text_at - static_cast<int>(c.text.size());
        EXPECT_EQ(text_in(screen, c.top + 1, c.text_at, static_cast<int>(c.text.size()) + blanks),
                  c.text + std::string(static_cast<size_t>(blanks), ' '));
        EXPECT_EQ(blanks, c.blanks_after);
        // The shadow falls to the right.
        EXPECT_EQ(attr_in(screen, c.top + 1, c.right + 1), 0x08);
        EXPECT_EQ(attr_in(screen, c.top + 3, c.left + 2), 0x08);
    }
}

TEST_F(MessageBox, ErrorBoxTextColours) {
    WatchedKeys& keys = watch();
    keys.type("\x1b");
    error_box("Disk");
    const std::vector<uint8_t>& s = keys.seen.at(0).screen;
    const int x = (67 - 4) / 2;
    EXPECT_EQ(attr_in(s, 12, x + 2), 0x4F);   // message: white on red
    EXPECT_EQ(attr_in(s, 12, x + 6), 0x4F);   // ": - "
    EXPECT_EQ(attr_in(s, 12, x + 10), 0xCE);  // "Hit Esc": blinking yellow on red
    EXPECT_TRUE(keys.seen[0].cursor_hidden);
}

TEST_F(MessageBox, PleaseWaitBlinksItsDash) {
    please_wait_box("x");
    const int x = (62 - 1) / 2;
    EXPECT_EQ(m().attr_at(12, x + 2), 0x5F);   // "Please wait "
    EXPECT_EQ(m().attr_at(12, x + 14), 0xDF);  // "- " blinking white
    EXPECT_EQ(m().attr_at(12, x + 16), 0x5F);  // the message
}

TEST_F(MessageBox, FlashNoticeIsGoneWhenItReturns) {
    const std::vector<uint8_t> before = page();
    // It was drawn: the message stood on row 12 at one time.
    bool drawn = false;
    m().on_service = [this, &drawn] { drawn |= m().text_at(12, 22, 35) == printer; };
    EXPECT_EQ(flash_notice(printer), 20);
    m().on_service = nullptr;
    EXPECT_EQ(page(), before);
    EXPECT_TRUE(drawn);
}

// What each box leaves: screen, colours in force, cursor, and the pop-up
// snapshot (seen through restore_screen).
TEST_F(MessageBox, WhatEachBoxLeavesBehind) {
    struct Case {
        const char* name;
        int16_t (*box)(const char*);
        bool screen_back;
        uint8_t colours;  // attribute of text written next
        bool cursor_hidden;
    };
    const Case cases[] = {
        {"error_box", error_box, true, 0x13, false},
        {"flash_notice", flash_notice, true, 0x13, false},
        {"show_notice", show_notice, false, 0x13, true},
        {"show_notice_top", show_notice_top, false, 0x13, true},
        {"please_wait_box", please_wait_box, false, 0x5F, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The cursor starts the other way round from how the box leaves it:
        // restore_cursor shows the saved shape whatever it was before, and
        // the boxes that stay hide a cursor that was shown.
        if (!c.cursor_hidden) hide_cursor();
        const std::vector<uint8_t> before = page();
        m().type("\x1b");
        ASSERT_GE(c.box("Some message"), 2);
        EXPECT_EQ(page() == before, c.screen_back);
        EXPECT_EQ(m().cursor_hidden(), c.cursor_hidden);
        if (!c.cursor_hidden) {
            EXPECT_EQ(m().cursor_shape(), 0x0607);
        }
        if (c.screen_back) {
            // The saved position (20, 5) comes back relative to the box's
            // interior, the text window left open, clamped to its one row.
            const int x = c.box == error_box ? (67 - 12) / 2 : (76 - 12) / 2;
            scr_place_cursor();  // where the next wait for a key shows it
            EXPECT_EQ(m().cursor_row(), 12);
            EXPECT_EQ(m().cursor_column(), x + 5);
        }
        EXPECT_EQ(m().beeps, c.box == error_box ? 1 : 0);
        EXPECT_EQ(attribute_in_force(), c.colours);
        restore_screen();
        EXPECT_EQ(page(), before);
    }
}

TEST_F(MessageBox, ErrorBoxReadsEveryByteUntilEscWithoutASound) {
    struct Case {
        const char* name;
        std::string keys;
        int consumed;
    };
    const Case cases[] = {
        {"letters and Enter are dropped", "ab\r\x1b", 4},
        {"an extended key counts as two bytes", std::string{'\0', 72, '\0', 59, 27}, 5},
        {"an extended key whose code is 27 closes it", std::string{'\0', 27}, 2},
        {"Esc at once", "\x1b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m().type(c.keys + "q!");
        EXPECT_EQ(error_box(printer), 16);
        EXPECT_EQ(m().keys_read, c.consumed);
        EXPECT_EQ(m().keys.size(), 2U);
        EXPECT_EQ(m().beeps, 1);  // the box's own beep, before it waits
        // Only console input without echo (07h) and the beep (06h) reach DOS.
        for (const emu::CallRecord& call : m().calls_to(0x21))
            EXPECT_TRUE(call.in.ah() == 0x07 || call.in.ah() == 0x06) << call;
    }
}

TEST_F(MessageBox, LongMessagesAreRefused) {
    struct Case {
        const char* name;
        int16_t (*box)(const char*);
        bool takes_snapshot;
    };
    const Case cases[] = {
        {"error_box", error_box, true},
        {"flash_notice", flash_notice, false},
        {"show_notice", show_notice, false},
        {"show_notice_top", show_notice_top, false},
        {"please_wait_box", please_wait_box, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        save_screen();  // the snapshot of the pattern
        scr_set_text_position(1, 1);
        scr_out_text("changed");
        const std::vector<uint8_t> current = page();
        m().calls.clear();
        m().type("\x1b");
        EXPECT_EQ(c.box(text_of(59).c_str()), -1);
        EXPECT_EQ(c.box(text_of(300).c_str()), -1);
        EXPECT_EQ(page(), current);
        EXPECT_EQ(m().beeps, 0);
        EXPECT_EQ(m().keys_read, 0);
        EXPECT_FALSE(m().cursor_hidden());
        EXPECT_EQ(attribute_in_force(), 0x13);
        restore_screen();
        EXPECT_EQ(m().text_at(1, 1, 7) == "changed", c.takes_snapshot);
    }
}

TEST_F(MessageBox, FileErrorBoxesComposeAndRefuseLongNames) {
    struct Case {
        const char* name;
        int16_t (*box)(const char*);
        const char* prefix;
        size_t name_length;
        int16_t result;
    };
    const Case cases[] = {
        {"open, 40", open_error_box, "Cannot open file: ", 40, 4},
        {"open, 41", open_error_box, "Cannot open file: ", 41, -1},
        {"open, fills the buffer", open_error_box, "Cannot open file: ", 63, -1},
        {"open, one past the buffer", open_error_box, "Cannot open file: ", 64, -1},
        {"open, far beyond", open_error_box, "Cannot open file: ", 1000, -1},
        {"read, 33", read_error_box, "Error when reading file: ", 33, 4},
        {"read, 34", read_error_box, "Error when reading file: ", 34, -1},
        {"read, one past the buffer", read_error_box, "Error when reading file: ", 57, -1},
        {"read, far beyond", read_error_box, "Error when reading file: ", 1000, -1},
        {"open, short", open_error_box, "Cannot open file: ", 8, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WatchedKeys& keys = watch();
        keys.type("\x1b");
        const std::string file = text_of(c.name_length, 'f');
        const std::vector<uint8_t> before = page();
        EXPECT_EQ(c.box(file.c_str()), c.result);
        if (c.result == -1) {
            EXPECT_TRUE(keys.seen.empty());
            EXPECT_EQ(m().beeps, 0);
            // The snapshot was taken, as for any refused message.
            scr_out_text("changed");
            restore_screen();
            EXPECT_EQ(page(), before);
            continue;
        }
        ASSERT_EQ(keys.seen.size(), 1U);
        const std::string shown = std::string(c.prefix) + file + ": - Hit Esc";
        EXPECT_EQ(text_in(keys.seen[0].screen, 12, c.result + 2, static_cast<int>(shown.size())), shown);
    }
}

// A missing message or file name is shown as an empty one: nothing is read
// through the null pointer.
TEST_F(MessageBox, MissingTextsAreShownAsEmpty) {
    struct Case {
        const char* name;
        int16_t (*box)(const char*);
        int16_t left;
        std::string text;
    };
    const Case cases[] = {
        {"error_box", error_box, 33, ": - Hit Esc"},
        {"show_notice", show_notice, 38, ""},
        {"open_error_box", open_error_box, 24, "Cannot open file: : - Hit Esc"},
        {"read_error_box", read_error_box, 21, "Error when reading file: : - Hit Esc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WatchedKeys& keys = watch();
        keys.type("\x1b");
        EXPECT_EQ(c.box(nullptr), c.left);
        const std::vector<uint8_t> screen = keys.seen.empty() ? m().screen_dump() : keys.seen[0].screen;
        EXPECT_EQ(text_in(screen, 12, c.left + 2, static_cast<int>(c.text.size()) + 1), c.text + " ");
    }
}

TEST_F(MessageBox, ErrorBoxOverANoticeBringsTheNoticeBack) {
    const std::vector<uint8_t> before = page();
    show_notice("Backing up");
    const std::vector<uint8_t> with_notice = page();
    m().type("\x1b");
    error_box(diskette);
    EXPECT_EQ(page(), with_notice);
    EXPECT_FALSE(m().cursor_hidden());
    EXPECT_EQ(attribute_in_force(), 0x13);  // the notice had put back 3 on 1
    restore_screen();
    EXPECT_EQ(page(), with_notice);
    EXPECT_NE(page(), before);
}

TEST_F(MessageBox, PleaseWaitColoursStayUntilTheCallerRestoresThem) {
    please_wait_box("Parking");
    EXPECT_EQ(attribute_in_force(), 0x5F);
    set_colours(saved_text_colour, saved_back_colour);
    EXPECT_EQ(attribute_in_force(), 0x13);
}

TEST_F(MessageBox, MonochromeBoxesUseItsSegmentAndColours) {
    boot_display(emu::Display::mda);
    paint_pattern();
    const std::vector<uint8_t> colour_memory = video(0xB800);
    show_notice("Mono");
    const int x = (76 - 4) / 2;
    EXPECT_EQ(m().char_at(11, x), 218);
    EXPECT_EQ(m().attr_at(11, x), 0x5F);  // border 9 becomes 15
    EXPECT_EQ(m().attr_at(12, x + 2), 0x5F);
    EXPECT_EQ(m().attr_at(12, x + 9), 0x07);  // shadow: display kind 0
    EXPECT_EQ(video(0xB800), colour_memory);
}

}  // namespace
