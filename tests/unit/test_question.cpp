/*
 * Drives the one-line dialogs, a yes/no question and a text prompt, over a patterned page, and
 * checks the box, the key returned and what is left behind. Where the box itself matters, watch()
 * supplies the keys and records screen and cursor at each one; otherwise the keys are typed ahead.
 * The prompts leave their text in the shared edit_buffer, and the dialogs keep a snapshot of the
 * page that restore_screen can bring back later. Tests with several cases call SetUp again for
 * each, so none starts from another's page, keys or colours.
 */
#include "dialog_fixture.h"
#include "toolkit/question.h"

#include <cstring>

namespace {

// Puts a known pattern on the page and sets colour 3 on 1, attribute 13h. A dialog that fails to
// restore either one shows up in the comparisons with before and 0x13.
class Question : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        paint_pattern();
        scr_set_text_position(20, 5);
        set_colours(3, 1);
    }
};

// The box is the question plus 12 columns wide and starts at (69 - length) / 2. For 20 characters
// that is column 24 and a width of 32, so the right border stands in column 55.
TEST_F(Question, YesNoBoxLayout) {
    WatchedKeys& keys = watch();
    keys.type("y");
    const std::string question(20, 'q');
    ask_yes_no(question.c_str());
    ASSERT_EQ(keys.seen.size(), 1U);
    const std::vector<uint8_t>& s = keys.seen[0].screen;
    EXPECT_EQ(text_in(s, 11, 24, 32), frame_top(24, 55));
    EXPECT_EQ(text_in(s, 13, 24, 32), frame_bottom(24, 55));
    EXPECT_EQ(attr_in(s, 11, 24), 0x74);  // red border on light grey
    // The inside is 30 wide: one blank, 20 of question and the 9 characters from the question mark
    // on. That puts the mark in column 46 and Y/N in 49 to 51.
    EXPECT_EQ(text_in(s, 12, 25, 30), " " + question + "?  Y/N   ");
    EXPECT_EQ(attr_in(s, 12, 26), 0x70);                                        // the question in black
    EXPECT_EQ(attr_in(s, 12, 46), 0x70);                                        // "?  "
    for (int col = 49; col <= 51; ++col) EXPECT_EQ(attr_in(s, 12, col), 0xFE);  // blinking yellow
    EXPECT_EQ(char_in(s, 12, 55), 179);
    EXPECT_EQ(attr_in(s, 12, 56), 0x08);  // shadow to the right
    EXPECT_TRUE(keys.seen[0].cursor_hidden);
}

TEST_F(Question, YesNoReturnsTheKeyUpperCased) {
    struct Case {
        std::string keys;
        int16_t result;
        size_t left_unread;
    };
    // Letters come back as capitals, other keys unchanged. An extended key gives 0 and leaves its
    // second code unread, and E9h must come back as 233, not as a negative number.
    const Case cases[] = {{"y", 89, 0},  {"n", 78, 0},  {"Y", 89, 0},       {"\x1b", 27, 0},
                          {"\r", 13, 0}, {"7", '7', 0}, {{'\0', 72}, 0, 1}, {"\xe9", 0xE9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetUp();
        // Hidden before the call, yet expected visible after it: the question always ends with the
        // cursor shown in shape 0607h, whatever it was before.
        hide_cursor();
        const std::vector<uint8_t> before = page();
        m().type(c.keys);
        EXPECT_EQ(ask_yes_no("Park the heads"), c.result);
        EXPECT_EQ(m().keys.size(), c.left_unread);  // an arrow's code stays for the next reader
        EXPECT_EQ(m().beeps, 0);
        EXPECT_EQ(page(), before);
        EXPECT_FALSE(m().cursor_hidden());
        EXPECT_EQ(m().cursor_shape(), 0x0607);
        EXPECT_EQ(attribute_in_force(), 0x13);
        // Spoils the page after the dialog has returned, to check that its snapshot is still held
        // and can be restored.
        scr_out_text("changed");
        restore_screen();
        EXPECT_EQ(page(), before);
    }
}

// Prompt and width add up to 30, so the box starts at (69 - 30) / 2 = 19 and is 42 wide. The field
// begins at 19 + 5 + 10 = 34.
TEST_F(Question, PromptBoxLayoutAndField) {
    WatchedKeys& keys = watch();
    keys.type("Fred\r");
    const std::string prompt(10, 'p');
    const std::vector<uint8_t> before = page();
    EXPECT_EQ(prompt_input(prompt.c_str(), 20), 13);
    // One record for each key, taken before that key acts: the first shows the empty field, the
    // fifth shows Fred with Enter still to come.
    ASSERT_EQ(keys.seen.size(), 5U);
    const std::vector<uint8_t>& first = keys.seen[0].screen;
    EXPECT_EQ(text_in(first, 11, 19, 42), frame_top(19, 60));
    EXPECT_EQ(text_in(first, 12, 20, 14), " " + prompt + " - ");
    EXPECT_EQ(keys.seen[0].cursor_row, 12);
    EXPECT_EQ(keys.seen[0].cursor_column, 34);  // the field starts right after " - "
    EXPECT_FALSE(keys.seen[0].cursor_hidden);
    const std::vector<uint8_t>& last = keys.seen[4].screen;
    EXPECT_EQ(text_in(last, 12, 34, 26), "Fred" + std::string(22, ' '));
    EXPECT_EQ(attr_in(last, 12, 34), 0x70);  // typed text in black on light grey
    EXPECT_EQ(char_in(last, 12, 60), 179);

    EXPECT_EQ(std::string(edit_buffer), "Fred");
    EXPECT_EQ(page(), before);
    EXPECT_EQ(attribute_in_force(), 0x13);
    EXPECT_FALSE(m().cursor_hidden());  // the editor's cursor stays shown
    // The box itself neither hides nor restores the cursor: after the key
    // that ended editing no cursor shape is set.
    size_t last_key = 0;
    // Finds the last keyboard read, DOS function 07h, which is the one that fetched Enter.
    for (size_t i = 0; i < m().calls.size(); ++i)
        if (m().calls[i].number == 0x21 && m().calls[i].in.ah() == 0x07) last_key = i;
    // From there on no interrupt 10h call with AH = 01h, which sets the cursor shape, may appear.
    for (size_t i = last_key; i < m().calls.size(); ++i)
        EXPECT_FALSE(m().calls[i].number == 0x10 && m().calls[i].in.ah() == 0x01) << i;
}

// With no room in the field each of the two letters is refused with a beep. The old content of
// edit_buffer must still be gone, even though nothing was accepted.
TEST_F(Question, EmptyPromptWithWidthZero) {
    WatchedKeys& keys = watch();
    keys.type("ab\r");
    std::strcpy(edit_buffer, "old");
    EXPECT_EQ(prompt_input("", 0), 13);
    const std::vector<uint8_t>& s = keys.seen.at(0).screen;
    EXPECT_EQ(text_in(s, 11, 34, 12), frame_top(34, 45));
    EXPECT_EQ(m().beeps, 2);
    EXPECT_EQ(std::string(edit_buffer), "");
}

TEST_F(Question, PromptAtStandsOnTheGivenRows) {
    // The box is three rows high, so 1 and 23 are the first and last top rows that fit on 25 rows.
    for (const int16_t top : {1, 12, 23}) {
        SCOPED_TRACE(top);
        SetUp();
        WatchedKeys& keys = watch();
        keys.type("\r");
        EXPECT_EQ(prompt_input_at(top, "Where", 10), 13);
        const std::vector<uint8_t>& s = keys.seen.at(0).screen;
        // Five characters of prompt and a width of 10 give x = 27 and a box of 15 + 12 = 27
        // columns; the field starts at 27 + 5 + 5 = 37.
        const int x = (69 - 15) / 2;
        EXPECT_EQ(text_in(s, top, x, 27), frame_top(x, x + 26));
        EXPECT_EQ(text_in(s, top + 2, x, 27), frame_bottom(x, x + 26));
        EXPECT_EQ(attr_in(s, top, x), 0x7E);  // yellow border
        EXPECT_EQ(keys.seen[0].cursor_row, top + 1);
        EXPECT_EQ(keys.seen[0].cursor_column, x + 5 + 5);
    }
}

// Relies on edit_buffer surviving between calls: the keep variant shows abc with the cursor behind
// it, so d is appended. The other two variants clear it first.
TEST_F(Question, KeepShowsTheLastInputAndTheOthersStartEmpty) {
    m().type("abc\r");
    ASSERT_EQ(prompt_input("Name", 20), 13);

    WatchedKeys& keys = watch();
    keys.type("d\r");
    EXPECT_EQ(prompt_input_keep("Name", 20), 13);
    const int x = (69 - 24) / 2;
    EXPECT_EQ(text_in(keys.seen.at(0).screen, 12, x + 9, 4), "abc ");
    EXPECT_EQ(keys.seen[0].cursor_column, x + 9 + 3);
    EXPECT_EQ(std::string(edit_buffer), "abcd");

    keys.type("\r");
    EXPECT_EQ(prompt_input("Name", 20), 13);
    EXPECT_EQ(std::string(edit_buffer), "");
    // The call before left the buffer empty, so it needs new content for the next check to prove
    // anything.
    std::strcpy(edit_buffer, "zz");
    keys.type("\r");
    EXPECT_EQ(prompt_input_at(5, "Name", 20), 13);
    EXPECT_EQ(std::string(edit_buffer), "");
}

TEST_F(Question, EndingKeysAreReturnedWithTheTextKept) {
    struct Case {
        std::string keys;
        int16_t result;
    };
    // An extended key that ends the prompt is returned as its second code, 72 or 31, unlike in
    // ask_yes_no, which returns the leading 0. The brace lists keep the zero inside the string.
    const Case cases[] = {
        {"xy\x1b", 27}, {"xy\t", 9}, {{'x', 'y', '\0', 72}, 72}, {{'x', 'y', '\0', 31}, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetUp();
        m().type(c.keys);
        EXPECT_EQ(prompt_input("Value", 10), c.result);
        EXPECT_EQ(std::string(edit_buffer), "xy");
    }
}

// Refused calls draw nothing and read no key, but the snapshot is taken.
TEST_F(Question, RefusalsLeaveOnlyTheSnapshot) {
    struct Case {
        const char* name;
        int16_t (*call)();
    };
    // Each case goes just past a limit or far beyond it: question, or prompt plus width, at most
    // 68; width not negative; top row 1 to 23.
    const Case cases[] = {
        {"question of 69", [] { return ask_yes_no(std::string(69, 'q').c_str()); }},
        {"question far too long", [] { return ask_yes_no(std::string(500, 'q').c_str()); }},
        {"prompt plus width 69", [] { return prompt_input(std::string(9, 'p').c_str(), 60); }},
        {"keep, prompt plus width 69", [] { return prompt_input_keep("", 69); }},
        {"at, prompt plus width 69", [] { return prompt_input_at(5, std::string(69, 'p').c_str(), 0); }},
        {"negative width", [] { return prompt_input("Name", -1); }},
        {"top row 0", [] { return prompt_input_at(0, "Name", 10); }},
        {"top row 24", [] { return prompt_input_at(24, "Name", 10); }},
        {"top row negative", [] { return prompt_input_at(-300, "Name", 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::strcpy(edit_buffer, "kept");
        const std::vector<uint8_t> before = page();
        // A key is waiting, so a call that wrongly opened its box would consume it and show in
        // keys_read instead of blocking.
        m().type("y");
        EXPECT_EQ(c.call(), -1);
        EXPECT_EQ(page(), before);
        EXPECT_EQ(m().keys_read, 0);
        EXPECT_EQ(m().beeps, 0);
        EXPECT_FALSE(m().cursor_hidden());
        EXPECT_EQ(attribute_in_force(), 0x13);
        EXPECT_EQ(std::string(edit_buffer), "kept");
        scr_out_text("changed");
        restore_screen();
        EXPECT_EQ(page(), before);
    }
}

// A text of exactly 68 would centre the box on column 0: it is drawn from
// column 1 and fills the row, its shadow wrapping onto the next rows.
TEST_F(Question, LongestTextsAreDrawnFromColumnOne) {
    struct Case {
        const char* name;
        int16_t (*call)();
        std::string row_text;
    };
    // Both boxes are 68 + 12 = 80 columns wide, leaving 78 inside: 1 + 68 + 9 for the question, 1
    // + 60 + 3 + 14 for the prompt.
    const Case cases[] = {
        {"question of 68", [] { return ask_yes_no(std::string(68, 'q').c_str()); },
         " " + std::string(68, 'q') + "?  Y/N   "},
        {"prompt plus width 68", [] { return prompt_input(std::string(60, 'p').c_str(), 8); },
         " " + std::string(60, 'p') + " - " + std::string(14, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::vector<uint8_t> before = page();
        WatchedKeys& keys = watch();
        keys.type("\r");
        EXPECT_EQ(c.call(), 13);
        const std::vector<uint8_t>& s = keys.seen.at(0).screen;
        EXPECT_EQ(text_in(s, 11, 1, 80), frame_top(1, 80));
        EXPECT_EQ(text_in(s, 12, 2, 78), c.row_text);
        EXPECT_EQ(text_in(s, 13, 1, 80), frame_bottom(1, 80));
        // Covers the wrapped shadow too, since the whole page is compared.
        EXPECT_EQ(page(), before);
    }
}

}  // namespace
