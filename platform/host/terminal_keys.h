// Terminal keys as DOS console codes: an ordinary key is its character code,
// a key without one (cursor and function keys, Alt combinations) 0 and then
// its code, as DOS delivers them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace host {

// The DOS codes of a curses key code (KEY_UP, KEY_F(1) ...). name is what
// keyname() calls the key: the terminal's extended keys (kLFT5 for Ctrl+Left
// and the like) are known by name only. Empty for a key DOS has no code for.
std::vector<uint8_t> dos_codes_for_key(int key, const char* name);

// The code page 437 byte of a typed character: ASCII as itself (Delete 127
// as Backspace 8), others by their glyph; nullopt for a character code page
// 437 cannot show.
std::optional<uint8_t> dos_code_for_char(char32_t ch);

// The code DOS gives Alt+ch (after a 0): the scan code of the key, e.g. 31
// for Alt+S; nullopt for characters without an Alt code.
std::optional<uint8_t> alt_code(char32_t ch);

// One read from the terminal.
struct TermInput {
    enum Kind : uint8_t { none, character, key };
    Kind kind = none;
    int value = 0;  // the character, or the curses key code
};
// Reads the terminal, waiting at most wait_ms milliseconds (0: only what is
// there already).
using ReadTerminal = std::function<TermInput(int wait_ms)>;

// Turns an input that starts with Esc into DOS codes. Esc followed at once by
// a character with an Alt code is Alt+that key; an Esc alone is 27. Escape
// sequences the terminal description did not decode (ESC [ ... final, ESC O x)
// are read to their end and dropped, giving no codes. Esc followed by
// anything else gives 27, and that input is left in pending to be decoded as
// a key of its own.
std::vector<uint8_t> decode_escape(const ReadTerminal& read, int escape_ms,
                                   std::optional<TermInput>& pending);

}  // namespace host
