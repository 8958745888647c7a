// The window frame: a box with optional explode effect, shadow and frame;
// leaves the text window inside the frame.
#pragma once

#include <cstdint>

int16_t draw_window(int32_t back_colour, int16_t shadow_type, int16_t border_colour, int16_t top,
                    int16_t left, int16_t bottom, int16_t right, int16_t explode);
