// A reference MSP430 for the tests: runs a function of the parsed model
// instruction by instruction, as the MSP430 family user's guide (SLAU144)
// defines each one, over 64 KiB of memory. It knows the subset the lowering
// takes; anything else is a test error.
#pragma once

#include "model.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace lower8086::test {

struct Msp430State {
    std::array<uint16_t, 16> r{};  // r0 (PC) is not used: execution follows the instruction list
    bool n = false, z = false, c = false, v = false;
    std::array<uint8_t, 0x10000> mem{};

    uint16_t word(uint16_t a) const {
        return static_cast<uint16_t>(mem[a] | (mem[static_cast<uint16_t>(a + 1)] << 8));
    }
    void set_word(uint16_t a, uint16_t value) {
        mem[a] = static_cast<uint8_t>(value);
        mem[static_cast<uint16_t>(a + 1)] = static_cast<uint8_t>(value >> 8);
    }
    // The status register as the MSP430 shows it (C bit 0, Z bit 1, N bit 2,
    // V bit 8; the other bits 0 here).
    uint16_t sr() const {
        return static_cast<uint16_t>((c ? 1 : 0) | (z ? 2 : 0) | (n ? 4 : 0) | (v ? 0x100 : 0));
    }
};

class Msp430Model {
  public:
    // symbols: the values of the names the code uses (data, cells, functions).
    // on_call: what a call to an address does (the tests' callee).
    Msp430Model(std::map<std::string, uint16_t> symbols, std::function<void(Msp430State&, uint16_t)> on_call)
        : symbols_(std::move(symbols)), on_call_(std::move(on_call)) {}

    // Runs fn from its first instruction until the ret that pops the
    // return address at r1 on entry (or a step limit); throws
    // std::runtime_error for what it does not know.
    void run(const Function& fn, Msp430State& s) const;

    // The address or value an expression names (numbers, symbols, sums).
    uint16_t evaluate(const std::string& expr) const;

    // The address a memory operand names with the registers as they are.
    uint16_t address_of(const Operand& o, const Msp430State& s) const;

  private:
    std::map<std::string, uint16_t> symbols_;
    std::function<void(Msp430State&, uint16_t)> on_call_;
};

}  // namespace lower8086::test
