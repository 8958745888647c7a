// A fresh emulated PC with the toolkit's dialog state at its load-time zero,
// the display detected and the cursor shape read, as a program on the
// toolkit starts. Helpers to put a known screen up and to look at the screen
// while a dialog waits for a key.
#pragma once

#include "fixture.h"
#include "platform/emu/machine.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Keys that a test types, with a copy of the screen (and the cursor) taken
// each time the program waits for one: what a box shows while it is up.
class WatchedKeys final : public emu::KeySource {
  public:
    struct Moment {
        std::vector<uint8_t> screen;  // 4000 bytes of the visible page
        int cursor_row;
        int cursor_column;
        bool cursor_hidden;
    };
    explicit WatchedKeys(emu::Machine& m) : m_(m) {}
    void type(const std::string& bytes) { keys_.insert(keys_.end(), bytes.begin(), bytes.end()); }
    std::optional<uint8_t> wait_key() override {
        seen.push_back({m_.screen_dump(), m_.cursor_row(), m_.cursor_column(), m_.cursor_hidden()});
        if (keys_.empty()) return std::nullopt;
        const uint8_t k = keys_.front();
        keys_.erase(keys_.begin());
        return k;
    }
    std::optional<uint8_t> poll_key() override { return std::nullopt; }
    std::vector<Moment> seen;

  private:
    emu::Machine& m_;
    std::vector<uint8_t> keys_;
};

class DialogTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        start_toolkit();
    }
    // A new machine with another display, the toolkit started on it.
    void boot_display(emu::Display display) {
        emu::Config c;
        c.display = display;
        boot(c);
        start_toolkit();
    }
    void start_toolkit() {
        detect_display();
        read_cursor_shape();
        m().calls.clear();
    }

    // Every cell of the page (and the 96 bytes after it) a different
    // character and attribute, so that any misplaced byte shows.
    void paint_pattern() {
        const uint32_t base = emu::Machine::linear(m().text_segment(), 0);
        for (uint32_t i = 0; i < snapshot_bytes; ++i)
            m().write8(base + i, static_cast<uint8_t>(i * 7 + i / 256));
    }
    std::vector<uint8_t> video(uint16_t segment, uint16_t count = snapshot_bytes) {
        std::vector<uint8_t> v(count);
        for (uint16_t i = 0; i < count; ++i) v[i] = m().read8(emu::Machine::linear(segment, i));
        return v;
    }
    std::vector<uint8_t> page() { return video(m().text_segment()); }

    // The attribute the colours in force give to the next text written.
    uint8_t attribute_in_force() {
        scr_set_text_window(1, 1, 25, 80);
        scr_set_text_position(25, 80);
        scr_out_text("Z");
        return m().attr_at(25, 80);
    }

    WatchedKeys& watch() {
        watched_ = std::make_unique<WatchedKeys>(m());
        m().key_source = watched_.get();
        return *watched_;
    }

    // Character and attribute of cell (row, column) in a screen copy.
    static uint8_t char_in(const std::vector<uint8_t>& screen, int row, int column) {
        return screen[static_cast<size_t>(2 * (80 * (row - 1) + column - 1))];
    }
    static uint8_t attr_in(const std::vector<uint8_t>& screen, int row, int column) {
        return screen[static_cast<size_t>(2 * (80 * (row - 1) + column - 1) + 1)];
    }
    static std::string text_in(const std::vector<uint8_t>& screen, int row, int column, int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s.push_back(static_cast<char>(char_in(screen, row, column + i)));
        return s;
    }

  private:
    std::unique_ptr<WatchedKeys> watched_;
};

// The frame lines a box of columns left to right shows on its first and
// last row.
inline std::string frame_top(int left, int right) {
    return "\xDA" + std::string(static_cast<size_t>(right - left - 1), '\xC4') + "\xBF";
}
inline std::string frame_bottom(int left, int right) {
    return "\xC0" + std::string(static_cast<size_t>(right - left - 1), '\xC4') + "\xD9";
}
