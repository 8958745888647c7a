#include "toolkit/snapshot.h"

#include "platform/pc.h"
#include "platform/screen.h"
#include "toolkit/colours.h"

ScreenSnapshot popup_snapshot;
ScreenSnapshot startup_snapshot;
PC_NOT_CLEARED uint8_t popup_image[snapshot_bytes];
PC_NOT_CLEARED uint8_t startup_image[snapshot_bytes];
uint16_t saved_cursor_shape;

namespace {

constexpr uint8_t int_video = 0x10;
constexpr uint8_t backdrop_character = 176;  // light shade block
constexpr uint16_t hidden_cursor = 0x2000;   // start line with bit 5 set: no cursor

// Chosen afresh on every copy: the display may have been detected since.
uint16_t video_segment() { return pc::text_segment(mono_display != 0); }

void save_into(ScreenSnapshot& slot, uint8_t* image) {
    const TextPosition p = scr_get_text_position();
    slot.cursor_row = p.row;
    slot.cursor_column = p.column;
    pc::copy_from_far(image, video_segment(), 0, snapshot_bytes);
}

void show(const uint8_t* image) { pc::copy_to_far(video_segment(), 0, image, snapshot_bytes); }

void set_cursor_shape(uint16_t shape) {
    RegisterBlock r{};
    r.set_ah(0x01);
    r.cx = shape;
    pc::firmware_interrupt(int_video, r, r);
}

}  // namespace

void save_screen() { save_into(popup_snapshot, popup_image); }

void restore_screen() {
    show(popup_image);
    scr_set_text_position(popup_snapshot.cursor_row, popup_snapshot.cursor_column);
}

void save_startup_screen() { save_into(startup_snapshot, startup_image); }

void restore_startup_screen() {
    show(startup_image);
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(startup_snapshot.cursor_row, startup_snapshot.cursor_column);
}

void fill_screen_with(int16_t text_colour, int16_t back_colour, int16_t character) {
    // ORed, not added, and unchecked: a text colour of 16 or more overlaps
    // the background's low bit.
    const auto attribute =
        static_cast<uint8_t>((static_cast<uint16_t>(static_cast<uint16_t>(back_colour) << 4U) |
                              static_cast<uint16_t>(text_colour)) &
                             0xFFU);
    const auto ch = static_cast<uint8_t>(static_cast<uint16_t>(character) & 0xFFU);
    // Straight onto the screen in one fill, then into the pop-up snapshot,
    // which then holds what restore_screen shows.
    pc::fill_far(video_segment(), 0, static_cast<uint16_t>(ch | (static_cast<unsigned>(attribute) << 8U)),
                 snapshot_bytes / 2);
    pc::copy_from_far(popup_image, video_segment(), 0, snapshot_bytes);
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(popup_snapshot.cursor_row, popup_snapshot.cursor_column);
}

void fill_backdrop(int16_t text_colour, int16_t back_colour) {
    fill_screen_with(text_colour, back_colour, backdrop_character);
}

// Has to run before the first restore_cursor and while the cursor is visible; after hide_cursor it
// would store the hidden shape, and restore_cursor would then keep the cursor hidden.
void read_cursor_shape() {
    RegisterBlock r{};
    r.set_ah(0x03);
    r.set_bh(0);  // display page 0
    pc::firmware_interrupt(int_video, r, r);
    saved_cursor_shape = r.cx;
}

void hide_cursor() { set_cursor_shape(hidden_cursor); }

void restore_cursor() { set_cursor_shape(saved_cursor_shape); }
