// What the fuzz targets of the toolkit look at besides the toolkit's own
// state (which fuzz::Pc puts back to what it is at load).
#pragma once

#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

#include <cstring>

namespace fuzz {

// The text page the toolkit's snapshots cover, as it is now.
inline std::vector<uint8_t> text_page(const emu::Machine& m) {
    const uint32_t base = emu::Machine::linear(scr_video_segment(), 0);
    return {m.memory().begin() + base, m.memory().begin() + base + 4000};
}

}  // namespace fuzz
