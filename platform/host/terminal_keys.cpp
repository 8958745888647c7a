/*
 * Translates terminal input, as curses reports it, into the byte sequences DOS programs expect
 * from the keyboard. Curses key codes go through dos_codes_for_key and typed characters through
 * dos_code_for_char, while decode_escape handles what follows an Esc and asks alt_code whether it
 * forms an Alt combination. The functions keep no state between calls. An input that decode_escape
 * reads but does not use goes back through pending, which the caller must decode before reading
 * on, or keys are lost or reordered.
 */
#include "platform/host/terminal_keys.h"

#include "platform/host/cp437.h"
#include "platform/key_codes.h"

#include <curses.h>

#include <array>
#include <cstring>

namespace host {
namespace {

std::vector<uint8_t> extended(int code) { return {0, static_cast<uint8_t>(code)}; }

// The code is the second byte of the pair, so kLFT5 gives 0, 115.
struct NamedKey {
    const char* name;
    uint8_t code;
};

// Modified cursor keys that terminals report as extended names: 5 is Ctrl,
// 3 is Alt.
constexpr std::array<NamedKey, 20> named_keys{
    {{"kLFT5", 115}, {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117}, {"kPRV5", 132},
     {"kNXT5", 118}, {"kUP5", 141},  {"kDN5", 145},  {"kIC5", 146},  {"kDC5", 147},
     {"kUP3", 152},  {"kDN3", 160},  {"kLFT3", 155}, {"kRIT3", 157}, {"kHOM3", 151},
     {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161}, {"kIC3", 162},  {"kDC3", 163}}};

}  // namespace

std::vector<uint8_t> dos_codes_for_key(int key, const char* name) {
    // F1 to F10 have consecutive codes: F3 gives 59 + 2 = 61. F11 and F12 lie outside that run and
    // need their own cases below.
    if (key >= KEY_F(1) && key <= KEY_F(10)) return extended(key_f1 + key - KEY_F(1));
    switch (key) {
        case KEY_UP:
        // Curses reports Shift+Up and Shift+Down as the scroll keys KEY_SR and KEY_SF; shifted
        // cursor keys give the plain key's code.
        case KEY_SR: return extended(key_up);
        case KEY_DOWN:
        case KEY_SF: return extended(key_down);
        case KEY_LEFT:
        case KEY_SLEFT: return extended(key_left);
        case KEY_RIGHT:
        case KEY_SRIGHT: return extended(key_right);
        case KEY_HOME:
        case KEY_SHOME:
        // A1, A3, C1 and C3 are the keypad's corners and B2 its centre.
        case KEY_A1:
        case KEY_FIND: return extended(key_home);
        case KEY_END:
        case KEY_SEND:
        case KEY_C1:
        case KEY_SELECT: return extended(key_end);
        case KEY_PPAGE:
        case KEY_SPREVIOUS:
        case KEY_A3: return extended(key_page_up);
        case KEY_NPAGE:
        case KEY_SNEXT:
        case KEY_C3: return extended(key_page_down);
        case KEY_B2: return extended(key_centre);
        case KEY_IC:
        case KEY_SIC: return extended(key_insert);
        case KEY_DC:
        case KEY_SDC: return extended(key_delete);
        case KEY_F(11): return extended(key_f11);
        case KEY_F(12): return extended(key_f12);
        case KEY_BTAB: return extended(key_shift_tab);
        case KEY_BACKSPACE: return {key_backspace};
        case KEY_ENTER: return {key_enter};
        default: break;
    }
    // Curses numbers extended keys at run time, so they cannot be case labels and are matched by
    // name.
    if (name != nullptr)
        for (const NamedKey& k : named_keys)
            if (std::strcmp(k.name, name) == 0) return extended(k.code);
    return {};
}

std::optional<uint8_t> dos_code_for_char(char32_t ch) {
    // Must precede the ASCII test, which would return 127 unchanged.
    if (ch == 127) return key_backspace;
    if (ch < 0x80) return static_cast<uint8_t>(ch);
    // Starts at 1 because a 0 byte announces an extended code. If two bytes share a glyph, the
    // lower one wins.
    for (int b = 1; b < 256; ++b)
        if (b >= 0x80 || b < 0x20)
            if (cp437_glyph(static_cast<uint8_t>(b)) == ch) return static_cast<uint8_t>(b);
    return std::nullopt;
}

std::optional<uint8_t> alt_code(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return key_alt_letters[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return key_alt_letters[ch - 'A'];
    // '1' to '9' give 120 to 128; '0' sorts before '1' as a character but follows '9' here, hence
    // its own case.
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + ch - '1');
    switch (ch) {
        case '0': return 129;
        case '-': return 130;
        case '=': return 131;
        case '[': return 26;
        case ']': return 27;
        case ';': return 39;
        case '\'': return 40;
        case '`': return 41;
        case '\\': return 43;
        case ',': return 51;
        case '.': return 52;
        case '/': return 53;
        case 8:
        case 127: return 14;  // Alt+Backspace
        case 13: return 28;   // Alt+Enter
        case 9: return 165;   // Alt+Tab
        default: return std::nullopt;
    }
}

// The caller has already consumed the Esc. pending is assigned only when an input is handed back
// and is otherwise left untouched.
std::vector<uint8_t> decode_escape(const ReadTerminal& read, int escape_ms,
                                   std::optional<TermInput>& pending) {
    // What came with the Esc is already there: the terminal sends a sequence
    // in one piece, and curses has waited the escape delay for it.
    const TermInput next = read(0);
    if (next.kind == TermInput::none) return {key_esc};
    if (next.kind == TermInput::character) {
        const auto ch = static_cast<char32_t>(next.value);
        if (ch == '[' || ch == 'O') {
            TermInput more = read(escape_ms);
            // Nothing followed in time, so this was Alt+[ or Alt+O. Both have codes (26 and 24),
            // so the dereference is valid.
            if (more.kind == TermInput::none) return extended(*alt_code(ch));
            if (ch == 'O') return {};  // ESC O and one byte: a keypad or function key curses did not know
            // ESC [ parameters and intermediates (20h-3Fh), then a final byte 40h-7Eh.
            for (int count = 0; count < 64 && more.kind == TermInput::character; ++count) {
                if (more.value >= 0x40 && more.value <= 0x7E) return {};
                // A control byte, such as the Esc of a next sequence, ends the loop and is handed
                // back through pending.
                if (more.value < 0x20 || more.value > 0x3F) break;
                more = read(escape_ms);
            }
            // Not a well-formed sequence: drop what was read, keep what ended it.
            if (more.kind != TermInput::none) pending = more;
            return {};
        }
        // A second Esc is handed back, so it can start a sequence of its own.
        if (ch != static_cast<char32_t>(key_esc)) {
            if (const std::optional<uint8_t> code = alt_code(ch)) return extended(*code);
        }
    }
    pending = next;
    return {key_esc};
}

}  // namespace host
