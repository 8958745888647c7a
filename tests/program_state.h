// Every module's state as a program finds it when DOS has just loaded it:
// zero, or the initial value its module gives. The tests and fuzz targets run
// many programs in one process on fresh emulated PCs; each run starts here,
// through this one function. A global that other modules use is reset here
// by name; a module's own state, one object inside the module (an anonymous
// namespace), is put back whole by the module's reset function called here
// (reset_<module>_state, scr_restart for the screen services), which assigns
// a fresh one (a few modules keep several globals, each reset by name in
// their reset function, where one object would add bytes to the DOS file).
// tests/e2e/test_program_state.sh fails for a global of park/, demo/,
// toolkit/, services/ or platform/ that neither resets.
#pragma once

#include "demo/demo_serial.h"
#include "demo/demo_services.h"
#include "demo/toolkit_demo.h"
#include "park/command_line.h"
#include "park/engine.h"
#include "park/park_console.h"
#include "park/park_screen.h"
#include "platform/helpers.h"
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
    reset_park_console_state();
    reset_command_line_state();
    // demo/
    reset_demo_serial_state();
    reset_demo_services_state();
    reset_toolkit_demo_state();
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
    std::memset(popup_image, 0, sizeof popup_image);
    std::memset(startup_image, 0, sizeof startup_image);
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
    reset_helpers_state();
    scr_restart();
}
