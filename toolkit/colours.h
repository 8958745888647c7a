// Colours and display kind: every text colour of the toolkit goes through
// set_colours or set_text_colour, which map colours for a monochrome display.
#pragma once

#include "platform/screen.h"

#include <cstdint>

// The colour numbers: text colours 0 to 15, plus blink for 16 to 31;
// background colours 0 to 7.
namespace colour {
inline constexpr int16_t black = 0;
inline constexpr int16_t blue = 1;
inline constexpr int16_t green = 2;
inline constexpr int16_t cyan = 3;
inline constexpr int16_t red = 4;
inline constexpr int16_t magenta = 5;
inline constexpr int16_t brown = 6;
inline constexpr int16_t light_grey = 7;
inline constexpr int16_t dark_grey = 8;
inline constexpr int16_t light_blue = 9;
inline constexpr int16_t light_green = 10;
inline constexpr int16_t light_cyan = 11;
inline constexpr int16_t light_red = 12;
inline constexpr int16_t light_magenta = 13;
inline constexpr int16_t yellow = 14;
inline constexpr int16_t white = 15;
inline constexpr int16_t blink = 16;  // added to a text colour
}  // namespace colour

extern int16_t display_kind;  // 0 other adapter, 1 EGA (adapter code 4), 2 VGA (code 8)
extern int16_t mono_display;  // 1 on a monochrome monitor (monitor code 1)
extern VideoConfig video_config;

void detect_display();
int16_t set_colours(int16_t text_colour, int32_t back_colour);
void set_text_colour(int16_t text_colour);
