#include "toolkit/line_editor.h"

#include "platform/helpers.h"
#include "services/keyboard.h"
#include "toolkit/snapshot.h"

char edit_buffer[edit_buffer_size];
int16_t overwrite_mode;
TextPosition edit_origin;
TextPosition edit_cursor;

namespace {

void beep() { console_put(7); }

// Moves the cursor one column from where it stands; the row stays.
void move_cursor(int16_t columns) {
    const TextPosition p = scr_get_text_position();
    scr_set_text_position(p.row, static_cast<int16_t>(p.column + columns));
}

// Rewrites the whole text from edit_origin with the cursor hidden, then puts
// the cursor shift columns from where it stood. A text that has just got
// shorter also wipes the cell it has left.
void redisplay(const char* buffer, int16_t shift, bool wipe) {
    const TextPosition p = scr_get_text_position();
    edit_cursor = {p.row, static_cast<int16_t>(p.column + shift)};
    scr_set_text_position(edit_origin.row, edit_origin.column);
    hide_cursor();
    scr_out_text(buffer);
    if (wipe) scr_out_text(" ");
    restore_cursor();
    scr_set_text_position(edit_cursor.row, edit_cursor.column);
}

int16_t limited(int16_t max_length, int16_t highest) {
    if (max_length < 0) return 0;
    return max_length > highest ? highest : max_length;
}

// Makes the buffer keep to what the key loop relies on: a text of at most
// max characters and zero bytes at positions max and max + 1, so that no
// edit and no redisplay reaches past position max + 1. Within the callers'
// limits this changes nothing. Returns the text's length.
int16_t keep_in_bounds(char* buffer, int16_t max) {
    int16_t len = 0;
    while (len < max && buffer[len] != '\0') ++len;
    for (int16_t i = len; i <= max + 1; ++i) {
        if (buffer[i] != '\0') buffer[i] = '\0';
    }
    return len;
}

// The key loop shared by every editor; index is where the next character goes.
int16_t edit(char* buffer, int16_t max, int16_t upper_case, int16_t index) {
    for (;;) {
        int16_t key = read_key();
        if (key == key_tab || key == key_enter || key == key_esc) return key;
        if (key == key_backspace) {
            if (index == 0) {
                beep();
            } else if (overwrite_mode == 0) {
                for (int16_t i = index; i <= max; ++i) buffer[i - 1] = buffer[i];
                redisplay(buffer, -1, true);
                --index;
            } else {
                buffer[index - 1] = ' ';
                redisplay(buffer, -1, false);
                --index;
            }
            continue;
        }
        if (key != 0) {
            if (index >= max) {
                beep();
            } else if (overwrite_mode == 0) {
                for (int16_t i = static_cast<int16_t>(max - 2); i >= index; --i) buffer[i + 1] = buffer[i];
                const auto ch = static_cast<uint8_t>(key);
                buffer[index] = static_cast<char>(upper_case == 1 ? to_upper(ch) : ch);
                redisplay(buffer, 1, false);
                ++index;
            } else {
                buffer[index] = static_cast<char>(key);
                redisplay(buffer, 1, false);
                ++index;
            }
            continue;
        }
        key = read_key();
        switch (key) {
            case key_left:
                if (index == 0) {
                    beep();
                } else {
                    move_cursor(-1);
                    --index;
                }
                break;
            case key_right:
                if (index >= max) {
                    beep();
                } else {
                    move_cursor(1);
                    ++index;
                    if (buffer[index - 1] == '\0') buffer[index - 1] = ' ';
                }
                break;
            case key_insert: overwrite_mode = overwrite_mode == 0 ? 1 : 0; break;
            case key_delete:
                for (int16_t i = static_cast<int16_t>(index + 1); i <= max + 1; ++i)
                    buffer[i - 1] = buffer[i];
                redisplay(buffer, 0, true);
                break;
            case key_alt_s:
            case key_up:
            case key_down: return key;
            default: break;  // other extended keys are dropped without a sound
        }
    }
}

}  // namespace

int16_t edit_line(int16_t max_length, int16_t upper_case) {
    const int16_t max = limited(max_length, longest_edit);
    const int16_t len = keep_in_bounds(edit_buffer, max);
    edit_origin = scr_get_text_position();
    restore_cursor();
    scr_out_text(edit_buffer);
    return edit(edit_buffer, max, upper_case, len);
}

int16_t edit_blank_line(int16_t max_length, int16_t upper_case) {
    for (char& c : edit_buffer) {
        if (c == '\0') break;
        c = '\0';
    }
    return edit_line(max_length, upper_case);
}

int16_t edit_field(char* buffer, int16_t max_length, int16_t upper_case) {
    if (buffer == nullptr) return key_esc;
    const int16_t max = limited(max_length, 0x7FFD);
    keep_in_bounds(buffer, max);
    edit_origin = scr_get_text_position();
    return edit(buffer, max, upper_case, 0);
}
