// Single-line editors: edit a line of text in place at the current text
// position, in insert or overwrite mode, until Tab, Enter, Esc, Up, Down or
// Alt+S, and return that key (9, 13, 27, or 72, 80, 31 for the extended ones).
#pragma once

#include "platform/screen.h"

#include <cstdint>

inline constexpr uint16_t edit_buffer_size = 82;
inline constexpr int16_t longest_edit = 80;  // the most edit_buffer holds

// The shared line: text, terminator, and one more byte that Delete reads.
extern char edit_buffer[edit_buffer_size];
extern int16_t overwrite_mode;    // 0 insert, 1 overwrite; Insert toggles it
extern TextPosition edit_origin;  // where the edited text starts
extern TextPosition edit_cursor;  // where a redisplay leaves the cursor

// Edits edit_buffer, starting with its text shown and the cursor after it.
// A maximum above 80 is taken as 80 and one below 0 as 0; a text longer
// than the maximum is cut to it first.
int16_t edit_line(int16_t max_length, int16_t upper_case);
// Empties edit_buffer, then edit_line.
int16_t edit_blank_line(int16_t max_length, int16_t upper_case);
// Edits the caller's buffer (at least max_length + 2 bytes), starting with
// nothing shown and the cursor on the first character. A negative maximum
// is taken as 0; the editor reaches no byte past position max_length + 1,
// and a text that runs past the maximum is cut to it first.
int16_t edit_field(char* buffer, int16_t max_length, int16_t upper_case);
