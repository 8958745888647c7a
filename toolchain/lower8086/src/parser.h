// Reading clang's MSP430 assembly into the model.
#pragma once

#include "model.h"

#include <string>
#include <string_view>

namespace lower8086 {

// The text of a line without its comment (";" outside a string literal) and
// surrounding blanks.
std::string strip_comment(std::string_view line);

// One operand as written; jump_target: a bare name is a label (jumps).
Operand parse_operand(std::string_view text, int line, bool jump_target);

// One instruction line ("add.b #1, r12"); throws LowerError for a mnemonic
// or an operand form outside the MSP430 instruction set.
Instruction parse_instruction(std::string_view text, int line);

// The whole file. Functions are the labels named by `.type NAME,@function`;
// a function's body runs to its .Lfunc_end label (or its .size, a section
// change, or the next function).
Module parse_module(std::string_view text);

}  // namespace lower8086
