// Puts the toolkit's module state back to what it is when a program starts,
// so that every fuzz input runs from the same start as the program would.
#pragma once

#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

#include <cstring>

namespace fuzz {

inline void reset_toolkit() {
    display_kind = 0;
    mono_display = 0;
    video_config = VideoConfig{};
    std::memset(edit_buffer, 0, sizeof edit_buffer);
    overwrite_mode = 0;
    edit_origin = TextPosition{};
    edit_cursor = TextPosition{};
    saved_text_colour = 0;
    saved_back_colour = 0;
    std::memset(&popup_snapshot, 0, sizeof popup_snapshot);
    std::memset(&startup_snapshot, 0, sizeof startup_snapshot);
    saved_cursor_shape = 0;
}

// The text page the toolkit's snapshots cover, as it is now.
inline std::vector<uint8_t> text_page(emu::Machine& m) {
    const uint32_t base = emu::Machine::linear(scr_video_segment(), 0);
    return {m.memory().begin() + base, m.memory().begin() + base + 4000};
}

}  // namespace fuzz
