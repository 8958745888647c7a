// The park engine: asks the fixed-disk firmware (INT 13h) for each fixed
// disk's geometry and seeks its heads one cylinder beyond the highest one.
// It shows nothing; the front ends report after each step.
#pragma once

#include "platform/pc.h"

#include <cstdint>

struct ParkState {
    uint8_t drive = 0x80;           // firmware drive number, for DL
    uint8_t drive_count = 0;        // DL of the last parameters reply
    uint16_t cylinder = 0;          // highest cylinder, then the park cylinder
    int16_t report_row = 3;         // full-screen program: window row of the next line
    int16_t report_column = 1;      // full-screen program: base column of the lines
    RegisterBlock registers{};      // the one block of every firmware call
    uint8_t phase = 0;              // where the park sequence stands (engine.cpp)
    uint8_t drives_not_parked = 0;  // seeks answered with the carry set
};

extern ParkState park_state;
inline constexpr uint16_t cx_cylinder_mask = 0x00C0;    // cylinder bits 9-8 as they lie in CL
inline constexpr uint16_t cylinder_high_mask = 0x0300;  // cylinder bits 9-8 of a cylinder
inline constexpr uint16_t highest_encodable_cylinder = 1023;

// CX of a function 08h reply -> cylinder 0 to 1023 (sector bits dropped).
constexpr uint16_t decode_cylinder(uint16_t cx) {
    return static_cast<uint16_t>(((cx & cx_cylinder_mask) << 2U) | (cx >> 8U));
}
// Cylinder 0 to 1023 -> CX for function 0Ch, sector bits 0. Bits 15-10 are lost.
constexpr uint16_t encode_cylinder(uint16_t cylinder) {
    return static_cast<uint16_t>(((cylinder & cylinder_high_mask) >> 2U) | ((cylinder & 0x00FFU) << 8U));
}

// Function 08h for state.drive: sets cylinder and drive_count. Only AH and DL
// of the block are written; every other byte goes out as the last reply left it.
void query_drive(ParkState& state);
// Function 0Ch to state.cylinder, with AH, DL and CX written and the rest of
// the block as the preceding 08h reply left it (DH = highest head).
void park_drive(ParkState& state);

// The park sequence, one event at a time, so that both front ends follow the
// same steps and add their own reports between them.
enum class ParkEvent : uint8_t {
    queried,     // query_drive ran: report drive and highest cylinder
    parked,      // park_drive ran to state.cylinder and the firmware took it: report it
    not_parked,  // the seek came back with the carry set: report AH of the reply
    next_drive,  // state.drive moved on to the second fixed disk
    one_drive,   // the firmware reports one fixed disk: the one-drive notice
    no_drive,    // the firmware reports none: the no-drive notice, nothing was sought
    no_answer,   // the second drive does not answer its parameters call: not sought
    finished,    // the sequence has ended
};

// Starts the sequence anew on state (drive 80h).
void park_sequence_start(ParkState& state);
ParkEvent park_sequence_next(ParkState& state);
// The program's exit status once the sequence has ended: 0 when every drive
// that answered was parked (or none answered), 1 when a seek failed.
inline int park_exit_status(const ParkState& state) { return state.drives_not_parked != 0 ? 1 : 0; }

// The report texts of a drive that was not parked (with the status byte AH
// of the seek reply as two upper-case hex digits) and of a second drive
// that does not answer, shared by both front ends.
inline constexpr char not_parked_text[] = "Not parked .. status %c%ch";
inline constexpr char no_answer_text[] = "Drive No %x does not answer .. ";
constexpr char hex_digit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' - 10 + value);
}
