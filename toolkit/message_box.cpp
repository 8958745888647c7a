#include "toolkit/message_box.h"

#include "platform/helpers.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

int16_t saved_text_colour;
int32_t saved_back_colour;

namespace {

constexpr int16_t shadow_right = 2;
constexpr int16_t explode = 1;

using colour::light_blue;
using colour::light_green;
using colour::magenta;
using colour::red;
using colour::white;
using colour::yellow;
constexpr int16_t blinking_yellow = colour::yellow + colour::blink;
constexpr int16_t blinking_white = colour::white + colour::blink;

// Measures only as far as it matters, so a message is never read further
// than one character past the limit.
bool too_long(const char* message) {
    if (message == nullptr) return false;
    uint16_t n = 0;
    while (message[n] != '\0') {
        if (++n > longest_message) return true;
    }
    return false;
}

int16_t length_of(const char* message) { return static_cast<int16_t>(text_length(message)); }

void save_colours() {
    saved_text_colour = scr_get_text_colour();
    saved_back_colour = scr_get_back_colour();
}

void restore_colours() { set_colours(saved_text_colour, saved_back_colour); }

// Opens the three-row box on rows top to top + 2 with its text row ready
// at the interior's second column.
void open_box(int32_t back_colour, int16_t border_colour, int16_t top, int16_t left, int16_t right) {
    save_colours();
    draw_window(back_colour, shadow_right, border_colour, top, left, static_cast<int16_t>(top + 2), right,
                explode);
    scr_set_text_position(1, 2);
}

void write_in(int16_t colour, const char* text) {
    set_text_colour(colour);
    scr_out_text(text);
}

// The notice boxes: snapshot, box, message; returns the left column.
int16_t notice(const char* message, int16_t border_colour, int16_t top) {
    save_screen();
    hide_cursor();
    const int16_t len = length_of(message);
    const auto x = static_cast<int16_t>((76 - len) / 2);
    open_box(magenta, border_colour, top, x, static_cast<int16_t>(x + len + 4));
    write_in(white, message);
    return x;
}

// Composes prefix and name in the call's own 82-byte buffer. A name that
// does not fit is cut at the buffer's end; the 81 characters kept are over
// error_box's limit, so such a name is refused like any long message.
int16_t file_error(const char* prefix, const char* file_name) {
    char message[82];
    uint16_t n = 0;
    for (const char* p = prefix; *p != '\0' && n < sizeof message - 1; ++p) message[n++] = *p;
    // A missing name is shown as an empty one, as error_box shows a missing message.
    for (const char* p = file_name; p != nullptr && *p != '\0' && n < sizeof message - 1; ++p)
        message[n++] = *p;
    message[n] = '\0';
    return error_box(message);
}

}  // namespace

int16_t error_box(const char* message) {
    save_screen();
    if (too_long(message)) return -1;
    console_put(7);
    hide_cursor();
    const int16_t len = length_of(message);
    const auto x = static_cast<int16_t>((67 - len) / 2);
    open_box(red, light_green, 11, x, static_cast<int16_t>(x + len + 14));
    write_in(white, message);
    scr_out_text(": - ");
    write_in(blinking_yellow, "Hit Esc");
    while (read_key() != key_esc) {
    }
    restore_screen();
    restore_colours();
    restore_cursor();
    return x;
}

int16_t flash_notice(const char* message) {
    if (too_long(message)) return -1;
    const int16_t x = notice(message, light_blue, 11);
    restore_screen();
    restore_colours();
    restore_cursor();
    return x;
}

int16_t show_notice(const char* message) {
    if (too_long(message)) return -1;
    const int16_t x = notice(message, light_blue, 11);
    restore_colours();
    return x;
}

int16_t show_notice_top(const char* message) {
    if (too_long(message)) return -1;
    const int16_t x = notice(message, yellow, 2);
    restore_colours();
    return x;
}

int16_t please_wait_box(const char* message) {
    if (too_long(message)) return -1;
    save_screen();
    hide_cursor();
    const int16_t len = length_of(message);
    const auto x = static_cast<int16_t>((62 - len) / 2);
    open_box(magenta, light_blue, 11, x, static_cast<int16_t>(x + len + 18));
    write_in(white, "Please wait ");
    write_in(blinking_white, "- ");
    write_in(white, message);
    return x;
}

int16_t open_error_box(const char* file_name) { return file_error("Cannot open file: ", file_name); }

int16_t read_error_box(const char* file_name) { return file_error("Error when reading file: ", file_name); }
