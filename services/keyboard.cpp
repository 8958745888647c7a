/*
 * Each service loads a zeroed register block and makes one INT 21h call; the two that take keys
 * first bring the hardware cursor up to date.
 */
#include "services/keyboard.h"

#include "platform/pc.h"
#include "platform/screen.h"

namespace {

constexpr uint8_t int_dos = 0x21;

uint16_t dos(RegisterBlock& r) { return pc::firmware_interrupt(int_dos, r, r); }

void set_break_checking(uint8_t on) {
    RegisterBlock r{};
    r.ax = 0x3301;
    r.set_dl(on);
    dos(r);
}

}  // namespace

void break_off() { set_break_checking(0); }
void break_on() { set_break_checking(1); }

int16_t poll_key() {
    scr_place_cursor();
    RegisterBlock r{};
    r.set_ah(0x06);
    // DL FFh makes function 06h read a key; other values would be printed.
    r.set_dl(0xFF);
    // Direct console input: the zero flag says that no character is waiting.
    if ((dos(r) & pc::zero_flag) != 0) return -1;
    return r.al();
}

int16_t read_key() {
    scr_place_cursor();
    RegisterBlock r{};
    r.set_ah(0x07);
    dos(r);
    return r.al();
}
