#include "park/park_console.h"

#include "park/command_line.h"
#include "park/engine.h"
#include "platform/helpers.h"

namespace {

constexpr char usage[] =
    "Parks the heads of the fixed disks beyond their last cylinder and reports\r\n"
    "each drive on standard output.\r\n"
    "\r\n"
    "PARKCON [/?]\r\n"
    "\r\n"
    "Errorlevel 0: every drive found was parked (or none was found)\r\n"
    "           1: a seek failed: that drive was not parked\r\n";

}  // namespace

int park_console_main() {
    const int16_t refused = park_command_line(usage);
    if (refused >= 0) return refused;
    ParkState& s = park_state;
    park_sequence_start(s);
    for (;;) {
        switch (park_sequence_next(s)) {
            case ParkEvent::queried:
                print_text("\nLast track on drive No %x is .. %u - ", s.drive - 0x7FU, s.cylinder);
                break;
            case ParkEvent::parked: print_text("Parked at track %d\n", s.cylinder); break;
            case ParkEvent::not_parked:
                print_text(not_parked_text, hex_digit(s.registers.ah() >> 4U),
                           hex_digit(s.registers.ah() & 0xFU));
                print_text("\n");
                break;
            case ParkEvent::no_answer:
                print_text("\n");
                print_text(no_answer_text, s.drive - 0x7FU);
                print_text("\n");
                break;
            case ParkEvent::next_drive: break;
            case ParkEvent::one_drive: print_text("\nOnly one hard drive installed .. \n"); break;
            case ParkEvent::no_drive: print_text("\nNo hard drive installed .. \n"); break;
            case ParkEvent::finished: return park_exit_status(s);
        }
    }
}
