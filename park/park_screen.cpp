#include "park/park_screen.h"

#include "park/command_line.h"
#include "park/engine.h"
#include "platform/helpers.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/window.h"

char report_line[80];
TextPosition start_position{};

namespace {

// The report window: screen rows 7 to 17, columns 20 to 60; its inside, the
// text window, is rows 8 to 16 and columns 21 to 59.
constexpr int16_t window_top = 7;
constexpr int16_t window_left = 20;
constexpr int16_t window_bottom = 17;
constexpr int16_t window_right = 60;
constexpr int16_t prompt_row = 9;
constexpr int16_t notice_row = 6;

constexpr int16_t colour_text = colour::white;
constexpr int16_t colour_park_line = colour::yellow;
// A drive that was not parked stands out from the parked ones: light red on
// a colour display; blinking and bright on a monochrome one, where every
// bright colour looks the same.
constexpr int16_t colour_not_parked = colour::light_red;
constexpr int16_t colour_not_parked_mono = colour::white + colour::blink;
constexpr int16_t colour_off = colour::white + colour::blink;
constexpr int16_t colour_closing = colour::light_grey;
constexpr int16_t colour_border = colour::light_red;

// While the window is up, palette index 1 (the window's background) shows
// dark green; afterwards blue again.
constexpr int32_t colour_window_background = 0x001000;
constexpr int32_t colour_blue = 0x2A0000;

void write_at(int16_t row, int16_t column, const char* text) {
    scr_set_text_position(row, column);
    scr_out_text(text);
}

void report_query(ParkState& s) {
    format_text(report_line, sizeof report_line, "Last track on drive No %x is .. %u", s.drive - 0x7FU,
                s.cylinder);
    write_at(s.report_row, static_cast<int16_t>(s.report_column + 1), report_line);
    ++s.report_row;
}

void report_park(const ParkState& s) {
    if (s.registers.carry != 0) {
        format_text(report_line, sizeof report_line, not_parked_text, hex_digit(s.registers.ah() >> 4U),
                    hex_digit(s.registers.ah() & 0xFU));
        set_text_colour(mono_display == 1 ? colour_not_parked_mono : colour_not_parked);
    } else {
        format_text(report_line, sizeof report_line, "Parked at track %u", s.cylinder);
        set_text_colour(colour_park_line);
    }
    write_at(s.report_row, static_cast<int16_t>(s.report_column + 8), report_line);
    set_text_colour(colour_text);
}

void report_notice(ParkState& s, const char* notice) {
    s.report_row = notice_row;
    write_at(s.report_row, static_cast<int16_t>(s.report_column + 3), notice);
}

constexpr char usage[] =
    "Parks the heads of the fixed disks beyond their last cylinder, shows what\r\n"
    "it did in a window and waits for a key.\r\n"
    "\r\n"
    "PARKSCR [/?]\r\n"
    "\r\n"
    "Errorlevel 0: every drive found was parked (or none was found)\r\n"
    "           1: a seek failed: that drive was not parked\r\n";

// The park sequence, each step's report in the window.
void park_all(ParkState& s) {
    park_sequence(s, [&s](ParkEvent event) {
        switch (event) {
            case ParkEvent::queried: report_query(s); break;
            case ParkEvent::parked:
            case ParkEvent::not_parked: report_park(s); break;
            case ParkEvent::no_answer:
                // In the place of the query line; no park line follows.
                format_text(report_line, sizeof report_line, no_answer_text, s.drive - 0x7FU);
                write_at(s.report_row, static_cast<int16_t>(s.report_column + 1), report_line);
                break;
            case ParkEvent::next_drive: s.report_row = static_cast<int16_t>(s.report_row + 2); break;
            case ParkEvent::one_drive: report_notice(s, "Only one hard drive installed .. "); break;
            case ParkEvent::no_drive: report_notice(s, "No hard drive installed .. "); break;
        }
    });
}

}  // namespace

int park_screen_main() {
    const int16_t refused = park_command_line(usage);
    if (refused >= 0) return refused;
    ParkState& s = park_state;
    start_position = scr_get_text_position();
    detect_display();
    if (display_kind != 0) scr_remap_palette(1, colour_window_background);
    draw_window(1, 1, colour_border, window_top, window_left, window_bottom, window_right, 0);

    set_text_colour(colour_text);
    write_at(1, 5, " - FIXED DISK PARK UTILITY -");
    park_all(s);

    write_at(prompt_row, static_cast<int16_t>(s.report_column + 1), "Hit any key for DOS, or SWITCH ");
    set_text_colour(colour_off);
    scr_out_text("OFF");
    read_key();

    scr_set_text_position(prompt_row, static_cast<int16_t>(s.report_column + 1));
    set_text_colour(colour_closing);
    scr_out_text("  OK, you have been returned to DOS");

    if (display_kind != 0) scr_remap_palette(1, colour_blue);
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(start_position.row, start_position.column);
    return park_exit_status(s);
}
