// The cylinder field of CX in the fixed-disk firmware calls (INT 13h): CH
// holds cylinder bits 7-0, CL bits 7-6 cylinder bits 9-8 and CL bits 5-0 the
// sector (for function 08h the sectors per track). The field is 10 bits wide:
// cylinders 0 to 1023.
#pragma once

#include <cstdint>

inline constexpr uint16_t cx_cylinder_mask = 0x00C0;    // cylinder bits 9-8 as they lie in CL
inline constexpr uint16_t cx_sector_mask = 0x003F;      // the sector bits of CL
inline constexpr uint16_t cylinder_high_mask = 0x0300;  // cylinder bits 9-8 of a cylinder
inline constexpr uint16_t highest_encodable_cylinder = 1023;

// CX of a firmware reply -> cylinder 0 to 1023 (sector bits dropped).
constexpr uint16_t decode_cylinder(uint16_t cx) {
    return static_cast<uint16_t>(((cx & cx_cylinder_mask) * 4U) | (cx >> 8U));
}
// Cylinder 0 to 1023 -> CX with sector bits 0 (OR the sector in). Bits 15-10
// of the cylinder are lost.
constexpr uint16_t encode_cylinder(uint16_t cylinder) {
    return static_cast<uint16_t>(((cylinder & cylinder_high_mask) >> 2U) | ((cylinder & 0x00FFU) << 8U));
}
