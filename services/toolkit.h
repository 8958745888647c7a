// Toolkit start-up and shutdown, and the DOS critical-error handler.
//
// A program on the toolkit calls toolkit_open once before it uses the
// toolkit and toolkit_close once before it returns to DOS. toolkit_open puts
// the critical-error handler in place, detects the display, keeps the screen
// and the cursor shape, turns Ctrl-Break checking off and calibrates
// delay_unit against the BIOS timer; toolkit_close gives back the video mode,
// the screen, Ctrl-Break checking (on) and the cursor shape. The handler
// stays installed until the program ends.
#pragma once

#include "platform/pc.h"

#include <cstdint>

// 1 once a critical error has occurred since the last toolkit_open.
extern uint8_t critical_error_flag;
// Passes of the calibration loop over about three timer periods, / 104.
extern uint16_t delay_unit;

void toolkit_open();
void toolkit_close();

// Entered by DOS through the critical-error hook in the middle of a failing
// DOS call, never by the program. Shows the problem in an error box, waits
// for Esc and fails the DOS call: it does not return.
int16_t critical_error_handler(uint16_t device_word, uint16_t error_word, pc::FarPointer device_header);

// The calibration alone (step 7 of toolkit_open), for programs that want to
// measure again.
void calibrate_delay();
