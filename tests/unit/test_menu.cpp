// The pop-up menu driven by keys on the emulated PC: what it returns, which
// keys it consumed, and what it drew.
#include "toolkit/menu.h"

#include "dialog_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One value for each colour and flag argument of popup_menu, so that a test changes just what it
// is about. A screen attribute is background times 16 plus foreground: the defaults give 1Fh for
// an entry's first character (15 on 1), 17h for the rest of it, 3Eh and 30h for the same under the
// bar and 1Bh for the title.
struct Colours {
    int16_t shadow = 2, border = 14;
    int32_t back = 1;
    int16_t flag = 0, hot = 15, text = 7, bar_hot = 14, bar_text = 0;
    int32_t bar_back = 3;
    int16_t title = 11, explode = 0, save = 1;
};

class Menu : public DialogTest {
  protected:
    // The keys are queued first because popup_menu, once the menu is up, returns on an entry's
    // letter, Enter or Esc; a key string without one of these would not end it. items[0] is the
    // title, so the count passed is one less than the size.
    int16_t run(const std::vector<const char*>& items, const std::string& keys, int16_t top = 5,
                int16_t left = 10, const Colours& c = {}) {
        m().type(keys);
        return popup_menu(items.data(), static_cast<int16_t>(items.size() - 1), top, left, c.shadow, c.border,
                          c.back, c.flag, c.hot, c.text, c.bar_hot, c.bar_text, c.bar_back, c.title,
                          c.explode, c.save);
    }
    // Runs with the screen watched: the menu as it was at each key wait.
    WatchedKeys& run_watched(const std::vector<const char*>& items, const std::string& keys,
                             const Colours& c = {}, int16_t top = 5, int16_t left = 10) {
        WatchedKeys& w = watch();
        w.type(keys);
        result_ = popup_menu(items.data(), static_cast<int16_t>(items.size() - 1), top, left, c.shadow,
                             c.border, c.back, c.flag, c.hot, c.text, c.bar_hot, c.bar_text, c.bar_back,
                             c.title, c.explode, c.save);
        return w;
    }
    int16_t result_ = 0;
};

// "save as" is the longest at 7 characters, which sets the menu's width, and its small first
// letter keeps it from competing with Save for the S key.
const std::vector<const char*> files = {"Files", "Open", "Save", "save as", "Close", "Quit"};

// A typed letter is turned into its capital and compared with first characters from entry 1 on. So
// s finds Save even with the bar on entry 3, and a cannot find apple, because A is not a; that
// case needs Esc to end, two keys in all. An empty entry's first character is the terminating
// zero, and extended code 0 must not match it.
TEST_F(Menu, KeysPickEntries) {
    struct Case {
        const char* name;
        std::vector<const char*> items;
        std::string keys;
        int16_t result;
        int consumed;  // keys read
    } cases[] = {
        {"lower case picks the capital", files, "q", 5, 1},
        {"capital picks at once", files, "C", 4, 1},
        {"first of two equal letters", files, "s", 2, 1},
        {"first of two after moving the bar", files, std::string("\0P\0Ps", 5), 2, 5},
        {"lower-case first letter never matches", {"T", "apple", "Box"}, "a\x1b", 27, 2},
        {"first character of 128 or more never matches", {"T", "\x82t\x82", "Box"}, "\x82\x1b", 27, 2},
        {"unmatched key, then Enter", files, "z\r", 1, 2},
        {"Enter at once", files, "\r", 1, 1},
        {"Esc at once", files, "\x1b", 27, 1},
        {"Esc after moving", files, std::string("\0P\0P\x1b", 5), 27, 5},
        {"digit as hot key", {"T", "1 one", "2 two"}, "2", 2, 1},
        {"empty entry has no hot key", {"T", "", "Go"}, std::string("\0\0\x1b", 3), 27, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(run(c.items, c.keys), c.result);
        EXPECT_EQ(m().keys_read, c.consumed);
    }
}

TEST_F(Menu, CursorKeysMoveTheBarWithWrap) {
    // The length is given because the string would otherwise end at the leading zero.
    const std::string up("\0H", 2), down("\0P", 2), home("\0G", 2), end("\0O", 2), left("\0K", 2);
    struct Case {
        const char* name;
        std::vector<const char*> items;
        std::string keys;
        int16_t result;
    } cases[] = {
        {"down twice", files, down + down + "\r", 3},
        {"up from the first wraps to the last", files, up + "\r", 5},
        {"down from the last wraps to the first", files, end + down + "\r", 1},
        {"up and down", files, down + down + up + "\r", 2},
        {"home", files, down + down + down + home + "\r", 1},
        {"end", files, end + "\r", 5},
        {"other extended keys stay", files, down + left + "\r", 2},
        {"one entry: up", {"T", "Only"}, up + "\r", 1},
        {"one entry: down", {"T", "Only"}, down + "\r", 1},
        {"one entry: home, end", {"T", "Only"}, home + end + "\r", 1},
        {"extended code 13 is no Enter", files, std::string("\0\r", 2) + down + "\r", 2},
        {"extended code 27 is no Esc", files, std::string("\0\x1b", 2) + down + "\r", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(run(c.items, c.keys), c.result);
        // Every key has to be used up: had extended code 13 been taken for Enter, the menu would
        // have returned 1 with the Down and Enter still queued.
        EXPECT_EQ(m().keys_read, static_cast<int>(c.keys.size()));
    }
}

// Frame at rows 5 to 5 + count + 4, columns 10 to 10 + longest + 7; inside
// starts at row 6, column 11; entries at inside column 3.
TEST_F(Menu, DrawsTitleEntriesAndBar) {
    // One snapshot per key read: before the zero of Down, between its two bytes, and before Enter.
    // The bar has moved in the third, seen[2].
    WatchedKeys& w = run_watched(files, std::string("\0P\r", 3));
    ASSERT_EQ(w.seen.size(), 3U);
    const std::vector<uint8_t>& first = w.seen[0].screen;
    // longest 7 ("save as"): frame columns 10 to 24, rows 5 to 14.
    EXPECT_EQ(char_in(first, 5, 10), 0xDA);
    EXPECT_EQ(char_in(first, 5, 24), 0xBF);
    EXPECT_EQ(char_in(first, 14, 10), 0xC0);
    // Title: (7 + 8 - 5) / 2 = 5 -> screen column 15.
    EXPECT_EQ(text_in(first, 6, 15, 5), "Files");
    EXPECT_EQ(attr_in(first, 6, 15), 0x1B);
    // Entry 1 under the bar: blank and "O" in 14, "pen    " in 0, on 3.
    EXPECT_EQ(text_in(first, 8, 13, 9), " Open    ");
    EXPECT_EQ(attr_in(first, 8, 13), 0x3E);
    EXPECT_EQ(attr_in(first, 8, 14), 0x3E);
    EXPECT_EQ(attr_in(first, 8, 15), 0x30);
    EXPECT_EQ(attr_in(first, 8, 21), 0x30);
    // The bar is the longest entry plus 2 cells wide, 9 here, from column 13 to 21.
    EXPECT_EQ(attr_in(first, 8, 22), 0x17);  // the blank columns after it
    // Entry 2: blank and "S" in 15, the rest in 7, on 1.
    EXPECT_EQ(text_in(first, 9, 13, 9), " Save    ");
    EXPECT_EQ(attr_in(first, 9, 14), 0x1F);
    EXPECT_EQ(attr_in(first, 9, 15), 0x17);
    EXPECT_EQ(text_in(first, 10, 13, 9), " save as ");
    EXPECT_TRUE(w.seen[0].cursor_hidden);
    // After Down the bar is on entry 2 and entry 1 is plain again.
    const std::vector<uint8_t>& moved = w.seen[2].screen;
    EXPECT_EQ(attr_in(moved, 8, 14), 0x1F);
    EXPECT_EQ(attr_in(moved, 9, 14), 0x3E);
    EXPECT_EQ(attr_in(moved, 9, 15), 0x30);
    EXPECT_EQ(result_, 2);
}

TEST_F(Menu, EmptyEntryIsABarOneCellShort) {
    // End puts the bar on the empty entry. With Wide as the longest it would be 4 + 2 = 6 cells,
    // but the empty first character takes no cell, which leaves columns 13 to 17.
    WatchedKeys& w = run_watched({"T", "Wide", ""}, std::string("\0O\r", 3));
    const std::vector<uint8_t>& s = w.seen[2].screen;
    // The empty entry on row 9: blank, an empty first character, 4 blanks.
    EXPECT_EQ(text_in(s, 9, 13, 6), "      ");
    for (int col = 13; col <= 17; ++col) EXPECT_EQ(attr_in(s, 9, col) & 0xF0, 0x30) << col;
    EXPECT_EQ(attr_in(s, 9, 18) & 0xF0, 0x10);
    EXPECT_EQ(result_, 2);
}

TEST_F(Menu, TitleColumnsForBothFlags) {
    struct Case {
        const char* name;
        std::vector<const char*> items;
        int16_t flag;
        // Inside column of the title's first character. Halves are dropped: Titles put right gives
        // (6 + 13 - 6) / 2 = 6.
        int inside_column;
    } cases[] = {
        {"centred, as long as the longest", {"Titles", "Entry1"}, 0, 4},
        {"right, as long as the longest", {"Titles", "Entry1"}, 1, 6},
        {"centred, odd free space", {"Tit", "Entry1"}, 0, 5},  // (6+8-3)/2
        {"right, odd free space", {"Tit", "Entry1"}, -3, 8},   // (6+13-3)/2
        {"centred, even free space", {"Ti", "Entry1"}, 0, 6},  // (6+8-2)/2
        {"right, even free space", {"Ti", "Entry1"}, 7, 8},    // (6+13-2)/2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Colours colours;
        colours.flag = c.flag;
        WatchedKeys& w = run_watched(c.items, "\r", colours);
        const std::string title = c.items[0];
        // Inside column 1 is screen column 11.
        EXPECT_EQ(text_in(w.seen[0].screen, 6, 10 + c.inside_column, static_cast<int>(title.size())), title);
        EXPECT_EQ(char_in(w.seen[0].screen, 6, 10 + c.inside_column - 1), ' ');
    }
}

TEST_F(Menu, MonochromeReplacesEveryColourButTheTitle) {
    boot_display(emu::Display::mda);
    // Apart from the title's, each colour differs from what the monochrome menu is expected to
    // show in its place, so one let through would be seen.
    Colours c;
    c.shadow = 2;
    c.border = 12;
    c.back = 4;
    c.hot = 10;
    c.text = 13;
    c.bar_hot = 9;
    c.bar_text = 11;
    c.bar_back = 6;
    c.title = 0;
    WatchedKeys& w = run_watched({"Mono", "Alpha", "Beta"}, "\r", c);
    const std::vector<uint8_t>& s = w.seen[0].screen;
    EXPECT_EQ(attr_in(s, 5, 10), 0x0F);  // frame 15 on 0
    // 0 on 0 cannot be read: a caller on a monochrome display has to pass a visible title colour.
    EXPECT_EQ(attr_in(s, 6, 15), 0x00);  // title colour 0 as passed, on 0
    EXPECT_EQ(attr_in(s, 8, 14), 0x70);  // bar: black on light grey
    EXPECT_EQ(attr_in(s, 8, 15), 0x70);
    EXPECT_EQ(attr_in(s, 9, 14), 0x0F);  // entry: bright first character
    EXPECT_EQ(attr_in(s, 9, 15), 0x07);  // then light grey
    // No shadow: the cells right of and below the frame are untouched.
    EXPECT_EQ(attr_in(s, 6, 23), 0x07);
    // Row 12 is just below the frame, which ends at row 5 + 2 + 4 = 11; column 23 in the check
    // before is just right of 10 + 5 + 7 = 22.
    EXPECT_EQ(attr_in(s, 12, 12), 0x07);
}

TEST_F(Menu, SaveFlagPutsTheScreenBackOrLeavesTheMenu) {
    // Only 1 restores the screen; 2 stands for the other non-zero values and acts like 0.
    for (const int16_t save : {1, 0, 2}) {
        SCOPED_TRACE(save);
        SetUp();
        paint_pattern();
        const std::vector<uint8_t> before = m().screen_dump();
        Colours c;
        c.save = save;
        EXPECT_EQ(run(files, "\r", 5, 10, c), 1);
        EXPECT_EQ(m().screen_dump() == before, save == 1);
        EXPECT_FALSE(m().cursor_hidden());
    }
}

// Refused calls return -1 before anything is touched: no firmware call, no
// key read, the screen as it was.
TEST_F(Menu, RefusesWhatItsBuffersOrTheScreenCannotHold) {
    // The cases keep bare pointers into these strings, so they have to be named and outlive the
    // table; a temporary's c_str() would dangle.
    const std::string long80(80, 'L');
    const std::string long79(79, 'L');
    const std::string long73(73, 'W');
    const std::string long72(72, 'W');
    const std::string long65(65, 'W');
    const std::string long64(64, 'W');
    std::vector<const char*> many = {"Many"};
    for (int i = 0; i < 21; ++i) many.push_back("Entry");
    // Index 0 is the title: the first 21 pointers are the title and 20 entries, the first 20 the
    // title and 19.
    const std::vector<const char*> twenty(many.begin(), many.begin() + 21);
    const std::vector<const char*> nineteen(many.begin(), many.begin() + 20);
    // The limits: 20 entries take 25 rows and fit from row 1 alone, 19 from row 2 end at 2 + 19 +
    // 4 = 25. In width 72 + 8 = 80 fills the screen, and from column 9 the greatest length is 64,
    // since 9 + 64 + 7 = 80. A long title counts like a long entry.
    struct Case {
        const char* name;
        std::vector<const char*> items;
        int16_t top, left;
        int16_t result;  // after Enter
    } cases[] = {
        {"no entries", {"Title"}, 1, 1, -1},
        {"21 entries", many, 1, 1, -1},
        {"an entry of 80 characters", {"T", "a", long80.c_str()}, 1, 1, -1},
        {"a title of 80 characters", {long80.c_str(), "a"}, 1, 1, -1},
        // The window is count + 5 rows by longest + 8 columns.
        {"20 entries from row 1", twenty, 1, 1, 1},
        {"20 entries from row 2", twenty, 2, 1, -1},
        {"19 entries from row 2", nineteen, 2, 1, 1},
        {"one entry down to row 25", {"T", "a"}, 20, 1, 1},
        {"one entry down to row 26", {"T", "a"}, 21, 1, -1},
        {"72 characters from column 1", {"T", long72.c_str()}, 1, 1, 1},
        {"73 characters from column 1", {"T", long73.c_str()}, 1, 1, -1},
        {"a title of 73 characters", {long73.c_str(), "a"}, 1, 1, -1},
        {"79 characters", {"T", long79.c_str()}, 1, 1, -1},
        {"64 characters from column 9", {"T", long64.c_str()}, 5, 9, 1},
        {"65 characters from column 9", {"T", long65.c_str()}, 5, 9, -1},
        {"row 0", files, 0, 10, -1},
        {"column 0", files, 5, 0, -1},
        {"off the top left", files, -5, -20, -1},
        {"far below", files, 32767, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        paint_pattern();
        const std::vector<uint8_t> before = page();
        Colours colours;
        colours.save = 0;  // the menu stays, to be looked at
        EXPECT_EQ(run(c.items, "\r", c.top, c.left, colours), c.result);
        if (c.result == -1) {
            EXPECT_EQ(page(), before);
            EXPECT_TRUE(m().calls.empty());
            // run has queued the Enter by now, so zero keys read means it is still waiting.
            EXPECT_EQ(m().keys_read, 0);
        } else {
            // The frame's bottom right corner.
            const int bottom = c.top + static_cast<int>(c.items.size()) + 3;
            int longest = 0;
            for (const char* t : c.items) longest = std::max(longest, static_cast<int>(std::strlen(t)));
            EXPECT_EQ(char_in(page(), bottom, c.left + longest + 7), 0xD9);
        }
    }
}

TEST_F(Menu, DrawingRoutinesKeepToTheirBuffers) {
    const char* items[] = {"T", "Entry"};
    char first[4 + 4];
    char rest[80 + 4];
    std::memset(first, 0x5A, sizeof first);
    std::memset(rest, 0x5A, sizeof rest);
    scr_set_wrap(0);
    // The last argument asks for far more than rest holds: ntry is padded by 75 blanks to 79
    // characters, and the terminator takes the 80th byte, the last before the poison that has to
    // survive.
    draw_menu_item(items, 15, 1, 7, first, rest, 1, 500);
    EXPECT_EQ(std::string(first), "E");
    EXPECT_EQ(std::string(rest), "ntry" + std::string(75, ' '));
    for (size_t i = 80; i < sizeof rest; ++i) EXPECT_EQ(rest[i], 0x5A);
    for (size_t i = 2; i < sizeof first; ++i) EXPECT_EQ(first[i], 0x5A);
}

}  // namespace
