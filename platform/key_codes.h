// The DOS console codes of the keys: what read_key and poll_key deliver, what
// the emulated PC's key sources produce, and what key scripts name.
#pragma once

#include <cstdint>

inline constexpr int16_t key_backspace = 8;
inline constexpr int16_t key_tab = 9;
inline constexpr int16_t key_enter = 13;
inline constexpr int16_t key_esc = 27;
// A key without a character code comes as key_extended, then its own code:
inline constexpr int16_t key_extended = 0;
inline constexpr int16_t key_shift_tab = 15;
inline constexpr int16_t key_alt_s = 31;
inline constexpr int16_t key_f1 = 59;  // F1 to F10: 59 to 68
inline constexpr int16_t key_home = 71;
inline constexpr int16_t key_up = 72;
inline constexpr int16_t key_page_up = 73;
inline constexpr int16_t key_left = 75;
inline constexpr int16_t key_centre = 76;  // keypad 5
inline constexpr int16_t key_right = 77;
inline constexpr int16_t key_end = 79;
inline constexpr int16_t key_down = 80;
inline constexpr int16_t key_page_down = 81;
inline constexpr int16_t key_insert = 82;
inline constexpr int16_t key_delete = 83;
inline constexpr int16_t key_f11 = 133;
inline constexpr int16_t key_f12 = 134;
// Alt with a letter: the letter key's scan code, for A to Z.
inline constexpr uint8_t key_alt_letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
static_assert(key_alt_letters['S' - 'A'] == key_alt_s, "Alt+S is Alt with the letter S");
