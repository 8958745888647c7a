// The pop-up menu and its entry drawing with every argument drawn from the
// input: counts below 1 and above 20 (and as large as 32767), strings
// longer than 79 characters, windows that do not fit, any colours and
// flags, and a key stream. The entry array holds exactly count + 1 strings
// (at most 101: a larger count must be refused unread), each string is its
// own allocation of exactly its length plus the terminator, and
// draw_menu_item's buffers are exactly 4 and 80 bytes, so AddressSanitizer
// sees any read or write past them. Whatever the input: the menu is refused
// with -1 exactly as documented (a count outside 1 to 20, a string over 79
// characters, a window off the screen) and then touches nothing; else it returns an
// entry number or 27, and with save_flag 1 leaves the screen as it was.
// Nothing outside video memory changes and the cursor stays on the screen.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/screen.h"
#include "toolkit/menu.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Entries {
    std::vector<std::unique_ptr<char[]>> strings;
    std::vector<const char*> pointers;
    bool too_long = false;
    size_t longest = 0;

    Entries(FuzzedDataProvider& in, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const size_t length = in.ConsumeIntegralInRange(0, 15) == 0
                                      ? in.ConsumeIntegralInRange<size_t>(78, 300)
                                      : in.ConsumeIntegralInRange<size_t>(0, 30);
            std::string text = in.ConsumeBytesAsString(length);
            text.resize(std::strlen(text.c_str()));
            if (text.size() > longest_menu_text) too_long = true;
            longest = std::max(longest, text.size());
            strings.push_back(std::make_unique<char[]>(text.size() + 1));
            std::memcpy(strings.back().get(), text.c_str(), text.size() + 1);
            pointers.push_back(strings.back().get());
        }
    }
};

void menu(fuzz::Pc& pc, FuzzedDataProvider& in) {
    emu::Machine& m = pc.m();
    const int16_t count = fuzz::small_int16(in, 1, 20);
    const size_t entries = count < 0 ? 1 : std::min<size_t>(static_cast<size_t>(count) + 1, 101);
    const int16_t top = fuzz::small_int16(in, 1, 25), left = fuzz::small_int16(in, 1, 80);
    const int16_t shadow = fuzz::small_int16(in, 0, 3), border = fuzz::small_int16(in, 0, 15);
    const int32_t menu_back = fuzz::any_int32(in);
    const int16_t title_flag = fuzz::small_int16(in, 0, 1);
    const int16_t item_hot = fuzz::small_int16(in, 0, 31), item_text = fuzz::small_int16(in, 0, 31);
    const int16_t bar_hot = fuzz::small_int16(in, 0, 31), bar_text = fuzz::small_int16(in, 0, 31);
    const int32_t bar_back = fuzz::any_int32(in);
    const int16_t title_colour = fuzz::small_int16(in, 0, 31), explode = fuzz::small_int16(in, 0, 2);
    const int16_t save_flag = fuzz::small_int16(in, 0, 1);
    // The keys come first, so that the entries do not take all the input.
    std::string keys = in.ConsumeRandomLengthString(64);
    if (in.ConsumeIntegralInRange(0, 3) != 3) keys += in.ConsumeBool() ? "\x1b" : "\r";
    Entries items(in, entries);
    fuzz::type_keys(m, keys);

    // A window that does not lie on the screen is refused too.
    const bool off_screen =
        top < 1 || left < 1 || top + count + 4 > 25 || left + static_cast<long>(items.longest) + 7 > 80;
    const bool refused = count < 1 || count > most_menu_entries || items.too_long || off_screen;
    const std::vector<uint8_t> before = fuzz::text_page(m);
    int16_t result = 0;
    try {
        result =
            popup_menu(items.pointers.data(), count, top, left, shadow, border, menu_back, title_flag,
                       item_hot, item_text, bar_hot, bar_text, bar_back, title_colour, explode, save_flag);
    } catch (const emu::KeysExhausted&) {
        fuzz::outcome("menu: keys ran out");
        fuzz::check(!refused, "a menu that must be refused read keys");
        return;
    }
    fuzz::outcome(refused ? "menu: refused" : result == 27 ? "menu: Esc" : "menu: entry chosen");
    if (refused) {
        fuzz::check(result == -1, [&] {
            return "popup_menu accepted a count of " + std::to_string(count) +
                   ", a string over 79 characters or a window off the screen: " + std::to_string(result);
        });
        fuzz::check(fuzz::text_page(m) == before && m.keys_read == 0,
                    "a refused menu touched the screen or keys");
        return;
    }
    fuzz::check(result == 27 || (result >= 1 && result <= count), [&] {
        return "popup_menu returned " + std::to_string(result) + " for " + std::to_string(count) + " entries";
    });
    if (save_flag == 1)
        fuzz::check(fuzz::text_page(m) == before, "save_flag 1 and the menu stayed on the screen");
}

void entry(FuzzedDataProvider& in) {
    const auto count = in.ConsumeIntegralInRange<size_t>(1, 21);
    const int16_t hot = fuzz::small_int16(in, 0, 31), text = fuzz::small_int16(in, 0, 31);
    const int32_t back = fuzz::any_int32(in);
    const auto index = static_cast<int16_t>(in.ConsumeIntegralInRange<size_t>(0, count - 1));
    const uint16_t longest =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(0, 80) : in.ConsumeIntegral<uint16_t>();
    const bool selected = in.ConsumeBool();
    fuzz::outcome("draw_menu_item");
    Entries items(in, count);
    const auto first = std::make_unique<char[]>(4);
    const auto rest = std::make_unique<char[]>(80);
    if (selected)
        draw_menu_item_selected(items.pointers.data(), hot, back, text, first.get(), rest.get(), index,
                                longest);
    else
        draw_menu_item(items.pointers.data(), hot, back, text, first.get(), rest.get(), index, longest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    fuzz::ToolkitPc pc(in);
    scr_out_text(in.ConsumeRandomLengthString(100).c_str());
    if (in.ConsumeBool()) {
        scr_set_text_window(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80),
                            fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
        scr_set_text_position(fuzz::small_int16(in, 1, 25), fuzz::small_int16(in, 1, 80));
    }
    if (in.ConsumeIntegralInRange(0, 3) == 0)
        entry(in);
    else
        menu(pc, in);
    pc.check_cursor();
    pc.check_memory();
    return 0;
}
