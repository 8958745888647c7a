#include "services/toolkit.h"

#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"

uint8_t critical_error_flag = 0;
uint16_t delay_unit = 0;

namespace {

constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t tick_count_low = 0x6C;
constexpr uint16_t tick_count_high = 0x6E;
constexpr uint8_t drive_not_ready = 2;
constexpr uint16_t passes_per_unit = 104;

struct Ticks {
    uint16_t low;
    uint16_t high;
};

Ticks read_ticks() {
    return {pc::peek_word(bios_data_segment, tick_count_low),
            pc::peek_word(bios_data_segment, tick_count_high)};
}

// a < b as unsigned 32-bit numbers, high words first.
bool below(Ticks a, Ticks b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }

// The count runs from 0 to 1800AFh in a day.
constexpr Ticks last_tick_of_day{0x00AF, 0x0018};

}  // namespace

void calibrate_delay() {
    delay_unit = 0;
    const Ticks start = read_ticks();
    Ticks now = start;
    while (now.low == start.low && now.high == start.high) now = read_ticks();
    // The window: from the count read after the edge through the tick two
    // later.
    const Ticks edge = read_ticks();
    Ticks limit = edge;
    limit.low = static_cast<uint16_t>(limit.low + 2);
    if (limit.low < 2) limit.high = static_cast<uint16_t>(limit.high + 1);
    if (below(limit, last_tick_of_day)) {
        for (;;) {
            now = read_ticks();
            if (below(limit, now)) break;
            ++delay_unit;
        }
    } else {
        // The count restarts at 0 after the last tick of the day, so it
        // never passes a limit this late: this window also ends when the
        // count falls below its start. (A BIOS that lets the count run on
        // past midnight ends it at limit.)
        for (;;) {
            now = read_ticks();
            if (below(limit, now) || below(now, edge)) break;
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
