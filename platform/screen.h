// Text screen services: an 80 x 25 text screen with a text window,
// window-relative cursor positions, output with wrapping and scrolling,
// colours, clearing, palette remapping and the video configuration.
//
// Written once over the PC layer: output goes straight into text video memory
// and the cursor, mode and palette through the video firmware (INT 10h).
// Rows and columns are 1-based. At start the text window is the whole screen,
// wrapping is on and the cursor is where the firmware left it.
#pragma once

#include <cstdint>

// The display configuration: eleven 16-bit fields.
struct VideoConfig {
    int16_t pixel_width;
    int16_t pixel_height;
    int16_t text_columns;
    int16_t text_rows;
    int16_t colour_count;
    int16_t bits_per_pixel;
    int16_t video_pages;
    int16_t mode_number;
    int16_t adapter;     // adapter_* below
    int16_t monitor;     // monitor_* below
    int16_t memory_kib;  // video memory size
};

inline constexpr int16_t adapter_mda = 1;
inline constexpr int16_t adapter_cga = 2;
inline constexpr int16_t adapter_ega = 4;
inline constexpr int16_t adapter_vga = 8;
inline constexpr int16_t monitor_mono = 1;
inline constexpr int16_t monitor_colour = 2;
inline constexpr int16_t monitor_enhanced = 4;
inline constexpr int16_t monitor_analog = 8;

struct TextPosition {
    int16_t row;
    int16_t column;
};

void scr_get_video_config(VideoConfig& config);
// Window in screen coordinates; reversed bounds are put in order, values are
// clamped to the screen; the cursor goes to (1, 1) of the window set.
void scr_set_text_window(int16_t top, int16_t left, int16_t bottom, int16_t right);
// Cursor relative to the window, clamped to its edges (no scrolling).
void scr_set_text_position(int16_t row, int16_t column);
TextPosition scr_get_text_position();
// Writes at the cursor in the current colours and moves the cursor past it.
void scr_out_text(const char* text);
// The calls above move the services' cursor; the hardware cursor follows
// only here, in one firmware call, when it lags behind. The program's end,
// its waits for a key and its output through DOS (which the console writes
// at the hardware cursor) call it first, so that the firmware has the cursor
// where the services do whenever anyone can see it.
void scr_place_cursor();
void scr_set_wrap(int16_t on);
void scr_set_text_colour(int16_t colour);
int16_t scr_get_text_colour();
void scr_set_back_colour(int32_t colour);
int32_t scr_get_back_colour();
// Mode 2: fill the window with blanks in the current colours, cursor (1, 1).
void scr_clear(int16_t mode);
// Palette index shows colour 0x00BBGGRR (6-bit components). EGA and VGA only.
void scr_remap_palette(int16_t index, int32_t colour);
// -1: back to the video mode in force at start.
void scr_set_video_mode(int16_t mode);

// The segment of text video memory in the current video mode: B000h in the
// monochrome mode 7, else B800h.
uint16_t scr_video_segment();

// Forgets what the services know of the screen and reads it afresh from the
// firmware, as at program start. For tests that start another emulated PC.
void scr_restart();
