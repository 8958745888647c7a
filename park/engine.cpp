#include "park/engine.h"

ParkState park_state;

namespace {

constexpr uint8_t int_fixed_disk = 0x13;

// The fixed-disk firmware for state.drive, with the function in AH as the
// caller set it: DL written, the rest of the block as it stands. One call
// for both functions.
[[gnu::noinline]] void fixed_disk_call(ParkState& state) {
    state.registers.set_dl(static_cast<uint8_t>(state.drive));
    pc::firmware_interrupt(int_fixed_disk, state.registers, state.registers);
}

}  // namespace

bool drive_missing(const ParkState& state) {
    return state.drive_count == 0 ||
           (state.registers.carry != 0 && state.registers.dl() == static_cast<uint8_t>(state.drive));
}

void query_drive(ParkState& state) {
    state.registers.set_ah(0x08);
    fixed_disk_call(state);
    state.cylinder = decode_cylinder(state.registers.cx);
    state.drive_count = state.registers.dl();
}

void park_drive(ParkState& state) {
    state.registers.cx = encode_cylinder(state.cylinder);
    state.registers.set_ah(0x0C);
    fixed_disk_call(state);
}
