// Terminal keys as DOS console codes: the curses key table, typed
// characters, Alt+key, and the decoding of what follows an Esc.
#include "platform/host/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>

using host::TermInput;
using Codes = std::vector<uint8_t>;

TEST(TerminalKeys, CursesKeysBecomeDosCodes) {
    struct Case {
        int key;
        const char* name;
        Codes want;
    };
    // Extended keys become two bytes, 0 and a scan code; Backspace and Enter are a single byte. F1
    // to F10 run on from 59, so F5 is 59 + 4 = 63, but F11 and F12 jump to 133 and 134. The codes
    // above KEY_MAX have no fixed meaning in curses, so the terminfo name must decide. A key
    // without a DOS code gives an empty result.
    const Case cases[] = {
        {KEY_UP, nullptr, {0, 72}},       {KEY_DOWN, nullptr, {0, 80}},     {KEY_LEFT, nullptr, {0, 75}},
        {KEY_RIGHT, nullptr, {0, 77}},    {KEY_HOME, nullptr, {0, 71}},     {KEY_END, nullptr, {0, 79}},
        {KEY_FIND, nullptr, {0, 71}},     {KEY_SELECT, nullptr, {0, 79}},   {KEY_A1, nullptr, {0, 71}},
        {KEY_C1, nullptr, {0, 79}},       {KEY_PPAGE, nullptr, {0, 73}},    {KEY_NPAGE, nullptr, {0, 81}},
        {KEY_IC, nullptr, {0, 82}},       {KEY_DC, nullptr, {0, 83}},       {KEY_F(1), nullptr, {0, 59}},
        {KEY_F(5), nullptr, {0, 63}},     {KEY_F(10), nullptr, {0, 68}},    {KEY_F(11), nullptr, {0, 133}},
        {KEY_F(12), nullptr, {0, 134}},   {KEY_BTAB, nullptr, {0, 15}},     {KEY_BACKSPACE, nullptr, {8}},
        {KEY_ENTER, nullptr, {13}},       {KEY_SLEFT, nullptr, {0, 75}},    {KEY_MAX + 7, "kLFT5", {0, 115}},
        {KEY_MAX + 8, "kRIT5", {0, 116}}, {KEY_MAX + 9, "kHOM3", {0, 151}}, {KEY_F(30), nullptr, {}},
        {KEY_MAX + 10, "kxIN", {}},       {KEY_MOUSE, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(keyname(c.key) != nullptr && c.name == nullptr ? keyname(c.key) : c.name);
        EXPECT_EQ(host::dos_codes_for_key(c.key, c.name), c.want);
    }
}

TEST(TerminalKeys, TypedCharactersBecomeCodePage437Bytes) {
    struct Case {
        char32_t ch;
        std::optional<uint8_t> want;
    };
    // DEL counts as Backspace, 8, while the other control characters here keep their value. U+263A
    // becomes 1, as code page 437 has glyphs in the control range too. The euro sign is not in
    // that code page and gives no value, not a substitute.
    const Case cases[] = {{U'a', 97},     {U'\r', 13},       {U'\x03', 3},
                          {U'\x7F', 8},   {U'\u00E9', 0x82}, {U'\u2500', 0xC4},
                          {U'\u263A', 1}, {U'\u00A0', 0xFF}, {U'\u20AC', std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.ch));
        EXPECT_EQ(host::dos_code_for_char(c.ch), c.want);
    }
}

// Alt+letter gives the letter key's scan code: the keyboard's rows run
// Q-P from 16, A-L from 30, Z-M from 44; the digit row from 120.
TEST(TerminalKeys, AltCodesFollowTheKeyboardRows) {
    const std::pair<std::string, int> rows[] = {
        {"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}, {"1234567890-=", 120}};
    for (const auto& [keys, first] : rows)
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            EXPECT_EQ(host::alt_code(static_cast<char32_t>(keys[i])), first + static_cast<int>(i));
            // Only the letters have a capital to try: the digits, '-' and '=' sort below 'a'.
            // Taking 32 off must not change the code, so 's' and 'S' both give 30 + 1 = 31.
            if (keys[i] >= 'a') {
                EXPECT_EQ(host::alt_code(static_cast<char32_t>(keys[i] - 32)), first + static_cast<int>(i));
            }
        }
    EXPECT_EQ(host::alt_code(U'S'), 31);
    EXPECT_EQ(host::alt_code(U'\x7F'), 14);  // Alt+Backspace
    EXPECT_EQ(host::alt_code(U'\u00E9'), std::nullopt);
}

namespace {
TermInput ch(int c) { return {TermInput::character, c}; }
TermInput key(int k) { return {TermInput::key, k}; }
}  // namespace

// What follows an Esc, as scripted reads of the terminal.
TEST(TerminalKeys, DecodeEscape) {
    struct Case {
        const char* what;
        std::vector<TermInput> after_esc;
        Codes want;
        std::optional<TermInput> pending;  // decoded as a key of its own
        size_t left = 0;                   // inputs not read
    };
    // A '[' or 'O' with nothing after it is an Alt key; with more input it starts a sequence. An
    // unknown sequence is dropped up to its final byte: in the first such case 'z' ends it and 'x'
    // stays unread, so left is 1. A key or control character that interrupts is handed back
    // through pending, so the keystroke is not lost.
    const Case cases[] = {
        {"Esc alone", {}, {27}, std::nullopt},
        {"Alt+S", {ch('s')}, {0, 31}, std::nullopt},
        {"Alt+Shift+S", {ch('S')}, {0, 31}, std::nullopt},
        {"Alt+[", {ch('[')}, {0, 26}, std::nullopt},
        {"Alt+O", {ch('O')}, {0, 24}, std::nullopt},
        {"unknown CSI dropped", {ch('['), ch('1'), ch(';'), ch('5'), ch('z'), ch('x')}, {}, std::nullopt, 1},
        {"CSI with a private marker", {ch('['), ch('?'), ch('1'), ch('u')}, {}, std::nullopt},
        {"unknown SS3 dropped", {ch('O'), ch('Q'), ch('x')}, {}, std::nullopt, 1},
        {"CSI cut short", {ch('['), ch('1')}, {}, std::nullopt},
        {"CSI ended by a key", {ch('['), ch('1'), key(KEY_DOWN)}, {}, key(KEY_DOWN)},
        {"CSI ended by a control character", {ch('['), ch('1'), ch(13)}, {}, ch(13)},
        {"Esc Esc", {ch(27)}, {27}, ch(27)},
        {"Esc then a key", {key(KEY_UP)}, {27}, key(KEY_UP)},
        {"Esc then Ctrl+A", {ch(1)}, {27}, ch(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::deque<TermInput> script(c.after_esc.begin(), c.after_esc.end());
        bool first = true;
        // Hands out the scripted inputs in order, then empty ones, as when nothing more arrives.
        // Only the first wait is checked, which leaves decode_escape free to wait for the later
        // bytes of a sequence.
        const host::ReadTerminal read = [&](int wait_ms) {
            if (first) {
                EXPECT_EQ(wait_ms, 0) << "the byte after Esc must already be there";
            }
            first = false;
            if (script.empty()) return TermInput{};
            const TermInput in = script.front();
            script.pop_front();
            return in;
        };
        std::optional<TermInput> pending;
        EXPECT_EQ(host::decode_escape(read, 30, pending), c.want);
        // This has to stop the test on a mismatch, because the comparison below reads c.pending
        // whenever pending holds a value.
        ASSERT_EQ(pending.has_value(), c.pending.has_value());
        if (pending) {
            EXPECT_EQ(pending->kind, c.pending->kind);
            EXPECT_EQ(pending->value, c.pending->value);
        }
        // Reading one input too many would swallow the next key typed, which the codes alone would
        // not show.
        EXPECT_EQ(script.size(), c.left);
    }
}
