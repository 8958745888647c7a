// The 8086 registers and the MSP430 registers they hold.
#pragma once

#include <cstdint>
#include <optional>

namespace lower8086 {

// In the order of their 8086 encoding.
enum class R : uint8_t { ax, cx, dx, bx, sp, bp, si, di };

constexpr uint8_t bit(R r) { return static_cast<uint8_t>(1U << static_cast<int>(r)); }
constexpr bool byte_capable(R r) { return r == R::ax || r == R::bx || r == R::cx || r == R::dx; }
constexpr bool base_capable(R r) { return r == R::bx || r == R::si || r == R::di || r == R::bp; }

// The register's name, or its low byte's.
constexpr const char* reg_name(R r, bool byte = false) {
    constexpr const char* words[] = {"ax", "cx", "dx", "bx", "sp", "bp", "si", "di"};
    constexpr const char* lows[] = {"al", "cl", "dl", "bl", "?", "?", "?", "?"};
    return byte ? lows[static_cast<int>(r)] : words[static_cast<int>(r)];
}
constexpr const char* high_name(R r) {
    constexpr const char* highs[] = {"ah", "ch", "dh", "bh", "?", "?", "?", "?"};
    return highs[static_cast<int>(r)];
}

// The register map: r12 = AX, r13 = DX (a 32-bit value is DX:AX, as MUL
// and DIV want it), r14 = CX, r10 = SI, r9 = DI. The others live in memory.
constexpr std::optional<R> mapped(int msp_reg) {
    switch (msp_reg) {
        case 12: return R::ax;
        case 13: return R::dx;
        case 14: return R::cx;
        case 10: return R::si;
        case 9: return R::di;
        default: return std::nullopt;
    }
}
constexpr int msp_of(R r) {
    switch (r) {
        case R::ax: return 12;
        case R::dx: return 13;
        case R::cx: return 14;
        case R::si: return 10;
        case R::di: return 9;
        default: return -1;
    }
}

}  // namespace lower8086
