# A pass of ours on a DOS program's IR before llc: a byte value whose
# MSP430 code is a copy, not a byte operation, is passed through an empty
# inline assembly statement, so that its zero extension is always written.
#
# Why: llc's MSP430 instruction selection turns (zext i8 X) into a bare
# SUBREG_TO_REG, which takes the 16-bit register's high byte as zero, for any
# X but a truncate, an EXTRACT_SUBREG or a CopyFromReg (the `def8` leaf of
# MSP430InstrInfo.td: "an 8-bit def that is known to implicitly
# zero-extend"). That holds for the byte instructions (mov.b, add.b, and.b
# ...), which clear bits 8-15, but not for what is selected as a copy or a
# PHI of its operands: Select8 (an i8 select or min/max), the Shl8/Srl8/Sra8
# loops (a shift by a variable count; a count of 0 passes the operand on),
# and COPY (freeze). When an operand is the low byte of a 16-bit value, the
# register coalescer then joins the byte with the whole word and bits 8-15
# of the word reach the wider result (llc-14 and llc-19 alike; the MIR after
# "MSP430 DAG->DAG Pattern Instruction Selection" already holds the
# SUBREG_TO_REG of the Select8). An inline assembly statement's result comes
# back as a CopyFromReg, which the leaf leaves out, so the zero extension of
# a guarded value is a real mov.b; nothing in llc sees through the statement.
#
#   zext_guard(INPUT.ll OUTPUT.ll)
#
# INPUT.ll is the module as llvm-dis writes it (typed or opaque pointers);
# each guarded instruction `%N = ...` becomes `%zg.N = ...` followed by
# `%N = call i8 asm "", "=r,0"(i8 %zg.N)`, which keeps the numbering of
# unnamed values in order. A select of two constants needs no guard (both
# arms are mov.b of an immediate).

function(zext_guard input output)
  file(READ "${input}" ir)
  set(name "%([-a-zA-Z$._0-9]+) = ")
  set(guard "\n  %zg.\\1 = \\2\n  %\\1 = call i8 asm \"\", \"=r,0\"(i8 %zg.\\1)")
  foreach(
    form
    # an i8 select with a value (not a constant) on either arm
    "(select i1 [^,\n]+, i8 (%[^,\n]+, i8 [^\n]+|[^,\n]+, i8 %[^\n]+))"
    # an i8 result of an intrinsic (umin, umax, smin, smax, abs, the
    # saturating and funnel-shift forms, which llc expands into selects)
    "((tail |notail |musttail )?call i8 @llvm\\.[^\n]+)"
    # a shift by a count that is not a constant
    "((shl|lshr|ashr)( nuw| nsw| exact)* i8 [^,\n]+, %[^\n]+)"
    "(freeze i8 [^\n]+)")
    string(REGEX REPLACE "\n  ${name}${form}" "${guard}" ir "${ir}")
  endforeach()
  file(WRITE "${output}" "${ir}")
endfunction()
