#include "park/park_console.h"

#include "park/command_line.h"
#include "park/engine.h"
#include "platform/helpers.h"

// The report goes out as fixed texts, each with its own CR LF, and the
// cylinders through a small decimal writer: no general formatter, which
// keeps the program small.
namespace {

constexpr char usage[] =
    "Parks the heads of the fixed disks.\r\n"
    "\r\n"
    "PARKCON [/?]\r\n"
    "\r\n"
    "Errorlevel 0 parked, 1 not parked.\r\n"
    "Runs on any 8086-class PC with 4 KB of memory free.\r\n";

// The texts whose changing characters are set before they go out, and the
// cylinder's digits (in BSS).
struct Texts {
    char query[34];
    char not_parked[30];
};
constexpr Texts initial_texts{"\r\nLast track on drive No 1 is .. ", " - Not parked .. status XXh\r\n"};
Texts texts = initial_texts;
constexpr uint16_t query_drive_at = 25;
constexpr uint16_t not_parked_status_at = 24;
char digits[6];  // five digits and the terminating zero

// Writes text, then the cylinder of the park state in decimal.
void out_cylinder(const char* text) {
    write_raw(text);
    char* p = digits + 5;
    uint16_t value = park_state.cylinder;
    do {
        *--p = static_cast<char>('0' + value % 10U);
        value = static_cast<uint16_t>(value / 10U);
    } while (value != 0);
    write_raw(p);
}

}  // namespace

void reset_park_console_state() {
    texts = initial_texts;
    for (char& c : digits) c = '\0';
}

int park_console_main() {
    const int16_t refused = park_command_line(usage);
    if (refused >= 0) return refused;
    ParkState& s = park_state;
    park_sequence(s, [&](ParkEvent event) {
        switch (event) {
            case ParkEvent::queried:
                texts.query[query_drive_at] = static_cast<char>('0' + (s.drive - 0x7FU));
                out_cylinder(texts.query);
                break;
            // The query line's " - " comes with what follows it.
            case ParkEvent::parked:
                out_cylinder(" - Parked at track ");
                write_raw("\r\n");
                break;
            case ParkEvent::not_parked: {
                // AH of the reply, high digit first.
                uint8_t status = s.registers.ah();
                for (char* p = texts.not_parked + not_parked_status_at; *p != 'h'; ++p) {
                    *p = hex_digit(status >> 4U);
                    status = static_cast<uint8_t>(status << 4U);
                }
                write_raw(texts.not_parked);
                break;
            }
            case ParkEvent::no_answer: write_raw("\r\nDrive No 2 does not answer .. \r\n"); break;
            case ParkEvent::next_drive: break;
            // The two notices share their end (the linker keeps one copy of
            // a text that ends another).
            case ParkEvent::one_drive:
                write_raw("\r\nOnly one");
                write_raw(" hard drive installed .. \r\n");
                break;
            case ParkEvent::no_drive: write_raw("\r\nNo hard drive installed .. \r\n"); break;
        }
    });
    return park_exit_status(s);
}
