#include "services/toolkit.h"

#include "platform/helpers.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

uint8_t critical_error_flag = 0;
uint16_t delay_unit = 0;

namespace {

constexpr uint8_t drive_not_ready = 2;
constexpr uint16_t passes_per_unit = 104;

// The count runs from 0 to 1800AFh in a day.
constexpr uint32_t last_tick_of_day = 0x1800AF;

}  // namespace

void calibrate_delay() {
    delay_unit = 0;
    const uint32_t start = read_tick_count();
    while (read_tick_count() == start) {
    }
    // The window: from the count read after the edge through the tick two
    // later.
    const uint32_t edge = read_tick_count();
    const uint32_t limit = edge + 2;
    if (limit < last_tick_of_day) {
        while (read_tick_count() <= limit) ++delay_unit;
    } else {
        // The count restarts at 0 after the last tick of the day, so it
        // never passes a limit this late: this window also ends when the
        // count falls below its start. (A BIOS that lets the count run on
        // past midnight ends it at limit.)
        for (;;) {
            const uint32_t now = read_tick_count();
            if (now > limit || now < edge) break;
            ++delay_unit;
        }
    }
    delay_unit = static_cast<uint16_t>(delay_unit / passes_per_unit);
}

void toolkit_open() {
    critical_error_flag = 0;
    pc::set_critical_error_handler(critical_error_handler);
    detect_display();
    save_startup_screen();
    break_off();
    read_cursor_shape();
    calibrate_delay();
}

void toolkit_close() {
    scr_set_video_mode(-1);
    restore_startup_screen();
    break_on();
    restore_cursor();
}

int16_t critical_error_handler(uint16_t device_word, uint16_t error_word, pc::FarPointer device_header) {
    (void)device_word;
    (void)device_header;
    critical_error_flag = 1;
    if ((error_word & 0xFFU) == drive_not_ready)
        error_box("Problem with diskette drive - please check");
    else
        error_box("Problem with printer - please check");
    pc::critical_error_fail(-1);
}
