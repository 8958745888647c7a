// The text screen services under any sequence of calls with any arguments:
// windows, positions, strings, wrapping, colours, clearing, palette, modes.
// After every call: the cursor is inside the text window and on the screen,
// the firmware's cursor is where the services say it is, output and clearing
// changed no cell outside the window, and the services write to the segment
// the display shows. At the end: nothing outside video memory changed.
#include "fuzz/support.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Plays up to 64 screen calls picked by the input and compares each outcome with a small model.
// The model is one Window, holding the text window's edges as screen rows and columns counted from
// 1, both ends included, and starting as the whole screen. one_call makes a call and updates the
// model when the call sets a window or a video mode; check_state then measures the cursor against
// it, so the model must be right before one_call returns. Calls that print or clear run inside
// changes_only_window, which compares video memory before and after.
struct Window {
    int top = 1, left = 1, bottom = 25, right = 80;
};

// The upper limit is applied last: clamp(300, 1, 25) gives 25 and clamp(-5, 1, 25) gives 1.
int clamp(int v, int low, int high) { return std::min(std::max(v, low), high); }

class ScreenRun {
  public:
    ScreenRun(fuzz::Pc& pc, FuzzedDataProvider& in) : pc_(pc), in_(in) {}

    void run() {
        // An exhausted provider returns the lowest value of a range, so without the test for
        // remaining bytes the leftover steps would all repeat case 0.
        for (int step = 0; step < 64 && in_.remaining_bytes() > 0; ++step) {
            one_call();
            check_state();
        }
        pc_.check_memory();
    }

  private:
    void one_call() {
        switch (in_.ConsumeIntegralInRange(0, 11)) {
            case 0: {
                const int16_t t = fuzz::small_int16(in_, 1, 25), l = fuzz::small_int16(in_, 1, 80);
                const int16_t b = fuzz::small_int16(in_, 1, 25), r = fuzz::small_int16(in_, 1, 80);
                scr_set_text_window(t, l, b, r);
                // Corners may come in either order and off the screen. Rows 30 and 5 give a window
                // from 5 to 25; rows 40 and 30 both end at 25 and leave a window of one row.
                window_ = {clamp(std::min(t, b), 1, 25), clamp(std::min(l, r), 1, 80),
                           clamp(std::max(t, b), 1, 25), clamp(std::max(l, r), 1, 80)};
                expect_position(1, 1, "new window");
                break;
            }
            case 1: {
                const int16_t row = fuzz::small_int16(in_, 1, 25), column = fuzz::small_int16(in_, 1, 80);
                scr_set_text_position(row, column);
                // Positions count from the window's own corner, so the limits are its height and
                // width. In a window of rows 5 to 10, row 9 becomes 6, which is screen row 10.
                expect_position(clamp(row, 1, window_.bottom - window_.top + 1),
                                clamp(column, 1, window_.right - window_.left + 1), "set position");
                break;
            }
            case 2:
            case 3: {
                // c_str() ends at the first zero byte, so the text printed may be shorter than the
                // string drawn.
                const std::string text = in_.ConsumeRandomLengthString(400);
                changes_only_window([&] { scr_out_text(text.c_str()); }, "out_text");
                break;
            }
            case 4: scr_set_wrap(fuzz::small_int16(in_, 0, 1)); break;
            case 5: {
                const int16_t colour = fuzz::small_int16(in_, 0, 31);
                scr_set_text_colour(colour);
                // The getter must return the very value passed in, so a service that masked or
                // limited the colour would fail here.
                fuzz::check(scr_get_text_colour() == colour, "text colour not kept");
                break;
            }
            case 6: {
                const int32_t colour = fuzz::any_int32(in_);
                scr_set_back_colour(colour);
                fuzz::check(scr_get_back_colour() == colour, "back colour not kept");
                break;
            }
            case 7: {
                const int16_t mode = fuzz::small_int16(in_, 0, 2);
                changes_only_window([&] { scr_clear(mode); }, "clear");
                expect_position(1, 1, "clear");
                break;
            }
            case 8: scr_remap_palette(fuzz::small_int16(in_, 0, 15), fuzz::any_int32(in_)); break;
            case 9: {
                constexpr int16_t modes[] = {-1, 0, 1, 2, 3, 7, 0x83, 0x87, 0x13};
                // The index range 0 to 8 must match the nine entries of modes.
                const int16_t mode = in_.ConsumeBool() ? modes[in_.ConsumeIntegralInRange<size_t>(0, 8)]
                                                       : in_.ConsumeIntegral<int16_t>();
                scr_set_video_mode(mode);
                // The model goes back to the full screen whatever the mode number, so an
                // unsupported mode too must reset the window and home the cursor.
                window_ = Window{};
                expect_position(1, 1, "video mode");
                break;
            }
            case 10: {
                VideoConfig config{};
                scr_get_video_config(config);
                fuzz::check(config.text_columns == 80 && config.text_rows == 25, "video configuration");
                break;
            }
            default: (void)scr_get_text_position(); break;
        }
    }

    void expect_position(int row, int column, const char* after) {
        const TextPosition p = scr_get_text_position();
        fuzz::check(p.row == row && p.column == column, [&] {
            return std::string("cursor after ") + after + " at " + std::to_string(p.row) + "," +
                   std::to_string(p.column) + ", expected " + std::to_string(row) + "," +
                   std::to_string(column);
        });
    }

    // Runs a call that may write only the cells of the text window.
    template <class Call>
    void changes_only_window(Call call, const char* what) {
        const uint8_t* video = &std::as_const(pc_.m()).memory()[0xB0000];
        // The 64 KiB from B0000h hold both the monochrome page at B0000h and the colour page at
        // B8000h, so a write to the wrong one is seen too.
        before_.assign(video, video + 0x10000);
        call();
        if (std::memcmp(before_.data(), video, before_.size()) == 0) return;
        // Offset of the page written to within the copy: segment B800h gives 8000h, B000h gives 0.
        const uint32_t page = (static_cast<uint32_t>(scr_video_segment()) << 4U) - 0xB0000U;
        constexpr uint32_t stretch = 256;  // compared at once (a divisor of 64 KiB), then bytewise
        for (uint32_t i = 0; i < before_.size(); ++i) {
            if (i % stretch == 0 && std::memcmp(&video[i], &before_[i], stretch) == 0) {
                // With the loop's own ++i this lands on the next block's start. A block that
                // differs is walked byte by byte.
                i += stretch - 1;
                continue;
            }
            if (video[i] == before_[i]) continue;
            // Each cell is two bytes, character and attribute. With page 8000h, byte 80A3h is 163
            // bytes in: cell 81, row 2, column 2. Below the page the unsigned subtraction wraps,
            // which is why in_window also tests i >= page.
            const uint32_t cell = (i - page) / 2;
            const int row = static_cast<int>(cell / 80) + 1, column = static_cast<int>(cell % 80) + 1;
            const bool in_window = i >= page && cell < 2000 && row >= window_.top && row <= window_.bottom &&
                                   column >= window_.left && column <= window_.right;
            fuzz::check(in_window, [&] {
                return std::string(what) + " changed video byte " + std::to_string(i) + " outside the window";
            });
        }
    }

    void check_state() {
        // The services move the hardware cursor only where a program shows
        // it (a key wait, output, the end): place it as there, then compare.
        scr_place_cursor();
        pc_.check_cursor();
        const TextPosition p = scr_get_text_position();
        const int height = window_.bottom - window_.top + 1, width = window_.right - window_.left + 1;
        fuzz::check(p.row >= 1 && p.row <= height && p.column >= 1 && p.column <= width, [&] {
            return "cursor outside the window: " + std::to_string(p.row) + "," + std::to_string(p.column);
        });
        // Window positions become screen positions here: row 3 in a window starting at row 5 is
        // screen row 7.
        fuzz::check(pc_.m().cursor_row() == window_.top + p.row - 1 &&
                        pc_.m().cursor_column() == window_.left + p.column - 1,
                    "firmware cursor differs from the services' cursor");
        fuzz::check(scr_video_segment() == pc_.m().text_segment(),
                    "the services write to a segment the display does not show");
    }

    fuzz::Pc& pc_;
    std::vector<uint8_t> before_;  // video memory before a call
    FuzzedDataProvider& in_;
    Window window_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The machine's configuration is drawn before the calls, from the same provider, so changing
    // what it consumes changes the meaning of saved inputs.
    fuzz::Pc pc(fuzz::machine_config(in));
    ScreenRun(pc, in).run();
    return 0;
}
