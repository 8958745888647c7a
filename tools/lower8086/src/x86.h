// The 8086 registers and the MSP430 registers they hold.
#pragma once

#include <array>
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

// A function's register map: the fixed one above, or with the callee-saved
// registers (r4-r10) it saves at entry permuted among their places, so that
// its two most used ones are in DI and SI. The places are what the function
// saves and restores (push rN at entry, pop rN at each exit: a place each),
// so the caller finds every one as it left it.
struct RegisterMap {
    int in_di = 9;                // the MSP430 register DI holds
    int in_si = 10;               // the MSP430 register SI holds
    std::array<int8_t, 16> slot;  // the memory slot of a register not in one

    RegisterMap() {
        for (size_t r = 0; r < slot.size(); ++r) slot[r] = static_cast<int8_t>(r);
    }
    std::optional<R> of(int msp_reg) const {
        if (msp_reg == in_di) return R::di;
        if (msp_reg == in_si) return R::si;
        if (msp_reg == 9 || msp_reg == 10) return std::nullopt;
        return mapped(msp_reg);
    }
    int msp(R r) const {
        if (r == R::di) return in_di;
        if (r == R::si) return in_si;
        return msp_of(r);
    }
    bool identity() const { return in_di == 9 && in_si == 10; }
    int slot_of(int msp_reg) const {
        return msp_reg >= 0 && msp_reg < 16 ? slot[static_cast<size_t>(msp_reg)] : msp_reg;
    }
};

}  // namespace lower8086
