// What the lowering needs to know of each instruction of a function before
// it writes any code: which MSP430 flags and register bytes are read later,
// what the x86 carry flag means at that point, how far the stack pointer is
// from its value at entry, and whether BP still holds a copy of it.
#pragma once

#include "model.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lower8086 {

// MSP430 status flags.
using FlagSet = uint8_t;
inline constexpr FlagSet flag_c = 1;
inline constexpr FlagSet flag_z = 2;
inline constexpr FlagSet flag_n = 4;
inline constexpr FlagSet flag_v = 8;
inline constexpr FlagSet all_flags = 15;

// What x86 CF says about the MSP430 carry. x86 SF, ZF and OF are always the
// MSP430 N, Z and V where those are read; the carry differs by instruction.
enum class Sense : uint8_t {
    top,      // not reached yet (analysis only)
    same,     // C = CF (add, adc, shifts, stc)
    clear,    // C = CF = 0 (clc): a following rrc is a logical shift
    inverse,  // C = NOT CF (sub, sbb, cmp: the MSP430 carry is NOT borrow)
    not_z,    // C = NOT ZF and CF = 0 (and, test, xor)
    unknown,  // nothing is known: reading C here is an error
};

// Register bytes: bit 2n is the low byte of rN, bit 2n+1 its high byte.
using RegBytes = uint32_t;
inline constexpr RegBytes low_byte(int r) { return RegBytes{1} << (2 * r); }
inline constexpr RegBytes high_byte(int r) { return RegBytes{2} << (2 * r); }
inline constexpr RegBytes both_bytes(int r) { return RegBytes{3} << (2 * r); }

struct InstructionFacts {
    FlagSet live_out = 0;        // MSP430 flags read later (on some path) before being set
    RegBytes regs_live_out = 0;  // register bytes read later
    RegBytes regs_def = 0;       // register bytes this instruction writes
    int delta = 0;               // bytes pushed since entry, before the instruction
    bool delta_known = false;
    Sense sense_in = Sense::unknown;
    bool bp_valid = false;  // BP = SP at bp_delta, before the instruction
    int bp_delta = 0;
    bool set_bp = false;       // the instruction addresses the stack and sets BP first
    bool after_label = false;  // a label comes before it (another path may join)
    // Where paths with different carry senses meet and the carry is read
    // after: the sense CF is brought to at the end of this path, after the
    // instruction (before it, for a jmp); top where nothing is done.
    Sense carry_fix = Sense::top;
};

struct FunctionFacts {
    std::vector<size_t> items;  // item index of each instruction
    std::vector<InstructionFacts> facts;
};

// The carry sense after an instruction, given the sense before it and the
// flags read later: the one rule the analysis and the emitter share.
Sense sense_after(const Instruction& ins, Sense in, FlagSet live_out);

// The flags an instruction reads and writes (an instruction that clobbers
// them, such as call, writes them all).
void flag_effects(const Instruction& ins, FlagSet& reads, FlagSet& writes);

// Register bytes an instruction reads and writes.
void register_effects(const Instruction& ins, RegBytes& reads, RegBytes& writes);

// Whether the instruction reaches memory relative to the stack pointer
// (through BP on the 8086).
bool uses_frame(const Instruction& ins);

// Bytes the instruction adds to the stack (push +2, pop -2, sub #k,r1 +k).
int stack_change(const Instruction& ins);

// The analysis of one function; throws LowerError where it cannot be
// lowered exactly (a stack depth that differs between paths, a write to SP
// that is not a constant adjustment, a jump to an unknown label). Where
// paths that reach a label by a jmp or by falling through leave the carry
// in different senses and it is read later, each path's end brings it to
// one sense (carry_fix).
FunctionFacts analyse(const Function& fn);

// Whether the instruction leaves the function (ret, br to a function or
// through a register).
bool leaves_function(const Instruction& ins, const std::map<std::string, size_t>& labels);

}  // namespace lower8086
