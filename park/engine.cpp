#include "park/engine.h"

ParkState park_state;

namespace {

enum class Phase : uint8_t { query, park, after_park, finished };

constexpr uint8_t int_fixed_disk = 0x13;

// A missing drive answers function 08h with the carry set and every register
// but AH as it was, so DL still holds the drive number: no fixed disk there.
bool drive_missing(const ParkState& state) {
    return state.drive_count == 0 ||
           (state.registers.carry != 0 && state.registers.dl() == state.drive);
}

// Function `function` of the fixed-disk firmware for state.drive: AH and DL
// written, the rest of the block as it stands. One call for both functions.
[[gnu::noinline]] void fixed_disk_call(ParkState& state, uint8_t function) {
    state.registers.set_ah(function);
    state.registers.set_dl(state.drive);
    pc::firmware_interrupt(int_fixed_disk, state.registers, state.registers);
}

}  // namespace

void query_drive(ParkState& state) {
    fixed_disk_call(state, 0x08);
    state.cylinder = decode_cylinder(state.registers.cx);
    state.drive_count = state.registers.dl();
}

void park_drive(ParkState& state) {
    state.registers.cx = encode_cylinder(state.cylinder);
    fixed_disk_call(state, 0x0C);
}

void park_sequence_start(ParkState& state) {
    state.drive = 0x80;
    state.drives_not_parked = 0;
    state.phase = static_cast<uint8_t>(Phase::query);
}

ParkEvent park_sequence_next(ParkState& state) {
    auto next = [&state](Phase p, ParkEvent e) {
        state.phase = static_cast<uint8_t>(p);
        return e;
    };
    switch (static_cast<Phase>(state.phase)) {
        case Phase::query:
            query_drive(state);
            if (drive_missing(state)) {
                // The first drive missing means no fixed disk at all; the
                // second one reported but silent is said so, and its
                // cylinder (the first drive's, left in CX) is not used.
                return next(Phase::finished,
                            state.drive == 0x80 ? ParkEvent::no_drive : ParkEvent::no_answer);
            }
            return next(Phase::park, ParkEvent::queried);
        case Phase::park:
            // One beyond the highest cylinder; a drive whose highest cylinder
            // is already the last one the 10-bit field holds is parked there,
            // never wrapped round to cylinder 0 over the boot data.
            state.cylinder = static_cast<uint16_t>(state.cylinder + 1U);
            if (state.cylinder > highest_encodable_cylinder) state.cylinder = highest_encodable_cylinder;
            park_drive(state);
            // Parked only when the firmware took the seek; otherwise the
            // report gives the status byte of its reply.
            if (state.registers.carry != 0) {
                ++state.drives_not_parked;
                return next(Phase::after_park, ParkEvent::not_parked);
            }
            return next(Phase::after_park, ParkEvent::parked);
        case Phase::after_park:
            if (state.drive == 0x80 && state.drive_count >= 2) {
                // Only the first two drives are worked on, also when more are
                // reported: the report has room for two.
                ++state.drive;
                return next(Phase::query, ParkEvent::next_drive);
            }
            return next(Phase::finished, state.drive == 0x80 ? ParkEvent::one_drive : ParkEvent::finished);
        case Phase::finished: break;
    }
    return ParkEvent::finished;
}
