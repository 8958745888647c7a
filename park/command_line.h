#pragma once
// The park programs' command line. A park program takes no arguments but /?,
// and guesses at none: anything else is refused before a drive is sought.

#include <cstdint>

// Reads the command tail up to its CR, never past the program segment
// prefix. An empty tail (nothing but blanks, tabs or other control bytes)
// returns -1: the park goes ahead. "/?" as the first word writes usage (its own CR LF line ends)
// to standard output and returns 0; any other first word writes one line
// naming it and returns 1. The result other than -1 is the exit status.
int16_t park_command_line(const char* usage);

// The word buffer as at load (the tests run many programs in one process).
void reset_command_line_state();
