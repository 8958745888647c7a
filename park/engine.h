// The park engine: asks the fixed-disk firmware (INT 13h) for each fixed
// disk's geometry and seeks its heads one cylinder beyond the highest one.
// It shows nothing; the front ends report after each step.
#pragma once

#include "platform/fixed_disk.h"
#include "platform/pc.h"

#include <cstdint>

struct ParkState {
    uint16_t drive = 0x80;      // firmware drive number; low byte goes to DL
    uint16_t drive_count = 0;   // DL of the last parameters reply, zero-extended
    uint16_t cylinder = 0;      // highest cylinder, then the park cylinder
    int16_t report_row = 3;     // full-screen program: window row of the next line
    int16_t report_column = 1;  // full-screen program: base column of the lines
    RegisterBlock registers{};  // the one block of every firmware call
    uint8_t seek_failed = 0;    // 1 once a seek came back with the carry set
};

extern ParkState park_state;

// Function 08h for state.drive: sets cylinder and drive_count. Only AH and DL
// of the block are written; every other byte goes out as the last reply left it.
void query_drive(ParkState& state);
// Function 0Ch to state.cylinder, with AH, DL and CX written and the rest of
// the block as the preceding 08h reply left it (DH = highest head).
void park_drive(ParkState& state);

// Whether the sequence is at the first fixed disk: the drive as DL has it
// is 80h.
inline bool first_drive(const ParkState& state) { return static_cast<uint8_t>(state.drive) == 0x80; }

// A missing drive answers function 08h with the carry set and every register
// but AH as it was, so DL still holds the drive number; a drive count of 0
// says the same. Reads the block after query_drive.
bool drive_missing(const ParkState& state);

// The steps of the park sequence, reported to the front end as they happen.
enum class ParkEvent : uint8_t {
    queried,     // query_drive ran: report drive and highest cylinder
    parked,      // park_drive ran to state.cylinder and the firmware took it: report it
    not_parked,  // the seek came back with the carry set: report AH of the reply
    next_drive,  // state.drive moved on to the second fixed disk
    one_drive,   // the firmware reports one fixed disk: the one-drive notice
    no_drive,    // the firmware reports none: the no-drive notice, nothing was sought
    no_answer,   // the second drive does not answer its parameters call: not sought
};

// The park sequence on state, from drive 80h. report(event) is called after
// each step, so that both front ends follow the same steps and add their own
// reports between them; the sequence has ended when this returns. A template,
// so that each front end's report is compiled into the steps.
template <class Report>
void park_sequence(ParkState& state, Report&& report) {
    state.drive = 0x80;
    state.seek_failed = 0;
    for (;;) {
        query_drive(state);
        if (drive_missing(state)) {
            // The first drive missing means no fixed disk at all; the second
            // one reported but silent is said so, and its cylinder (the
            // first drive's, left in CX) is not used.
            if (first_drive(state))
                report(ParkEvent::no_drive);
            else
                report(ParkEvent::no_answer);
            return;
        }
        report(ParkEvent::queried);
        // One beyond the highest cylinder; a drive whose highest cylinder is
        // already the last one the 10-bit field holds is parked there, never
        // wrapped round to cylinder 0 over the boot data.
        if (state.cylinder < highest_encodable_cylinder) ++state.cylinder;
        park_drive(state);
        // Parked only when the firmware took the seek; otherwise the report
        // gives the status byte of its reply.
        if (state.registers.carry != 0) {
            state.seek_failed = 1;
            report(ParkEvent::not_parked);
        } else {
            report(ParkEvent::parked);
        }
        // Only the first two drives are worked on, also when more are
        // reported: the report has room for two.
        if (!first_drive(state) || state.drive_count < 2) {
            if (first_drive(state)) report(ParkEvent::one_drive);
            return;
        }
        ++state.drive;
        report(ParkEvent::next_drive);
    }
}

// The program's exit status once the sequence has ended: 0 when every drive
// that answered was parked (or none answered), 1 when a seek failed.
inline int park_exit_status(const ParkState& state) { return state.seek_failed; }

// The report texts of a drive that was not parked (with the status byte AH
// of the seek reply as two upper-case hex digits) and of a second drive
// that does not answer, shared by both front ends.
inline constexpr char not_parked_text[] = "Not parked .. status %c%ch";
inline constexpr char no_answer_text[] = "Drive No %x does not answer .. ";
