// What the real-mode PC layer needs of the .COM program's own addresses: it
// runs in one segment (CS = DS = ES = SS), and a near pointer is an offset
// in it.
#pragma once

#include <cstdint>

inline uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

// The program's segment (CS), from platform/dos/pc_dos_calls.S.
uint16_t own_segment() __asm__("pc_own_segment");
