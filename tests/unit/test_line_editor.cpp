/*
 * Types keys into the line editors on an emulated PC and compares the buffer, the screen cells,
 * the cursor, the beeps and the key that ended the edit. edit_line and edit_blank_line work on the
 * shared edit_buffer, while edit_field works on the caller's array. An edit begins wherever the
 * text cursor stands, so SetUp places it on a row of # and tests that move it do so before the
 * call. Insert or overwrite mode lives in a global that outlasts a call, which is why table rows
 * run SetUp again.
 */
#include "dialog_fixture.h"

#include <cstring>

namespace {

// Extended keys as DOS delivers them.
const std::string left{'\0', 75};
const std::string right{'\0', 77};
const std::string insert{'\0', 82};
const std::string del{'\0', 83};

constexpr int row = 5;
constexpr int column = 10;  // where every edit starts

class LineEditor : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A row of # shows every cell the editor writes, and every one it wipes.
        scr_set_text_position(row, 1);
        scr_out_text(std::string(80, '#').c_str());
        scr_set_text_position(row, column);
        m().calls.clear();
    }
    // No length check: the text and its terminator have to fit the 82 bytes of edit_buffer.
    void set_text(const char* text) { std::strcpy(edit_buffer, text); }
    std::string shown(int count) { return m().text_at(row, column, count); }
    int cursor() { return m().cursor_column(); }
    // Cursor hides of the redisplays (INT 10h AH=01h CX=2000h).
    int redisplays() {
        int n = 0;
        for (const emu::CallRecord& c : m().calls_to(0x10)) n += c.in.ah() == 0x01 && c.in.cx == 0x2000;
        return n;
    }
};

// The editing cases, each from a fresh machine: a text in edit_buffer, the
// mode, keys for edit_line, and what the PC shows afterwards.
struct EditCase {
    const char* name;
    const char* start;
    int16_t max;
    // Capitals are made for the value 1 alone, and then just in insert mode: a1b, Insert, c gives
    // A1Bc.
    int16_t upper;
    std::string keys;
    int16_t result;
    std::string text;    // edit_buffer afterwards
    // A blank is a cell the editor wiped and # one it left alone: "abc #" means the fourth cell
    // was cleared and the fifth not reached.
    std::string screen;  // cells from the start column
    int cursor;          // cursor column afterwards
    int beeps;
};

// Insert in a full text: abcde with maximum 5 starts at column 15, three Lefts go to 12, X makes
// abXcde, the last letter is dropped and the cursor ends at 13, without a beep. Right past the end
// puts blanks in the buffer but draws nothing, so ab grows by two blanks while the cells still
// show ##. In "refused keys beep" the four beeps are Backspace and Left at the start, then Right
// and z at the maximum of 2. Delete with nothing under the cursor is silent.
TEST_F(LineEditor, EditingCases) {
    const EditCase cases[] = {
        {"blank line keeps five of six letters", "", 5, 0, "abcdef\r", 13, "abcde", "abcde#", 15, 1},
        {"insert in a full text loses the last", "abcde", 5, 0, left + left + left + "X\r", 13, "abXcd",
         "abXcd#", 13, 0},
        {"overwrite backspace leaves a blank", "abcd", 10, 0, insert + "\b\r", 13, "abc ", "abc #", 13, 0},
        {"insert backspace wipes the freed cell", "abcd", 10, 0, "\b\r", 13, "abc", "abc #", 13, 0},
        {"backspace in a full text", "abcde", 5, 0, "\b\r", 13, "abcd", "abcd #", 14, 0},
        {"right past the end adds blanks", "ab", 10, 0, right + right + "\r", 13, "ab  ", "ab##", 14, 0},
        {"delete at the end changes nothing", "abc", 10, 0, del + "\r", 13, "abc", "abc #", 13, 0},
        {"delete under the cursor", "abcd", 10, 0, left + left + del + "\r", 13, "abd", "abd #", 12, 0},
        {"backspace inside the text", "abcd", 10, 0, left + "\b\r", 13, "abd", "abd #", 12, 0},
        {"upper case in insert mode only", "", 10, 1, "a1b" + insert + "c\r", 13, "A1Bc", "A1Bc#", 14, 0},
        {"flag other than 1 keeps case", "", 10, 2, "ab\r", 13, "ab", "ab#", 12, 0},
        {"overwrite replaces under the cursor", "abc", 10, 0, insert + left + left + "XYZ\r", 13, "aXYZ",
         "aXYZ#", 14, 0},
        {"control characters are typed", "", 10, 0, "\x03\x01\r", 13, "\x03\x01", "\x03\x01#", 12, 0},
        {"refused keys beep", "", 2, 0, "\b" + left + "xy" + right + "z\r", 13, "xy", "xy#", 12, 4},
        {"left then right walks the text", "abc", 10, 0, left + left + right + "X\r", 13, "abXc", "abXc#", 13,
         0},
        {"maximum 0 refuses every edit", "", 0, 0, "a" + left + right + "\b" + del + "\r", 13, "", " #", 10,
         4},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows expect insert mode at the start, and some press Insert, so each needs its own
        // SetUp.
        SetUp();
        set_text(c.start);
        m().type(c.keys);
        EXPECT_EQ(edit_line(c.max, c.upper), c.result);
        EXPECT_EQ(std::string(edit_buffer), c.text);
        EXPECT_EQ(shown(static_cast<int>(c.screen.size())), c.screen);
        EXPECT_EQ(cursor(), c.cursor);
        EXPECT_EQ(m().cursor_row(), row);
        EXPECT_EQ(m().beeps, c.beeps);
        EXPECT_TRUE(m().keys.empty());
        EXPECT_FALSE(m().cursor_hidden());
    }
}

TEST_F(LineEditor, EndingKeysReturnAndOtherExtendedKeysAreSilent) {
    struct Case {
        std::string keys;
        int16_t result;
    };
    // Seven extended keys the editor has no use for: both bytes of each are swallowed, with no
    // beep and no change. With Enter that makes 15 keys read.
    const std::string quiet = std::string{'\0', 71} + std::string{'\0', 79} + std::string{'\0', 73} +
                              std::string{'\0', 81} + std::string{'\0', 59} + std::string{'\0', 68} +
                              std::string{'\0', 0};
    const Case cases[] = {{"\t", 9},
                          {"\r", 13},
                          {"\x1b", 27},
                          {std::string{'\0', 72}, 72},
                          {std::string{'\0', 80}, 80},
                          {std::string{'\0', 31}, 31},
                          {quiet + "\r", 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        SetUp();
        set_text("ab");
        m().type(c.keys + "q");
        // The result of an extended ending key is its code without the zero, so Up gives 72.
        EXPECT_EQ(edit_line(10, 0), c.result);
        EXPECT_EQ(std::string(edit_buffer), "ab");
        EXPECT_EQ(m().beeps, 0);
        EXPECT_EQ(m().keys_read, static_cast<int>(c.keys.size()));  // the q stays unread
        EXPECT_EQ(cursor(), 12);
    }
}

TEST_F(LineEditor, OrdinaryKeysWithTheExtendedCodesAreTypedNotReturned) {
    m().type(
        "\x1f"
        "HP\r");  // 31, 72, 80 as characters
    EXPECT_EQ(edit_blank_line(10, 0), 13);
    EXPECT_EQ(std::string(edit_buffer),
              "\x1f"
              "HP");
}

TEST_F(LineEditor, EscLeavesTheEditedText) {
    set_text("abc");
    // Esc does not bring the old text back: abc loses c, gains X and stays abX. A caller that
    // wants to cancel must keep its own copy.
    m().type("\bX\x1b");
    EXPECT_EQ(edit_line(10, 0), 27);
    EXPECT_EQ(std::string(edit_buffer), "abX");
}

TEST_F(LineEditor, EditLineTwiceOffersTheTextAgainAndKeepsTheMode) {
    m().type("hi" + insert + "\r");
    ASSERT_EQ(edit_blank_line(10, 0), 13);
    EXPECT_EQ(overwrite_mode, 1);

    scr_set_text_position(row + 2, column);
    // Left puts the cursor on the i and o replaces it; in insert mode the result would be hoi.
    m().type(left + "o\r");
    EXPECT_EQ(edit_line(10, 0), 13);
    EXPECT_EQ(m().text_at(row + 2, column, 2), "ho");
    EXPECT_EQ(std::string(edit_buffer), "ho");  // overwritten: still the overwrite mode
    EXPECT_EQ(m().cursor_row(), row + 2);
    EXPECT_EQ(cursor(), column + 2);
}

TEST_F(LineEditor, EditLineStartsWithTheCursorShownAfterTheText) {
    set_text("hello");
    // Hidden beforehand, so that the visible cursor at the first key wait must be edit_line's
    // doing.
    hide_cursor();
    WatchedKeys& keys = watch();
    keys.type("\r");
    edit_line(10, 0);
    ASSERT_EQ(keys.seen.size(), 1U);
    EXPECT_EQ(keys.seen[0].cursor_column, column + 5);
    EXPECT_FALSE(keys.seen[0].cursor_hidden);
    EXPECT_EQ(text_in(keys.seen[0].screen, row, column, 6), "hello#");
}

TEST_F(LineEditor, BlankLineEmptiesTheBufferFirst) {
    set_text("old text");
    m().type("abcdef\r");
    EXPECT_EQ(edit_blank_line(5, 0), 13);
    EXPECT_EQ(std::string(edit_buffer), "abcde");
    EXPECT_EQ(shown(6), "abcde#");
    EXPECT_EQ(m().beeps, 1);  // the sixth letter
    EXPECT_EQ(cursor(), column + 5);
}

TEST_F(LineEditor, RedisplayHidesTheCursorAndRewritesFromTheOrigin) {
    set_text("abc");
    // From column 13 two Lefts reach 11, X is inserted and moves the cursor to 12, two Lefts and a
    // Right end at 11.
    m().type(left + left + "X" + left + left + right + "\r");
    edit_line(10, 0);
    EXPECT_EQ(redisplays(), 1);  // moves alone redraw nothing
    EXPECT_EQ(edit_origin.row, row);
    EXPECT_EQ(edit_origin.column, column);
    // edit_cursor keeps the column of the last redisplay, 12; the moves after it change the real
    // cursor but not this.
    EXPECT_EQ(edit_cursor.column, column + 2);
    EXPECT_EQ(shown(5), "aXbc#");
    EXPECT_EQ(cursor(), column + 1);
}

TEST_F(LineEditor, FieldStartsAtItsFirstCharacterWithNothingShown) {
    char field[12] = "xyz";
    hide_cursor();
    WatchedKeys& keys = watch();
    // Q lands before xyz because edit_field begins at the first character, where edit_line begins
    // after the last.
    keys.type("Q\r");
    EXPECT_EQ(edit_field(field, 10, 0), 13);
    ASSERT_EQ(keys.seen.size(), 2U);
    EXPECT_EQ(text_in(keys.seen[0].screen, row, column, 3), "###");
    EXPECT_EQ(keys.seen[0].cursor_column, column);
    EXPECT_TRUE(keys.seen[0].cursor_hidden);  // as the caller had it
    EXPECT_EQ(text_in(keys.seen[1].screen, row, column, 5), "Qxyz#");
    EXPECT_EQ(keys.seen[1].cursor_column, column + 1);
    EXPECT_FALSE(keys.seen[1].cursor_hidden);  // shown from the first redisplay on
    EXPECT_EQ(std::string(field), "Qxyz");
    EXPECT_EQ(std::string(edit_buffer), "");  // the shared line is not touched
}

// Callers that break the limits: the editors reach no byte outside the room
// the maximum needs (maximum + 2 bytes), and never past edit_buffer.
TEST_F(LineEditor, FieldNeverTouchesBytesPastItsRoom) {
    struct Case {
        const char* name;
        const char* start;  // may run past the maximum, without its terminator in the room
        int16_t max;
        std::string keys;
        std::string text;
    };
    const std::string many(20, 'k');
    // From the start of ab, two of the six Rights walk over the letters, three add blanks up to
    // the maximum of 5 and the sixth is refused; the Deletes then find nothing.
    const Case cases[] = {
        {"typing past the maximum", "", 5, many + "\r", "kkkkk"},
        {"right to the end and delete", "ab", 5,
         right + right + right + right + right + right + del + del + "\r", "ab   "},
        {"text longer than the maximum is cut", "abcdefghij", 4, right + right + right + right + right + "\r",
         "abcd"},
        {"negative maximum is taken as 0", "xyz", -3, "ab" + right + del + "\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The field starts 16 bytes in, so the poison on both sides shows a write before it as
        // well as after it.
        uint8_t memory[64];
        std::memset(memory, 0xA5, sizeof memory);
        char* field = reinterpret_cast<char*>(memory + 16);
        const size_t start_len = std::strlen(c.start);
        std::memcpy(field, c.start, start_len);  // no terminator: the poison follows
        const int room = (c.max < 0 ? 0 : c.max) + 2;
        for (int i = static_cast<int>(start_len); i < room; ++i) field[i] = '\0';
        m().type(c.keys);
        EXPECT_EQ(edit_field(field, c.max, 0), 13);
        EXPECT_EQ(std::string(field), c.text);
        int touched = 0;
        for (int i = 0; i < 16; ++i) touched += memory[i] != 0xA5;
        for (size_t i = 16 + static_cast<size_t>(room); i < sizeof memory; ++i) {
            // With abcdefghij and maximum 4 the room is 6 bytes: g to j behind it must still be
            // there, and poison after them.
            const bool kept =
                i < 16 + start_len ? memory[i] == static_cast<uint8_t>(c.start[i - 16]) : memory[i] == 0xA5;
            touched += !kept;
        }
        EXPECT_EQ(touched, 0);
    }
}

TEST_F(LineEditor, EditBufferLimitsAreKeptWhateverTheCaller) {
    struct Case {
        const char* name;
        int16_t max;
        const char* start;
        std::string keys;
        size_t length;  // of the text afterwards
        int beeps;
    };
    const std::string hundred(100, 'w');
    // A maximum above 80 counts as 80: of 100 letters 80 are kept and 20 beep. Of 85, five beep,
    // Right at the limit beeps once more and Delete stays silent, which makes 6.
    const Case cases[] = {
        {"maximum beyond the buffer is 80", 200, "", hundred + "\r", 80, 20},
        {"text longer than the maximum is cut", 3, "abcdefgh", "\r", 3, 0},
        {"negative maximum is 0", -1, "abc", "zz\r", 0, 2},
        {"right and delete at 80", 300, "", std::string(85, 'q') + right + del + "\r", 80, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        scr_set_text_window(1, 1, 25, 80);
        scr_set_wrap(0);  // a long line stays on its row
        scr_set_text_position(row, 1);
        set_text(c.start);
        m().type(c.keys);
        EXPECT_EQ(edit_line(c.max, 0), 13);
        EXPECT_EQ(std::strlen(edit_buffer), c.length);
        EXPECT_EQ(m().beeps, c.beeps);
        EXPECT_EQ(edit_buffer[80], '\0');
        EXPECT_EQ(edit_buffer[81], '\0');
        scr_set_wrap(1);
    }
}

TEST_F(LineEditor, GarbageBehindATerminatorIsNotShown) {
    // A full 82 bytes of text, none of them zero: edit_line still ends
    // inside the buffer.
    std::memset(edit_buffer, 'g', sizeof edit_buffer);
    m().type("\r");
    EXPECT_EQ(edit_line(5, 0), 13);
    EXPECT_EQ(std::string(edit_buffer), "ggggg");
    EXPECT_EQ(shown(6), "ggggg#");
}

}  // namespace
