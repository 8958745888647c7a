// Message boxes: one-line messages in framed, shadowed boxes centred on the
// 80-column screen, every one of them three rows high and opened with the
// explode effect over a snapshot of the screen.
//
// Each returns the left column of its box (2 or more), or -1 for a message
// longer than 58 characters.
#pragma once

#include <cstdint>

// The colours in force just before the last box drew; boxes that restore
// colours take them from here.
extern int16_t saved_text_colour;
extern int32_t saved_back_colour;

inline constexpr uint16_t longest_message = 58;

// Beeps, shows "message: - Hit Esc" on red, waits for Esc (either byte of an
// extended key counts), then puts screen, colours and cursor back.
int16_t error_box(const char* message);
// Shows a notice and takes it away at once.
int16_t flash_notice(const char* message);
// Show a notice and leave it on the screen, cursor hidden; only the colours
// are put back. show_notice_top stands on rows 2 to 4.
int16_t show_notice(const char* message);
int16_t show_notice_top(const char* message);
// Shows "Please wait - message" and leaves it on the screen in its colours.
int16_t please_wait_box(const char* message);
// error_box for "Cannot open file: name" and "Error when reading file: name".
int16_t open_error_box(const char* file_name);
int16_t read_error_box(const char* file_name);
