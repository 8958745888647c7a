// Keyboard and Ctrl-Break services, one DOS call each.
#pragma once

#include "platform/key_codes.h"

#include <cstdint>

void break_off();
void break_on();
int16_t poll_key();  // -1 when no character is waiting
int16_t read_key();  // waits; 0 announces an extended key, whose code comes next
