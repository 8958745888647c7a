// The line editors within their callers' limits, against the key table they
// implement: a maximum of 0 to 79, a text no longer than it with zeros up to
// the maximum + 1, and room on the row for the maximum + 1 columns. For any
// key stream the editor must end with the same key, the same buffer, the
// same number of beeps and the same editing mode as the model, and with the
// firmware's cursor on the origin's row, as many columns right of the
// origin as the model's cursor index.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "toolkit/line_editor.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

struct Model {
    std::string buffer;  // max + 2 bytes
    int max = 0;
    int index = 0;
    int overwrite = 0;
    bool upper = false;
    int beeps = 0;
    int result = -1;  // -1 while editing goes on

    // Feeds the keys; stops at a return key or when the keys run out.
    void run(const std::string& keys) {
        size_t k = 0;
        auto next = [&](int& key) {
            if (k == keys.size()) return false;
            key = static_cast<uint8_t>(keys[k++]);
            return true;
        };
        int key = 0;
        while (next(key)) {
            if (key == 9 || key == 13 || key == 27) {
                result = key;
                return;
            }
            if (key == 8) {
                if (index == 0) {
                    ++beeps;
                } else if (overwrite == 0) {
                    for (int i = index; i <= max; ++i) buffer[i - 1] = buffer[i];
                    --index;
                } else {
                    buffer[index - 1] = ' ';
                    --index;
                }
            } else if (key != 0) {
                if (index >= max) {
                    ++beeps;
                } else if (overwrite == 0) {
                    for (int i = max - 2; i >= index; --i) buffer[i + 1] = buffer[i];
                    buffer[index++] = static_cast<char>(upper ? to_upper(static_cast<uint8_t>(key)) : key);
                } else {
                    buffer[index++] = static_cast<char>(key);
                }
            } else {
                if (!next(key)) return;
                switch (key) {
                    case 75: index == 0 ? ++beeps : --index; break;
                    case 77:
                        if (index == max) {
                            ++beeps;
                        } else if (buffer[index++] == '\0') {
                            buffer[index - 1] = ' ';
                        }
                        break;
                    case 82: overwrite = overwrite == 0 ? 1 : 0; break;
                    case 83:
                        for (int i = index + 1; i <= max + 1; ++i) buffer[i - 1] = buffer[i];
                        break;
                    case 31:
                    case 72:
                    case 80: result = key; return;
                    default: break;
                }
            }
        }
    }
};

// Keys the editor knows, more often than chance would type them.
std::string keys_from(FuzzedDataProvider& in) {
    static const char* const known[] = {"\b",     "\t",  "\r",  "\x1b", "\0K", "\0M", "\0R", "\0S",
                                        "\0\x1f", "\0H", "\0P", "\0G",  "a",   "Z",   "q"};
    const bool end = in.ConsumeIntegralInRange(0, 3) != 3;  // also when the input has run out
    std::string keys;
    while (in.remaining_bytes() > 0) {
        if (in.ConsumeBool()) {
            const char* key = known[in.ConsumeIntegralInRange<size_t>(0, std::size(known) - 1)];
            keys.append(key, key[0] == '\0' ? 2 : 1);
        } else {
            keys.push_back(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
        }
    }
    return end ? keys + "\r" : keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ToolkitPc pc(in);
    emu::Machine& m = pc.m();

    const bool field = in.ConsumeBool();
    Model model;
    model.max = in.ConsumeIntegralInRange(0, 79);  // max + 1 columns fit on the row
    model.overwrite = in.ConsumeBool() ? 1 : 0;
    const int16_t upper_case = fuzz::small_int16(in, 0, 1);
    model.upper = upper_case == 1;
    std::string text = in.ConsumeRandomLengthString(static_cast<size_t>(model.max));
    text.resize(std::strlen(text.c_str()));
    model.buffer = text + std::string(static_cast<size_t>(model.max) + 2 - text.size(), '\0');
    model.index = field ? 0 : static_cast<int>(text.size());
    const int row = in.ConsumeIntegralInRange(1, 25);
    const int column = in.ConsumeIntegralInRange(1, 80 - model.max);
    scr_set_text_position(static_cast<int16_t>(row), static_cast<int16_t>(column));
    overwrite_mode = static_cast<int16_t>(model.overwrite);
    const std::string keys = keys_from(in);
    fuzz::type_keys(m, keys);
    model.run(keys);
    fuzz::outcome(model.result == -1 ? "keys ran out" : "returned");

    const auto buffer = std::make_unique<char[]>(model.buffer.size());
    char* edited = field ? buffer.get() : edit_buffer;
    std::memcpy(edited, (text + std::string(model.buffer.size() - text.size(), '\0')).data(),
                model.buffer.size());
    int16_t result = -1;
    try {
        result = field ? edit_field(edited, static_cast<int16_t>(model.max), upper_case)
                       : edit_line(static_cast<int16_t>(model.max), upper_case);
    } catch (const emu::KeysExhausted&) {
    }
    fuzz::check(result == model.result, [&] {
        return "returned " + std::to_string(result) + ", the key table gives " + std::to_string(model.result);
    });
    fuzz::check(std::memcmp(edited, model.buffer.data(), model.buffer.size()) == 0, [&] {
        return "edited text " + fuzz::hex(std::string(edited, model.buffer.size())) +
               ", the key table gives " + fuzz::hex(model.buffer);
    });
    fuzz::check(m.beeps == model.beeps, [&] {
        return std::to_string(m.beeps) + " beeps, the key table gives " + std::to_string(model.beeps);
    });
    fuzz::check(overwrite_mode == model.overwrite, "editing mode differs from the key table's");
    scr_place_cursor();  // where the program's next key wait shows it
    fuzz::check(m.cursor_row() == row && m.cursor_column() == column + model.index, [&] {
        return "cursor at column " + std::to_string(m.cursor_column()) + ", the index puts it at " +
               std::to_string(column + model.index);
    });
    pc.check_memory();
    return 0;
}
