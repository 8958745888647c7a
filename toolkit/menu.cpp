/*
 * Runs a pop-up menu from checking the arguments to returning the choice. popup_menu measures the
 * strings, refuses what does not fit, draws the window with its title and entries, then reads keys
 * until an entry is picked or Esc is pressed. Plain entries and the one under the bar are both
 * painted by draw_entry, so moving the bar means painting two entries again in different colours.
 * Text positions count from the menu window's corner, so each draw is preceded by a move to the
 * entry's own row.
 */
#include "toolkit/menu.h"

#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

namespace {

constexpr uint16_t first_buffer_size = 4;
constexpr uint16_t rest_buffer_size = 80;
constexpr int32_t screen_rows = 25;
constexpr int32_t screen_columns = 80;

// A null entry or title is treated as an empty string, so the code after this needs no null checks
// of its own.
const char* text_of(const char* s) { return s == nullptr ? "" : s; }

// Length of s, counting no further than limit + 1 characters.
uint16_t bounded_length(const char* s, uint16_t limit) {
    uint16_t n = 0;
    while (n <= limit && s[n] != '\0') ++n;
    return n;
}

// The entry "Open" with longest 6 comes out as a blank, "O", then "pen" and three blanks: eight
// columns. The fixed width lets a later draw in other colours cover exactly the same cells.
void draw_entry(const char* const* items, int16_t hot_colour, int32_t back_colour, int16_t text_colour,
                char* first, char* rest, int16_t entry, uint16_t longest) {
    // At 79 the terminator lands in rest[79], the last byte of the buffer; a larger value would
    // write past it.
    if (longest > longest_menu_text) longest = longest_menu_text;
    const char* text = text_of(items[entry]);
    set_colours(hot_colour, back_colour);
    first[0] = text[0];
    first[1] = '\0';
    scr_out_text(" ");
    uint16_t n = 0;
    // For an empty entry text[1] would lie beyond the terminator, so the copy is skipped and rest
    // becomes blanks only.
    if (text[0] != '\0') {
        for (; n < longest && text[n + 1] != '\0'; ++n) rest[n] = text[n + 1];
    }
    for (; n < longest; ++n) rest[n] = ' ';
    rest[n] = '\0';
    set_colours(hot_colour, back_colour);
    scr_out_text(first);
    set_colours(text_colour, back_colour);
    scr_out_text(rest);
}

}  // namespace

// Does the same as draw_menu_item_selected: only the colours passed in make an entry look plain or
// chosen.
void draw_menu_item(const char* const* items, int16_t hot_colour, int32_t back_colour, int16_t text_colour,
                    char* first, char* rest, int16_t entry, uint16_t longest) {
    draw_entry(items, hot_colour, back_colour, text_colour, first, rest, entry, longest);
}

void draw_menu_item_selected(const char* const* items, int16_t hot_colour, int32_t back_colour,
                             int16_t text_colour, char* first, char* rest, int16_t entry, uint16_t longest) {
    draw_entry(items, hot_colour, back_colour, text_colour, first, rest, entry, longest);
}

int16_t popup_menu(const char* const* items, int16_t count, int16_t top, int16_t left, int16_t shadow_type,
                   int16_t border_colour, int32_t menu_back_colour, int16_t title_flag,
                   int16_t item_hot_colour, int16_t item_text_colour, int16_t bar_hot_colour,
                   int16_t bar_text_colour, int32_t bar_back_colour, int16_t title_colour, int16_t explode,
                   int16_t save_flag) {
    // The parameters themselves are overwritten, so every later draw, including those in move_bar,
    // picks up the replacements. The bar shows as black on light grey.
    if (mono_display == 1) {
        shadow_type = 0;
        border_colour = 15;
        menu_back_colour = 0;
        item_hot_colour = 15;
        item_text_colour = 7;
        bar_hot_colour = 0;
        bar_text_colour = 0;
        bar_back_colour = 7;
    }
    // The buffers and the hot-key table have room for 20 entries of up to
    // 79 characters: anything beyond is refused before anything is drawn
    // (on the screen only 72 fit, see below).
    if (items == nullptr || count < 1 || count > most_menu_entries) return -1;
    uint16_t longest = 0;
    // Starts at 0 to take in the title, which can therefore also set the window's width and is
    // never longer than longest.
    for (int16_t i = 0; i <= count; ++i) {
        const uint16_t n = bounded_length(text_of(items[i]), longest_menu_text);
        if (n > longest_menu_text) return -1;
        if (n > longest) longest = n;
    }
    // A window off the screen is refused before anything is touched: the
    // frame would not be drawn, and the title and entries would land in
    // whatever text window is in force.
    const int32_t bottom = int32_t{top} + count + 4;
    // With top 5, left 10, three entries and longest 12, the window ends at row 12 and column 29.
    const int32_t right = int32_t{left} + longest + 7;
    if (top < 1 || left < 1 || bottom > screen_rows || right > screen_columns) return -1;

    int8_t hot_keys[most_menu_entries];
    char first[first_buffer_size] = {};
    char rest[rest_buffer_size] = {};
    int16_t selected = 1;
    int16_t key = -1;
    bool extended = false;

    // Comes after the checks, so a refused call leaves the pop-up snapshot alone, and before
    // draw_window, so the menu itself is not in the picture.
    if (save_flag == 1) save_screen();
    hide_cursor();
    // The far edges in 32 bits: top and left are the caller's, and near 32767
    // the sums would overflow a 16-bit int. Out of the screen, draw_window
    // refuses them.
    draw_window(menu_back_colour, shadow_type, border_colour, top, left,
                static_cast<int16_t>(int32_t{top} + count + 4),
                static_cast<int16_t>(int32_t{left} + longest + 7), explode);
    set_colours(title_colour, menu_back_colour);
    const char* title = text_of(items[0]);
    const uint16_t title_length = bounded_length(title, longest_menu_text);
    // Half of what the title leaves free gives its column: with longest 10 and a title of 4, (18 -
    // 4) / 2 is column 7, or (23 - 4) / 2 is column 9 when title_flag is set. The subtraction
    // cannot wrap, as room exceeds the title's length.
    const uint16_t room =
        title_flag == 0 ? static_cast<uint16_t>(longest + 8) : static_cast<uint16_t>(longest + 13);
    scr_set_text_position(1, static_cast<int16_t>(static_cast<uint16_t>(room - title_length) / 2U));
    scr_out_text(title);

    // Slot i belongs to entry i + 1, because items[0] is the title. An empty entry stores 0, which
    // no typed key can match, since a zero byte takes the extended path below.
    for (int16_t i = 0; i < count; ++i) hot_keys[i] = static_cast<int8_t>(text_of(items[i + 1])[0]);
    for (int16_t i = 1; i <= count; ++i) {
        scr_set_text_position(static_cast<int16_t>(i + 2), 3);
        draw_menu_item(items, item_hot_colour, menu_back_colour, item_text_colour, first, rest, i, longest);
    }
    scr_set_text_position(3, 3);
    draw_menu_item_selected(items, bar_hot_colour, bar_back_colour, bar_text_colour, first, rest, 1, longest);

    // The old entry is painted plain before the new one gets the bar. With a single entry both are
    // the same row, and the reverse order would wipe the bar out.
    auto move_bar = [&](int16_t to) {
        scr_set_text_position(static_cast<int16_t>(selected + 2), 3);
        draw_menu_item(items, item_hot_colour, menu_back_colour, item_text_colour, first, rest, selected,
                       longest);
        scr_set_text_position(static_cast<int16_t>(to + 2), 3);
        draw_menu_item_selected(items, bar_hot_colour, bar_back_colour, bar_text_colour, first, rest, to,
                                longest);
        selected = to;
    };

    int16_t result = 0;
    for (;;) {
        // Tests the key read on the previous pass; the starting value -1 lets the first pass
        // through. Enter and Esc get here only after failing to match a hot key.
        if (!extended && key == key_enter) {
            result = selected;
            break;
        }
        if (!extended && key == key_esc) {
            result = key_esc;
            break;
        }
        key = static_cast<int16_t>(read_key() & 0xFF);
        extended = false;
        if (key != 0) {
            // A typed "q" (113) becomes "Q" (81); Enter and Esc lie below the range and stay as
            // they are.
            if (key >= 'a' && key <= 'z') key = static_cast<int16_t>(key - 32);
            int16_t match = -1;
            // The search stops at the first match, so of two entries with the same first character
            // the upper one is picked.
            for (int16_t i = 0; i < count && match < 0; ++i) {
                if (static_cast<int16_t>(hot_keys[i]) == key) match = i;
            }
            if (match >= 0) {
                result = static_cast<int16_t>(match + 1);
                break;
            }
            continue;
        }
        key = static_cast<int16_t>(read_key() & 0xFF);
        extended = true;
        switch (key) {
            // Up from the first entry wraps to the last, and Down from the last wraps to the
            // first.
            case key_up: move_bar(selected > 1 ? static_cast<int16_t>(selected - 1) : count); break;
            case key_down:
                move_bar(selected < count ? static_cast<int16_t>(selected + 1) : int16_t{1});
                break;
            case key_home: move_bar(1); break;
            case key_end: move_bar(count); break;
            default: break;
        }
    }
    // Every way out of the loop passes here, so the cursor gets its shape back. With save_flag
    // other than 1 the menu stays on the screen.
    restore_cursor();
    if (save_flag == 1) restore_screen();
    return result;
}
