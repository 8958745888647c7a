// One message box, yes/no or prompted-input box per input, over a screen
// with text, a text window and colours drawn from the input, with a message
// of any length (far beyond 64 KiB included), any field width and top row,
// and a key stream. Whatever the input, nothing outside video memory changes
// and the cursor stays on the screen. A box that returns keeps to its
// contract: -1 exactly for the lengths it refuses, else its left column (or
// the key read); a refused box leaves the screen as it was, and every box
// that takes itself away leaves the screen as it found it.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/question.h"

#include <cstring>
#include <string>

namespace {

// Drives one box call per fuzz input and judges it afterwards from the returned value, the count
// of keys read and a copy of the text page taken before the call. The screen state, box, message,
// sizes and key stream are drawn first, since the keys must be queued before a box waits for one.
// The box then runs, and a second switch applies the rules of its group. Box numbers are compared
// by order as well as by name, so the three error boxes must stay first.
enum Box {
    error,
    open_error,
    read_error,
    flash,
    notice,
    notice_top,
    please_wait,
    yes_no,
    prompt,
    keep,
    prompt_at
};
// Upper bound of the box draw: an enumerator added after prompt_at is not tried until this names
// it.
constexpr int last_box = prompt_at;

// One draw in eight gives a long run of a single character at a listed length; the others give up
// to 90 arbitrary bytes. Exhausted input draws 0 and so takes the long branch, with 40 characters
// of value 1.
std::string message_from(FuzzedDataProvider& in) {
    constexpr size_t long_lengths[] = {40, 41, 58,   59,    63,    64,    68,    69,
                                       81, 82, 4096, 32767, 32768, 65535, 65536, 70000};
    if (in.ConsumeIntegralInRange(0, 7) != 0) return in.ConsumeRandomLengthString(90);
    const size_t length = long_lengths[in.ConsumeIntegralInRange<size_t>(0, std::size(long_lengths) - 1)];
    // Starting at 1 keeps zeros out, so the C string is as long as the length picked.
    const char fill = static_cast<char>(in.ConsumeIntegralInRange(1, 255));
    return std::string(length, fill);
}

// 9, 13 and 27 arrive as plain bytes; 31, 72 and 80 are the second bytes of extended keys, whose
// leading zero is not returned.
bool return_key(int16_t key) {
    return key == 9 || key == 13 || key == 27 || key == 31 || key == 72 || key == 80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ToolkitPc pc(in);
    emu::Machine& m = pc.m();

    // Something on the screen, and the caller's window, position and colours.
    scr_set_text_colour(fuzz::small_int16(in, 0, 31));
    scr_set_back_colour(fuzz::any_int32(in));
    scr_out_text(in.ConsumeRandomLengthString(200).c_str());
    if (in.ConsumeBool()) {
        // The four bounds are drawn independently, so a window may come out with its top below its
        // bottom.
        scr_set_text_window(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80),
                            fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
    }
    scr_set_text_position(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
    overwrite_mode =
        in.ConsumeBool() ? static_cast<int16_t>(in.ConsumeBool()) : in.ConsumeIntegral<int16_t>();

    const int box = in.ConsumeIntegralInRange(0, last_box);
    const std::string message = message_from(in);
    const int16_t width = fuzz::small_int16(in, 0, 70);
    const int16_t top = fuzz::small_int16(in, 1, 23);
    // Up to 81 characters and the zero make 82 bytes, which edit_buffer must be able to hold.
    if (box == keep) {
        const std::string offered = in.ConsumeRandomLengthString(81);
        std::memcpy(edit_buffer, offered.c_str(), offered.size() + 1);
    }
    // The suggested key follows the box: y for the question, Esc up to read_error, Enter for the
    // rest.
    const std::string keys = fuzz::key_stream(in, box == yes_no ? "y" : box <= read_error ? "\x1b" : "\r");
    fuzz::type_keys(m, keys);
    // Taken after the setup has drawn its text, so that any difference later comes from the box.
    const std::vector<uint8_t> before = fuzz::text_page(m);

    const char* text = message.c_str();
    // Random messages may contain zeros and the box sees the text before the first: "ab", a zero
    // and "cd" count as 2. A long holds 70000 without wrapping.
    const auto len = static_cast<long>(std::strlen(text));
    int16_t result = 0;
    try {
        switch (box) {
            case error: result = error_box(text); break;
            case open_error: result = open_error_box(text); break;
            case read_error: result = read_error_box(text); break;
            case flash: result = flash_notice(text); break;
            case notice: result = show_notice(text); break;
            case notice_top: result = show_notice_top(text); break;
            case please_wait: result = please_wait_box(text); break;
            case yes_no: result = ask_yes_no(text); break;
            case prompt: result = prompt_input(text, width); break;
            case keep: result = prompt_input_keep(text, width); break;
            default: result = prompt_input_at(top, text, width); break;
        }
    } catch (const emu::KeysExhausted&) {
        // The box was interrupted while waiting for a key, so there is no result to judge and it
        // may still be on the screen.
        fuzz::outcome("keys ran out");
        pc.check_cursor();
        pc.check_memory();
        return 0;
    }
    pc.check_cursor();
    pc.check_memory();

    fuzz::outcome(result == -1 ? "refused" : "returned");
    const std::string shown = std::to_string(result);
    const bool screen_kept = fuzz::text_page(m) == before;
    long shown_length = len;
    // Limit and column go by the shown length: a 40-character message counts as 58 here, and if
    // accepted gives column (67 - 58) / 2 = 4.
    if (box == open_error) shown_length += 18;
    if (box == read_error) shown_length += 25;
    switch (box) {
        case error:
        case open_error:
        case read_error:
            if (shown_length > longest_message) {
                fuzz::check(result == -1, [&] {
                    return "a message of " + std::to_string(shown_length) + " gave " + shown;
                });
            } else {
                fuzz::check(result == (67 - shown_length) / 2,
                            [&] { return "error box at column " + shown; });
                // The count is tested first because with no key read the index would wrap to a
                // huge value.
                fuzz::check(m.keys_read > 0 && keys[static_cast<size_t>(m.keys_read) - 1] == 27,
                            "the error box closed without Esc");
            }
            fuzz::check(screen_kept, "the error box did not leave the screen as it was");
            break;
        case flash:
        case notice:
        case notice_top:
        case please_wait: {
            // For 40 characters the expected column is 11 in please_wait and 18 in the other
            // three.
            const long room = box == please_wait ? 62 : 76;
            if (len > longest_message) {
                fuzz::check(result == -1,
                            [&] { return "a notice of " + std::to_string(len) + " gave " + shown; });
                fuzz::check(screen_kept, "a refused notice changed the screen");
            } else {
                fuzz::check(result == (room - len) / 2, [&] { return "notice at column " + shown; });
                // The other notices stay up after returning, so their screen is compared only on
                // refusal.
                if (box == flash) fuzz::check(screen_kept, "flash_notice did not take itself away");
            }
            break;
        }
        case yes_no:
            if (len > longest_question) {
                fuzz::check(result == -1,
                            [&] { return "a question of " + std::to_string(len) + " gave " + shown; });
            } else {
                // The first key must settle the question whatever it is, so y returns the code of
                // Y. The cast keeps bytes above 127 from turning negative.
                fuzz::check(m.keys_read == 1 && result == to_upper(static_cast<uint8_t>(keys[0])),
                            [&] { return "ask_yes_no answered " + shown; });
            }
            fuzz::check(screen_kept, "ask_yes_no did not leave the screen as it was");
            break;
        default:
            // Message and field share one limit, so 60 characters with width 10 count as 70. Below
            // the limit a -1 is tolerated too, leaving just the screen check.
            if (len + width > longest_question) {
                fuzz::check(result == -1, [&] {
                    return "a prompt of " + std::to_string(len) + " with width " + std::to_string(width) +
                           " gave " + shown;
                });
            } else if (result != -1) {
                fuzz::check(return_key(result), [&] { return "the prompt returned " + shown; });
                // The bounded scan yields edit_buffer_size when no zero is found, which the next
                // check reports without reading past the buffer.
                const size_t typed = strnlen(edit_buffer, edit_buffer_size);
                fuzz::check(typed < edit_buffer_size && typed <= static_cast<size_t>(width), [&] {
                    return "typed text of " + std::to_string(typed) + " for width " + std::to_string(width);
                });
            }
            fuzz::check(screen_kept, "the prompt did not leave the screen as it was");
            break;
    }
    return 0;
}
