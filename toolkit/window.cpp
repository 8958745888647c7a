#include "toolkit/window.h"

#include "platform/pc.h"
#include "platform/screen.h"
#include "toolkit/colours.h"

namespace {

constexpr int16_t screen_rows = 25;
constexpr int16_t screen_columns = 80;
// Shadow cells go only into the visible page: past it (a box on row 25) they
// are dropped, so that nothing lands in memory that an adapter may mirror
// onto the page (the 4 KiB of a monochrome adapter) or that is not video
// memory at all.
constexpr uint16_t page_bytes = 2 * screen_rows * screen_columns;

constexpr char top_left = static_cast<char>(218);
constexpr char top_right = static_cast<char>(191);
constexpr char bottom_left = static_cast<char>(192);
constexpr char bottom_right = static_cast<char>(217);
constexpr char horizontal = static_cast<char>(196);
constexpr char vertical = static_cast<char>(179);

struct Box {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

bool same(const Box& a, const Box& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void clear_box(const Box& b, int32_t back_colour) {
    scr_set_text_window(b.top, b.left, b.bottom, b.right);
    scr_set_back_colour(back_colour);
    scr_clear(2);
}

// Grows the box out of its centre cell: one column on each side every step,
// one row on each side every third step, each side stopping at the box's
// edge. The full box itself is left to the clear that follows.
void explode(const Box& box, int32_t back_colour) {
    const auto r = static_cast<int16_t>((box.top + box.bottom) / 2);
    const auto c = static_cast<int16_t>((box.left + box.right) / 2);
    Box current{r, c, r, c};
    int16_t steps = 0;
    while (!same(current, box)) {
        ++steps;
        clear_box(current, back_colour);
        if (current.left != box.left) --current.left;
        if (current.right != box.right) ++current.right;
        if (steps == 3) {
            steps = 0;
            if (current.top != box.top) --current.top;
            if (current.bottom != box.bottom) ++current.bottom;
        }
    }
}

// Sets the attribute byte of a cell, by the offset rule: a column off the
// side of the screen lands at the end of the row above or the start of the
// row below.
// draw_window's bounds keep row from 2 to 26 and column from -1 to 82, so
// the offset fits 16 bits; one below the page would wrap round to a large
// offset, which the one comparison drops with those past the page's end.
void shade(uint16_t segment, int16_t row, int16_t column, uint8_t attribute) {
    const auto offset = static_cast<uint16_t>(2 * (screen_columns * (row - 1) + column - 1) + 1);
    if (offset >= page_bytes) return;
    pc::poke_byte(segment, offset, attribute);
}

void shadow(const Box& b, int16_t type) {
    const uint16_t segment = pc::text_segment(mono_display != 0);
    const uint8_t attribute = display_kind != 0 ? 8 : 7;
    // Type 1 falls to the left, type 2 to the right: the box moved one row
    // down and two columns sideways, where it lies outside the box.
    const int16_t side = type == 1 ? static_cast<int16_t>(b.left - 2) : static_cast<int16_t>(b.right + 1);
    for (int16_t row = static_cast<int16_t>(b.top + 1); row <= b.bottom + 1; ++row) {
        shade(segment, row, side, attribute);
        shade(segment, row, static_cast<int16_t>(side + 1), attribute);
    }
    const int16_t first = type == 1 ? static_cast<int16_t>(b.left - 1) : static_cast<int16_t>(b.left + 2);
    const int16_t last = type == 1 ? static_cast<int16_t>(b.right - 2) : b.right;
    for (int16_t column = first; column <= last; ++column)
        shade(segment, static_cast<int16_t>(b.bottom + 1), column, attribute);
}

void out_char(char ch) {
    const char text[2] = {ch, '\0'};
    scr_out_text(text);
}

// A top or bottom line in one write: the corners and the line between.
void frame_line(int16_t row, int16_t width, char first, char last) {
    char line[screen_columns + 1];
    const auto inner = static_cast<uint16_t>(width - 2);
    line[0] = first;
    __builtin_memset(line + 1, horizontal, inner);
    line[inner + 1] = last;
    line[inner + 2] = '\0';
    scr_set_text_position(row, 1);
    scr_out_text(line);
}

void frame(const Box& b, int16_t border_colour) {
    const auto height = static_cast<int16_t>(b.bottom - b.top + 1);
    const auto width = static_cast<int16_t>(b.right - b.left + 1);
    scr_set_wrap(0);
    set_text_colour(border_colour);
    frame_line(1, width, top_left, top_right);
    for (int16_t row = 2; row < height; ++row) {
        scr_set_text_position(row, 1);
        out_char(vertical);
        scr_set_text_position(row, width);
        out_char(vertical);
    }
    // Drawn after the top line, so a one-row box shows the bottom line.
    frame_line(height, width, bottom_left, bottom_right);
    scr_set_text_position(2, 2);
    set_text_colour(1);
    scr_set_wrap(1);

    // The inside of the frame. A box of one or two rows (or two columns) has
    // no inside in that direction: the window then takes the box's own rows
    // (or columns), so that text written into it stays inside the box.
    Box inside{static_cast<int16_t>(b.top + 1), static_cast<int16_t>(b.left + 1),
               static_cast<int16_t>(b.bottom - 1), static_cast<int16_t>(b.right - 1)};
    if (inside.top > inside.bottom) {
        inside.top = b.top;
        inside.bottom = b.bottom;
    }
    if (inside.left > inside.right) {
        inside.left = b.left;
        inside.right = b.right;
    }
    scr_set_text_window(inside.top, inside.left, inside.bottom, inside.right);
}

}  // namespace

int16_t draw_window(int32_t back_colour, int16_t shadow_type, int16_t border_colour, int16_t top,
                    int16_t left, int16_t bottom, int16_t right, int16_t explode_flag) {
    if (back_colour < 0 || back_colour > 7) return -1;
    if (border_colour < 0) return -1;
    if (top < 1 || top > screen_rows) return -1;
    if (left < 1 || left > screen_columns) return -1;
    if (bottom < 1 || bottom > screen_rows) return -1;
    if (right < 1 || right > screen_columns) return -1;
    if (bottom < top) return -1;
    if (right <= left) return -1;

    const Box box{top, left, bottom, right};
    if (explode_flag == 1) explode(box, back_colour);
    if (shadow_type == 1 || shadow_type == 2) shadow(box, shadow_type);
    clear_box(box, back_colour);
    scr_set_text_position(1, 1);
    if (border_colour == 0) return 0;
    frame(box, border_colour);
    return 0;
}
