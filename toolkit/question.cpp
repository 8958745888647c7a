/*
 * Asks the user something in a three-row box and takes the box away again. The three prompt
 * functions differ only in row, border colour and starting text, and share prompt, which hands the
 * typing to the line editor; ask_yes_no reads one key itself. Both paths save the screen, open the
 * box, read, then restore screen and colours, the colours through the variables shared with the
 * message boxes.
 */
#include "toolkit/question.h"

#include "platform/helpers.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

namespace {

constexpr int32_t light_grey = colour::light_grey;
using colour::black;
using colour::red;
using colour::yellow;
constexpr int16_t blinking_yellow = colour::yellow + colour::blink;
constexpr int16_t shadow_right = 2;
constexpr int16_t explode = 1;
constexpr int16_t middle_top = 11;

// Measures only as far as the limit, plus one.
int32_t bounded_length(const char* text) {
    // Text over the limit gives 69, which is enough for the callers to refuse it.
    int32_t n = 0;
    if (text == nullptr) return 0;
    while (n <= longest_question && text[n] != '\0') ++n;
    return n;
}

// The box's left column, centred. The longest accepted text would start it
// on column 0; it is then drawn from column 1, where it still fits.
int16_t left_column(int32_t len) {
    const auto x = static_cast<int16_t>((69 - len) / 2);
    return x < 1 ? 1 : x;
}

void open_box(int16_t border_colour, int16_t top, int16_t left, int32_t len, const char* text,
              const char* tail) {
    // The colours must be read before the box is drawn, because set_text_colour changes them and
    // the callers restore from these two variables.
    saved_text_colour = scr_get_text_colour();
    saved_back_colour = scr_get_back_colour();
    draw_window(light_grey, shadow_right, border_colour, top, left, static_cast<int16_t>(top + 2),
                static_cast<int16_t>(left + len + 11), explode);
    scr_set_text_position(1, 2);
    set_text_colour(black);
    scr_out_text(text);
    scr_out_text(tail);
}

enum class Start : uint8_t { blank, keep };

int16_t prompt(int16_t top, int16_t border_colour, const char* text, int16_t width, Start start) {
    save_screen();
    const int32_t len = bounded_length(text);
    // The width is tested on its own because a negative one could hide an overlong prompt: 69 - 5
    // would pass as 64.
    if (width < 0 || len + width > longest_question) return -1;
    if (top < 1 || top > 23) return -1;
    // The field counts as part of the text: a prompt of 4 and a width of 20 give 24, so the box
    // runs from column 22 to 57.
    open_box(border_colour, top, left_column(len + width), len + width, text, " - ");
    const int16_t key = start == Start::keep ? edit_line(width, 0) : edit_blank_line(width, 0);
    restore_screen();
    set_colours(saved_text_colour, saved_back_colour);
    return key;
}

}  // namespace

int16_t ask_yes_no(const char* question) {
    save_screen();
    const int32_t len = bounded_length(question);
    if (len > longest_question) return -1;
    hide_cursor();
    open_box(red, middle_top, left_column(len), len, question, "?  ");
    set_text_colour(blinking_yellow);
    scr_out_text("Y/N");
    // Nothing here insists on Y or N, so the caller must decide what another key means.
    const auto answer = static_cast<int16_t>(to_upper(static_cast<uint8_t>(read_key())));
    restore_screen();
    set_colours(saved_text_colour, saved_back_colour);
    restore_cursor();
    return answer;
}

int16_t prompt_input(const char* text, int16_t width) {
    return prompt(middle_top, red, text, width, Start::blank);
}

int16_t prompt_input_keep(const char* text, int16_t width) {
    return prompt(middle_top, red, text, width, Start::keep);
}

int16_t prompt_input_at(int16_t top, const char* text, int16_t width) {
    return prompt(top, yellow, text, width, Start::blank);
}
