// What the fuzz targets of the toolkit look at besides the toolkit's own
// state (which fuzz::Pc puts back to what it is at load).
#pragma once

#include "fuzz/support.h"
#include "platform/screen.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

#include <cstring>

namespace fuzz {

// A fresh emulated PC of a display kind drawn from the input, set up as a
// toolkit program is before its first window: the display detected and the
// cursor shape read.
class ToolkitPc : public Pc {
  public:
    explicit ToolkitPc(FuzzedDataProvider& in) : Pc(machine_config(in)) {
        detect_display();
        read_cursor_shape();
    }
};

// The text page the toolkit's snapshots cover, as it is now.
inline std::vector<uint8_t> text_page(const emu::Machine& m) {
    const uint32_t base = emu::Machine::linear(scr_video_segment(), 0);
    return {m.memory().begin() + base, m.memory().begin() + base + 4000};
}

}  // namespace fuzz
