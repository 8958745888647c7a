// Key streams into the line editors, with the maximum length, the upper-case
// flag, the editing mode, the text window and the place on the screen drawn
// from the input, limits broken included: negative and oversized maximums,
// texts longer than the maximum or without a terminator, fields that do not
// fit on the row. The caller's buffer for edit_field is exactly the maximum
// length plus 2 bytes (AddressSanitizer watches its edges, and those of
// edit_buffer). Whatever the input: the editor returns one of its return
// keys with a text no longer than the maximum, ended by a zero inside the
// buffer, and nothing outside video memory changed.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/screen.h"
#include "toolkit/line_editor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

bool return_key(int16_t key) {
    return key == 9 || key == 13 || key == 27 || key == 31 || key == 72 || key == 80;
}

// Length of the text in a buffer of size bytes; size when no zero ends it.
size_t bounded_length(const char* buffer, size_t size) {
    const void* zero = std::memchr(buffer, 0, size);
    return zero == nullptr ? size : static_cast<size_t>(static_cast<const char*>(zero) - buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::Pc pc(fuzz::machine_config(in));
    if (in.ConsumeBool()) detect_display();
    read_cursor_shape();
    if (in.ConsumeBool()) {
        scr_set_text_window(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80),
                            fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
    }
    scr_set_text_position(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
    scr_set_wrap(in.ConsumeBool() ? 1 : 0);
    overwrite_mode =
        in.ConsumeBool() ? static_cast<int16_t>(in.ConsumeBool()) : in.ConsumeIntegral<int16_t>();

    const int editor = in.ConsumeIntegralInRange(0, 2);
    const int16_t max_length = fuzz::small_int16(in, 0, 80);
    const int16_t upper_case = fuzz::small_int16(in, 0, 1);
    const bool terminated = in.ConsumeIntegralInRange(0, 7) != 0;

    // edit_field's buffer: max_length + 2 bytes (2 for a negative maximum).
    const size_t field_size = static_cast<size_t>(std::max<int>(max_length, 0)) + 2;
    std::unique_ptr<char[]> field;
    const std::string text = in.ConsumeRandomLengthString(editor == 2 ? field_size : edit_buffer_size);
    if (editor == 2) {
        field = std::make_unique<char[]>(field_size);
        std::memset(field.get(), 0, field_size);
        std::memcpy(field.get(), text.data(), std::min(text.size(), field_size));
        if (terminated) field[field_size - 1] = '\0';
    } else {
        std::memcpy(edit_buffer, text.data(), std::min<size_t>(text.size(), edit_buffer_size));
        if (terminated) edit_buffer[edit_buffer_size - 1] = '\0';
    }
    fuzz::type_keys(pc.m(), fuzz::key_stream(in, "\r"));

    int16_t key = -1;
    bool returned = false;
    try {
        switch (editor) {
            case 0: key = edit_line(max_length, upper_case); break;
            case 1: key = edit_blank_line(max_length, upper_case); break;
            default: key = edit_field(field.get(), max_length, upper_case); break;
        }
        returned = true;
    } catch (const emu::KeysExhausted&) {
        // The normal end of a key stream that has no return key.
    }
    pc.check_cursor();
    pc.check_memory();

    const char* buffer = editor == 2 ? field.get() : edit_buffer;
    const size_t room = editor == 2 ? field_size : edit_buffer_size;
    const size_t most = editor == 2 ? static_cast<size_t>(std::max<int>(max_length, 0))
                                    : static_cast<size_t>(std::clamp<int>(max_length, 0, longest_edit));
    fuzz::outcome(returned ? "returned" : "keys ran out");
    if (!returned) return 0;
    fuzz::check(return_key(key),
                [&] { return "returned " + std::to_string(key) + ", which is no return key"; });
    const size_t length = bounded_length(buffer, room);
    fuzz::check(length < room, "the text has no terminating zero inside its buffer");
    fuzz::check(length <= most, [&] {
        return "text of " + std::to_string(length) + " characters for a maximum of " +
               std::to_string(max_length);
    });
    return 0;
}
