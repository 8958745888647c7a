#include "park/engine.h"

ParkState park_state;

namespace {

constexpr uint8_t int_fixed_disk = 0x13;

// Function `function` of the fixed-disk firmware for state.drive: AH and DL
// written, the rest of the block as it stands. One call for both functions.
[[gnu::noinline]] void fixed_disk_call(ParkState& state, uint8_t function) {
    state.registers.set_ah(function);
    state.registers.set_dl(state.drive);
    pc::firmware_interrupt(int_fixed_disk, state.registers, state.registers);
}

}  // namespace

bool drive_missing(const ParkState& state) {
    return state.drive_count == 0 || (state.registers.carry != 0 && state.registers.dl() == state.drive);
}

void query_drive(ParkState& state) {
    fixed_disk_call(state, 0x08);
    state.cylinder = decode_cylinder(state.registers.cx);
    state.drive_count = state.registers.dl();
}

void park_drive(ParkState& state) {
    state.registers.cx = encode_cylinder(state.cylinder);
    fixed_disk_call(state, 0x0C);
}
