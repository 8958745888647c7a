// The lowering: clang's MSP430 assembly to GNU as 8086 assembly (AT&T
// syntax, .code16, .arch i8086,jumps).
//
// Register map: r12 = AX, r13 = DX, r14 = CX, r10 = SI, r9 = DI; r4-r8, r11
// and r15 live in the 2-byte memory slots __msp_rN. BX is the lowering's
// scratch register (byte halves and a base); BP is the frame base (SP cannot
// address memory on the 8086). The code calls nothing but what the source
// calls, and __msp_sr_n, __msp_sr_i and __msp_sr_z where the status register
// is read as data.
#pragma once

#include "model.h"

#include <map>
#include <string>
#include <string_view>

namespace lower8086 {

struct LowerResult {
    std::string text;                  // the 8086 assembly
    std::map<std::string, int> forms;  // instruction forms lowered, with their counts
};

// The form of an instruction: its mnemonic as written and the kind of each
// operand on the 8086 side (R8: AX, CX, DX; RW: SI, DI; RM: a slot; SP, SR;
// #0 #1 #2 #4 #8 #-1 #k #sym; &a; N(..), @.., @..+).
std::string form_of(const Instruction& ins);

// Lowers a whole module; throws LowerError for anything it cannot lower
// exactly.
LowerResult lower_module(const Module& module);

// Parses and lowers assembly text.
LowerResult lower_text(std::string_view text);

}  // namespace lower8086
