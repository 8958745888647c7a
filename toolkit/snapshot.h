// Screen snapshots, the backdrop fill and the text cursor's shape.
//
// A pop-up box is drawn straight over the screen and taken away by copying
// back the screen saved before it. There is one pop-up slot (not a stack) and
// one start-up slot; each save or restore is a single 4096-byte block copy
// between offset 0 of text video memory and the slot.
#pragma once

#include <cstdint>

inline constexpr uint16_t snapshot_bytes = 4096;

// Text position when taken, relative to the window then; zero before the
// first save.
struct ScreenSnapshot {
    int16_t cursor_row;
    int16_t cursor_column;
};

extern ScreenSnapshot popup_snapshot;    // save_screen / restore_screen, and the fills
extern ScreenSnapshot startup_snapshot;  // save_startup_screen / restore_startup_screen
// The slots' images (character, attribute; 2048 cells from offset 0), apart
// from the positions in storage the DOS start-up code does not clear: a
// restore before the slot's first save or fill shows what memory held.
extern uint8_t popup_image[snapshot_bytes];
extern uint8_t startup_image[snapshot_bytes];
extern uint16_t saved_cursor_shape;  // start line in the high byte, end line in the low

void save_screen();
void restore_screen();
void save_startup_screen();
// Puts the start-up image back, makes the whole screen the text window and
// puts the cursor back.
void restore_startup_screen();

// Fill the pop-up image with character 176 (fill_backdrop) or the given
// character in attribute (back << 4) | text, then show it with restore_screen
// in a whole-screen text window.
void fill_backdrop(int16_t text_colour, int16_t back_colour);
void fill_screen_with(int16_t text_colour, int16_t back_colour, int16_t character);

void read_cursor_shape();  // keeps the firmware's cursor shape in saved_cursor_shape
void hide_cursor();
void restore_cursor();  // gives the cursor the shape in saved_cursor_shape
