// Sequences of toolkit calls with arbitrary arguments: window frames with any
// colours, rectangles, shadow types and explode flags, colour settings,
// snapshots and fills, the cursor shape, the boxes that stay on the screen
// and those that wait for keys (with the keys to end them), mixed with the
// screen services. After every call the cursor is on the screen; a rejected
// draw_window changed nothing; restore_screen and restore_startup_screen
// show what was saved; restore_cursor gives the saved shape. At the end,
// nothing outside video memory changed.
#include "fuzz/support.h"
#include "fuzz/toolkit_state.h"
#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/question.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

#include <string>
#include <vector>

namespace {

// Plays up to 40 toolkit calls picked by the input and predicts what each leaves behind. The
// prediction rests on two copies of the text page, popup_ and startup_, which stand for the
// toolkit's two saved screens. Saves, fills and boxes update them, and the restore calls are
// compared with them, so a call added here that writes a saved screen must update its copy as
// well. one_call picks the call, frame and notice handle the cases with longer rules, and run
// checks the cursor after each step and memory at the end.
std::string text_from(FuzzedDataProvider& in) {
    if (in.ConsumeIntegralInRange(0, 15) != 0) return in.ConsumeRandomLengthString(100);
    // About one text in sixteen is a long run of a single character. The character starts at 1
    // because a zero would end the string at once. 32768 is one more than a signed 16-bit length
    // can hold, and 65536 becomes 0 in 16 bits.
    constexpr size_t lengths[] = {58, 59, 68, 69, 300, 32768, 65536};
    return std::string(lengths[in.ConsumeIntegralInRange<size_t>(0, 6)],
                       static_cast<char>(in.ConsumeIntegralInRange(1, 255)));
}

class ToolkitRun {
  public:
    ToolkitRun(fuzz::Pc& pc, FuzzedDataProvider& in) : pc_(pc), m_(pc.m()), in_(in) {}

    void run() {
        detect_display();
        // Reads the shape before the first step, so that case 11 has one to compare with even if
        // case 9 has not come up.
        read_cursor_shape();
        // 4000 bytes are 25 rows of 80 cells at two bytes each. A restore before any save is
        // therefore expected to show a page of zeros.
        popup_ = startup_ = std::vector<uint8_t>(4000, 0);  // both slots start empty
        // The exception leaves a call halfway, before its case has updated popup_. Ending the run
        // keeps later steps from being compared with an outdated copy; the two checks after the
        // loop still apply.
        try {
            for (int step = 0; step < 40 && in_.remaining_bytes() > 0; ++step) {
                one_call();
                pc_.check_cursor();
            }
        } catch (const emu::KeysExhausted&) {
            // A box read past the keys given: the run ends here.
        }
        pc_.check_cursor();
        pc_.check_memory();
    }

  private:
    std::vector<uint8_t> page() { return fuzz::text_page(m_); }

    // The ending follows the input's random keys, so that a box which ignores those still meets
    // keys that can close it.
    void keys(const std::string& ending) { fuzz::type_keys(m_, in_.ConsumeRandomLengthString(20) + ending); }

    void one_call() {
        switch (in_.ConsumeIntegralInRange(0, 22)) {
            case 0: frame(); break;
            case 1: set_colours(fuzz::small_int16(in_, 0, 31), fuzz::any_int32(in_)); break;
            case 2: set_text_colour(fuzz::small_int16(in_, 0, 31)); break;
            case 3:
                save_screen();
                popup_ = page();
                break;
            case 4:
                restore_screen();
                fuzz::check(page() == popup_, "restore_screen did not show the saved screen");
                break;
            case 5:
                save_startup_screen();
                startup_ = page();
                break;
            case 6:
                restore_startup_screen();
                fuzz::check(page() == startup_, "restore_startup_screen did not show the saved screen");
                break;
            case 7:
                fill_backdrop(fuzz::small_int16(in_, 0, 15), fuzz::small_int16(in_, 0, 7));
                // The fills share the saved screen that restore_screen shows: after a fill,
                // restoring must bring back the filled page, not an earlier save.
                popup_ = page();
                break;
            case 8:
                fill_screen_with(fuzz::small_int16(in_, 0, 15), fuzz::small_int16(in_, 0, 7),
                                 fuzz::small_int16(in_, 0, 255));
                popup_ = page();
                break;
            case 9: read_cursor_shape(); break;
            case 10: hide_cursor(); break;
            case 11:
                restore_cursor();
                fuzz::check(m_.cursor_shape() == saved_cursor_shape, "restore_cursor gave another shape");
                break;
            case 12:
            case 13:
            case 14:
            case 15: notice(); break;
            case 16: {
                const std::vector<uint8_t> before = page();
                const std::string text = text_from(in_);
                keys("\x1b");
                // -1 skips the comparison of the screen, yet popup_ is set either way: the box is
                // expected to have saved the earlier page whatever it returns. notice() differs,
                // leaving popup_ alone on -1.
                if (error_box(text.c_str()) != -1)
                    fuzz::check(page() == before, "error_box did not take itself away");
                popup_ = before;
                break;
            }
            case 17: {
                const std::vector<uint8_t> before = page();
                const std::string text = text_from(in_);
                // No closing key is added, so the question can run out of keys, which ends the run
                // through KeysExhausted.
                keys("");
                if (ask_yes_no(text.c_str()) != -1)
                    fuzz::check(page() == before, "ask_yes_no did not take itself away");
                popup_ = before;
                break;
            }
            case 18: {
                const std::vector<uint8_t> before = page();
                const std::string text = text_from(in_);
                const int16_t width = fuzz::small_int16(in_, 0, 70);
                // Esc and Enter are added twice, as the prompt may need more than one key to
                // finish.
                keys("\x1b\r\x1b\r");
                if (prompt_input(text.c_str(), width) != -1)
                    fuzz::check(page() == before, "prompt_input did not take itself away");
                popup_ = before;
                break;
            }
            case 19:
                // The window and position stay set for later steps, so boxes and frames are also
                // tried from a small window or an odd position.
                scr_set_text_window(fuzz::small_int16(in_, 1, 25), fuzz::small_int16(in_, 1, 80),
                                    fuzz::small_int16(in_, 1, 25), fuzz::small_int16(in_, 1, 80));
                break;
            case 20:
                scr_set_text_position(fuzz::small_int16(in_, 1, 25), fuzz::small_int16(in_, 1, 80));
                break;
            case 21: scr_out_text(text_from(in_).c_str()); break;
            default: detect_display(); break;
        }
    }

    void frame() {
        const int32_t back = fuzz::any_int32(in_);
        const int16_t shadow = fuzz::small_int16(in_, 0, 3);
        const int16_t border = fuzz::small_int16(in_, 0, 15);
        const int16_t top = fuzz::small_int16(in_, 1, 25), left = fuzz::small_int16(in_, 1, 80);
        const int16_t bottom = fuzz::small_int16(in_, 1, 25), right = fuzz::small_int16(in_, 1, 80);
        const int16_t explode = fuzz::small_int16(in_, 0, 2);
        // Shadow, explode and a high border value do not make a box invalid. One row is enough but
        // two columns are needed: rows 5 to 5 with columns 10 to 11 are valid, columns 10 to 10
        // are not.
        const bool valid = back >= 0 && back <= 7 && border >= 0 && top >= 1 && top <= 25 && left >= 1 &&
                           left <= 80 && bottom >= 1 && bottom <= 25 && right >= 1 && right <= 80 &&
                           bottom >= top && right > left;
        // Everything a rejected call could disturb is recorded before the call. The services'
        // position and the machine's cursor are kept separately, since one can move without the
        // other.
        const std::vector<uint8_t> before = page();
        const TextPosition position = scr_get_text_position();
        const int16_t text_colour = scr_get_text_colour();
        const int32_t back_colour = scr_get_back_colour();
        const int row = m_.cursor_row(), column = m_.cursor_column();
        const int16_t result = draw_window(back, shadow, border, top, left, bottom, right, explode);
        if (!valid) {
            fuzz::check(result == -1, "draw_window accepted a box it must reject");
            const TextPosition now = scr_get_text_position();
            fuzz::check(page() == before && now.row == position.row && now.column == position.column &&
                            scr_get_text_colour() == text_colour && scr_get_back_colour() == back_colour &&
                            m_.cursor_row() == row && m_.cursor_column() == column,
                        "a rejected draw_window changed something");
            return;
        }
        fuzz::check(result != -1, "draw_window rejected a valid box");
        fuzz::check(scr_get_back_colour() == back, "draw_window left another background colour");
        // A border leaves a cell inside only from three rows and three columns up: rows 5 to 7
        // leave row 6. A bordered box smaller than that gets no cursor check.
        const bool inside = border > 0 && bottom - top >= 2 && right - left >= 2;
        if (inside || border == 0) {
            const int first_row = inside ? top + 1 : top, first_column = inside ? left + 1 : left;
            const TextPosition now = scr_get_text_position();
            scr_place_cursor();  // where the next key wait shows it
            // The services' position is relative to the window, the machine's cursor to the
            // screen. A bordered box with its corner at row 5, column 10 must give 1,1 for the
            // first and 6,11 for the second.
            fuzz::check(now.row == 1 && now.column == 1 && m_.cursor_row() == first_row &&
                            m_.cursor_column() == first_column,
                        "draw_window left the cursor elsewhere than the window's first cell");
        }
    }

    // The four notices share one rule: -1 means nothing was drawn; any other result means the page
    // from before is now the saved screen, so a later restore_screen takes the notice away.
    void notice() {
        const std::vector<uint8_t> before = page();
        const std::string text = text_from(in_);
        int16_t result = 0;
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0: result = flash_notice(text.c_str()); break;
            case 1: result = show_notice(text.c_str()); break;
            case 2: result = show_notice_top(text.c_str()); break;
            default: result = please_wait_box(text.c_str()); break;
        }
        if (result == -1)
            fuzz::check(page() == before, "a refused notice changed the screen");
        else
            popup_ = before;
    }

    fuzz::Pc& pc_;
    emu::Machine& m_;
    FuzzedDataProvider& in_;
    // Expected content of the screen that save_screen, the fills and the boxes write and
    // restore_screen shows.
    std::vector<uint8_t> popup_;
    // Expected content of the startup screen; after the initial zeros, case 5 alone changes it, so
    // boxes and fills must leave that screen intact.
    std::vector<uint8_t> startup_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The configuration is drawn first and the calls use what remains, so toolkit calls meet
    // differently configured machines.
    fuzz::Pc pc(fuzz::machine_config(in));
    ToolkitRun(pc, in).run();
    return 0;
}
