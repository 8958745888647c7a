// The pop-up menu: a framed window with a title and a vertical list of
// entries; the user moves a bar with the cursor keys, Home and End, or picks
// an entry at once by typing its first character. Returns the entry's
// number, or 27 for Esc. On a monochrome display every colour but the
// title's is replaced by fixed monochrome colours.
#pragma once

#include <cstdint>

inline constexpr int16_t most_menu_entries = 20;
inline constexpr uint16_t longest_menu_text = 79;
// The window is count + 5 rows high and longest + 8 columns wide, so at row
// 1, column 1 the screen holds 20 entries of up to 72 characters.
inline constexpr uint16_t widest_menu_text = 72;

// items: count + 1 strings, the title first. save_flag 1 keeps the screen
// and puts it back when the menu closes. Refused (-1, nothing touched): a
// count below 1 or above 20, a string longer than 79 characters, or a
// window off the screen (top + count + 4 beyond row 25, left + longest + 7
// beyond column 80, top or left below 1). The colours are the caller's to
// get right: with a background outside 0 to 7 or a border colour below 0
// draw_window draws nothing and the menu goes on in the text window in force.
// An extended key never counts as Enter or Esc, whatever its code.
int16_t popup_menu(const char* const* items, int16_t count, int16_t top, int16_t left, int16_t shadow_type,
                   int16_t border_colour, int32_t menu_back_colour, int16_t title_flag,
                   int16_t item_hot_colour, int16_t item_text_colour, int16_t bar_hot_colour,
                   int16_t bar_text_colour, int32_t bar_back_colour, int16_t title_colour, int16_t explode,
                   int16_t save_flag);

// Draw entry items[entry] at the text cursor: a blank and its first
// character in hot_colour, then the rest padded with blanks to longest
// characters in text_colour, all on back_colour. first holds 4 bytes and
// rest 80; longest counts as at most 79.
void draw_menu_item(const char* const* items, int16_t hot_colour, int32_t back_colour, int16_t text_colour,
                    char* first, char* rest, int16_t entry, uint16_t longest);
void draw_menu_item_selected(const char* const* items, int16_t hot_colour, int32_t back_colour,
                             int16_t text_colour, char* first, char* rest, int16_t entry, uint16_t longest);
