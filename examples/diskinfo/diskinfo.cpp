// Disk information: lists the geometry of each fixed disk as the firmware
// reports it (INT 13h function 08h) in a framed window, then offers to park
// the heads of every disk one cylinder beyond the last (function 0Ch).
//
// The window stays on the screen when the program ends, with a line that
// says what was done. Exit status: 0 parked (or no fixed disk), 1 a seek
// failed, 2 the heads were left where they were.
#include "platform/fixed_disk.h"
#include "platform/helpers.h"
#include "platform/pc.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "services/toolkit.h"
#include "toolkit/colours.h"
#include "toolkit/question.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

#include <cstdint>

namespace {

constexpr uint8_t int_fixed_disk = 0x13;
constexpr uint16_t first_drive = 0x80;
constexpr uint16_t most_listed = 4;

constexpr int16_t top = 2;
constexpr int16_t left = 10;
constexpr int16_t right = 70;
constexpr int16_t shadow_right = 2;
constexpr int16_t explode = 1;

struct Geometry {
    uint16_t cylinders;  // count: highest cylinder + 1
    uint16_t heads;
    uint16_t sectors;
};

Geometry disks[most_listed];
uint16_t disk_count = 0;
char line[80];

// Function 08h for one drive; false when the firmware says it is not there.
bool read_geometry(uint16_t drive, Geometry& geometry, uint16_t& count) {
    RegisterBlock r{};
    r.ax = 0x0800;
    r.dx = drive;
    pc::firmware_interrupt(int_fixed_disk, r, r);
    if (r.carry != 0 || r.ah() != 0) return false;
    geometry = {static_cast<uint16_t>(decode_cylinder(r.cx) + 1U), static_cast<uint16_t>(r.dh() + 1U),
                static_cast<uint16_t>(r.cx & cx_sector_mask)};
    count = r.dl();
    return true;
}

void find_disks() {
    uint16_t count = 0;
    if (!read_geometry(first_drive, disks[0], count) || count == 0) return;
    if (count > most_listed) count = most_listed;
    disk_count = 1;
    uint16_t ignored = 0;
    while (disk_count < count && read_geometry(first_drive + disk_count, disks[disk_count], ignored))
        ++disk_count;
}

// Seeks head 0 of the drive to one cylinder past its last, or to the last
// the cylinder field can carry; true when the firmware reports success.
bool park(uint16_t drive, const Geometry& geometry) {
    uint16_t cylinder = geometry.cylinders;
    if (cylinder > highest_encodable_cylinder) cylinder = highest_encodable_cylinder;
    RegisterBlock r{};
    r.ax = 0x0C00;
    r.cx = static_cast<uint16_t>(encode_cylinder(cylinder) | 1U);
    r.dx = drive;
    pc::firmware_interrupt(int_fixed_disk, r, r);
    return r.carry == 0 && r.ah() == 0;
}

void write_at(int16_t row, int16_t column, int16_t colour, const char* text) {
    set_text_colour(colour);
    scr_set_text_position(row, column);
    scr_out_text(text);
}

void list_disks() {
    for (uint16_t i = 0; i < disk_count; ++i) {
        const Geometry& g = disks[i];
        // Capacity in tenths of a MiB: sectors of 512 bytes, 2 per KiB.
        const uint32_t kib = uint32_t{g.cylinders} * g.heads * g.sectors / 2U;
        const uint32_t tenths = kib * 10U / 1024U;
        format_text(line, sizeof line, "Drive %xh  %u/%u/%u  %" FORMAT_U32 ".%" FORMAT_U32 " MiB",
                    static_cast<uint16_t>(first_drive + i), g.cylinders, g.heads, g.sectors, tenths / 10U,
                    tenths % 10U);
        write_at(static_cast<int16_t>(3 + i), 3, colour::white, line);
    }
}

}  // namespace

int diskinfo_main() {
    toolkit_open();
    find_disks();
    const uint16_t rows = disk_count == 0 ? 1 : disk_count;
    const auto status_row = static_cast<int16_t>(rows + 4);
    draw_window(colour::blue, shadow_right, colour::yellow, top, left,
                static_cast<int16_t>(top + status_row + 1), right, explode);
    write_at(1, 3, colour::yellow, "Fixed disks: cylinders/heads/sectors, size");

    int result = 0;
    if (disk_count == 0) {
        write_at(3, 3, colour::white, "No fixed disk installed");
        write_at(status_row, 3, colour::white, "Nothing to park");
    } else {
        list_disks();
        const int16_t answer = ask_yes_no("Park the heads of every fixed disk");
        // The question box leaves the text window on its own inside: back
        // to the inside of the disk window.
        scr_set_text_window(top + 1, left + 1, static_cast<int16_t>(top + status_row), right - 1);
        if (answer == 'Y') {
            for (uint16_t i = 0; i < disk_count; ++i) {
                const auto row = static_cast<int16_t>(3 + i);
                if (park(first_drive + i, disks[i])) {
                    write_at(row, 40, colour::light_green, "parked");
                } else {
                    write_at(row, 40, colour::light_red, "seek failed");
                    result = 1;
                }
            }
            if (result == 0)
                write_at(status_row, 3, colour::light_green, "Heads parked: the PC may be switched off");
            else
                write_at(status_row, 3, colour::light_red, "A seek failed: do not switch off yet");
        } else {
            write_at(status_row, 3, colour::white, "Heads not parked");
            result = 2;
        }
    }

    // Leave the window on the screen: the whole screen as the text window,
    // the cursor below the box in its own shape, Ctrl-Break checking on.
    set_colours(colour::light_grey, colour::black);
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(static_cast<int16_t>(top + status_row + 3), 1);
    break_on();
    restore_cursor();
    return result;
}

PC_PROGRAM(diskinfo_main, "diskinfo")
