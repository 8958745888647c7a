// Question boxes on light grey: a yes/no question answered with one key, and
// a prompt followed by a line typed with the line editor (left in
// edit_buffer). Like the message boxes they open over a snapshot of the
// screen and put screen and colours back before they return.
#pragma once

#include <cstdint>

inline constexpr int16_t longest_question = 68;  // question, or prompt plus field width

// Shows "question?  Y/N" and returns the next key byte upper-cased; -1 for a
// question over 68 characters.
int16_t ask_yes_no(const char* question);
// Show "prompt - " and a field of width characters, and return the key that
// ended editing: prompt_input and prompt_input_at start with an empty field,
// prompt_input_keep with the text left from the last input. -1 when the
// prompt length plus the width is over 68 or the width is negative, and for
// prompt_input_at when the box would not lie on the screen (top row outside
// 1 to 23).
int16_t prompt_input(const char* prompt, int16_t width);
int16_t prompt_input_keep(const char* prompt, int16_t width);
int16_t prompt_input_at(int16_t top, const char* prompt, int16_t width);
