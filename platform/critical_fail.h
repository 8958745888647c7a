// The fail return of a critical-error handler: the handler leaves DOS's
// frame for good and the program resumes behind its INT 21h with the result
// DOS gives a failed call of that function. Which registers come back is
// decided here, once, for the real-mode fail return (platform/dos) and the
// emulated PC (platform/emu) alike.
#pragma once

#include <cstdint>

// What the program finds after its INT 21h: AX, and whether carry is set
// (otherwise the flags are as at the call).
struct CriticalFailReturn {
    uint16_t ax;
    bool carry;
};

// The older functions that report a failure with AL = FFh.
constexpr bool dos_fails_with_al_ff(uint8_t function) {
    switch (function) {
        case 0x0F:
        case 0x10:
        case 0x11:
        case 0x12:
        case 0x13:
        case 0x16:
        case 0x17:
        case 0x1C:
        case 0x23:
        case 0x29:
        case 0x2B:
        case 0x2D:
        case 0x33:
        case 0x36: return true;
        default: return false;
    }
}

// ax: the program's AX at its INT 21h (AH the function). Functions 38h and
// later fail with carry set and AX = code; the older ones above with
// AL = FFh; every other one comes back with AX as it went in.
constexpr CriticalFailReturn critical_fail_return(uint16_t ax, int16_t code) {
    const auto function = static_cast<uint8_t>(ax >> 8U);
    if (function >= 0x38) return {static_cast<uint16_t>(code), true};
    if (dos_fails_with_al_ff(function)) return {static_cast<uint16_t>(ax | 0x00FFU), false};
    return {ax, false};
}
