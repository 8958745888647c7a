// The full-screen park program: the park report in a framed window in the
// middle of the screen, one key to return to DOS.
#pragma once

#include "platform/screen.h"

#include <cstdint>

extern char report_line[80];
extern TextPosition start_position;

int park_screen_main();
