#include "toolkit/colours.h"

int16_t display_kind = 0;
int16_t mono_display = 0;
VideoConfig video_config{};

void detect_display() {
    scr_get_video_config(video_config);
    display_kind = 0;
    if (video_config.adapter == adapter_ega) display_kind = 1;
    if (video_config.adapter == adapter_vga) display_kind = 2;
    mono_display = video_config.monitor == monitor_mono ? 1 : 0;
}

int16_t set_colours(int16_t text_colour, int32_t back_colour) {
    // The monochrome mapping comes before the range test: on a monochrome
    // display every colour above 7, however large, is accepted as 15.
    if (mono_display == 1 && text_colour == 1) text_colour = 7;
    if (mono_display == 1 && text_colour > 7) text_colour = 15;
    if (text_colour < 0 || text_colour > 31 || back_colour < 0 || back_colour > 7) return -1;
    scr_set_text_colour(text_colour);
    scr_set_back_colour(back_colour);
    return 0;
}

void set_text_colour(int16_t text_colour) {
    if (mono_display == 1) {
        if (text_colour == 1)
            text_colour = 7;
        else if (text_colour >= 8 && text_colour <= 15)
            text_colour = 15;
        else if (text_colour > 15)
            text_colour = 30;  // blinking 14
    }
    scr_set_text_colour(text_colour);  // no range test: every value is passed on
}
