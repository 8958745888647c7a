// Every module's state as a program finds it when DOS has just loaded it:
// zero, or the initial value its module gives. The tests and fuzz targets run
// many programs in one process on fresh emulated PCs; each run starts here,
// through this one function, so a module's new global is reset everywhere
// once it is added here. (State kept inside a module, in an anonymous
// namespace, is the module's own business: the screen services' through
// scr_restart; the demo's saved serial settings and answers are set before
// they are read.)
#pragma once

#include "park/engine.h"
#include "park/park_screen.h"
#include "platform/screen.h"
#include "services/serial.h"
#include "services/toolkit.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

#include <cstring>

// Needs the emulated PC attached: the screen services ask it for the video
// mode when they start, as on their first use.
inline void reset_program_state() {
    // park/
    park_state = ParkState{};
    std::memset(report_line, 0, sizeof report_line);
    start_position = TextPosition{};
    // toolkit/
    display_kind = 0;
    mono_display = 0;
    video_config = VideoConfig{};
    std::memset(edit_buffer, 0, sizeof edit_buffer);
    overwrite_mode = 0;
    edit_origin = TextPosition{};
    edit_cursor = TextPosition{};
    saved_text_colour = 0;
    saved_back_colour = 0;
    popup_snapshot = ScreenSnapshot{};
    startup_snapshot = ScreenSnapshot{};
    saved_cursor_shape = 0;
    // services/
    critical_error_flag = 0;
    delay_unit = 0;
    serial_port = 0;
    std::memset(serial_ring, 0, sizeof serial_ring);
    serial_head = 0;
    serial_tail = 0;
    serial_overruns = 0;
    serial_line_errors = 0;
    // platform/
    scr_restart();
}
