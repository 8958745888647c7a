#include "park/park_console.h"

#include "park/command_line.h"
#include "park/engine.h"
#include "platform/helpers.h"
#include "platform/pc.h"

// The report goes out as fixed texts, each with its own CR LF, and the few
// numbers through a small decimal writer: no general formatter, which keeps
// the program small.
namespace {

constexpr char usage[] =
    "Parks the heads of the fixed disks beyond their last cylinder.\r\n"
    "\r\n"
    "PARKCON [/?]\r\n"
    "\r\n"
    "Errorlevel 0: all parked (or no drive), 1: a seek failed.\r\n";

void out(const char* text) { write_raw(text); }

// Writes value in decimal, without leading zeros.
void out_decimal(uint16_t value) {
    static char digits[6];  // five digits and the terminating zero, in BSS
    char* p = digits + 5;
    do {
        *--p = static_cast<char>('0' + value % 10U);
        value = static_cast<uint16_t>(value / 10U);
    } while (value != 0);
    out(p);
}

}  // namespace

int park_console_main() {
    const int16_t refused = park_command_line(usage);
    if (refused >= 0) return refused;
    ParkState& s = park_state;
    park_sequence_start(s);
    for (;;) {
        switch (park_sequence_next(s)) {
            case ParkEvent::queried:
                out("\r\nLast track on drive No ");
                out_decimal(static_cast<uint16_t>(s.drive - 0x7FU));
                out(" is .. ");
                out_decimal(s.cylinder);
                out(" - ");
                break;
            case ParkEvent::parked:
                out("Parked at track ");
                out_decimal(s.cylinder);
                out("\r\n");
                break;
            case ParkEvent::next_drive: break;
            case ParkEvent::one_drive: out("\r\nOnly one hard drive installed .. \r\n"); break;
            case ParkEvent::no_drive: out("\r\nNo hard drive installed .. \r\n"); break;
            case ParkEvent::finished: return 0;
        }
    }
}
