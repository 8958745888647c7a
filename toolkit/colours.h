// Colours and display kind: every text colour of the toolkit goes through
// set_colours or set_text_colour, which map colours for a monochrome display.
#pragma once

#include "platform/screen.h"

#include <cstdint>

extern int16_t display_kind;  // 0 other adapter, 1 EGA (adapter code 4), 2 VGA (code 8)
extern int16_t mono_display;  // 1 on a monochrome monitor (monitor code 1)
extern VideoConfig video_config;

void detect_display();
int16_t set_colours(int16_t text_colour, int32_t back_colour);
void set_text_colour(int16_t text_colour);
