// Where the BIOS keeps its state in the data area at segment 0040h, and the
// timer's rate: shared by the emulated PC's memory, timer and firmware
// services.
#pragma once

#include <cstdint>

namespace emu {

// BIOS data area offsets (segment 0040h).
inline constexpr uint32_t bda = 0x400;
inline constexpr uint32_t bda_equipment = bda + 0x10;
inline constexpr uint32_t bda_video_mode = bda + 0x49;
inline constexpr uint32_t bda_columns = bda + 0x4A;
inline constexpr uint32_t bda_cursor_pos = bda + 0x50;  // 8 pages, column then row
inline constexpr uint32_t bda_cursor_shape = bda + 0x60;
inline constexpr uint32_t bda_active_page = bda + 0x62;
inline constexpr uint32_t bda_crtc_base = bda + 0x63;
inline constexpr uint32_t bda_ticks = bda + 0x6C;
inline constexpr uint32_t bda_midnight = bda + 0x70;
inline constexpr uint32_t bda_disk_count = bda + 0x75;
inline constexpr uint32_t bda_rows = bda + 0x84;  // rows - 1, kept by EGA and VGA BIOSes
static_assert(bda_ticks == 0x46C && bda_midnight + 1 == 0x471, "the tick area the reads update");

inline constexpr uint32_t ticks_per_day = 0x1800B0;  // the count runs 0 to 1800AFh
inline constexpr double ticks_per_second = 1193180.0 / 65536.0;

}  // namespace emu
