# A pass on a DOS program's IR before llc: each float or double comparison
# of order (<, <=, >, >= and their negations) becomes a call of the runtime's
# comparison helper with the operands in the order that gives the IEEE
# answer when either is a NaN, and each unordered test a call of its helper.
#
# Why: llc's soft floating point asks one helper, __mspabi_cmpf or
# __mspabi_cmpd, for every comparison of order and tests its answer against
# 0: olt a, b is cmp(a, b) < 0, ole <= 0, ogt > 0, oge >= 0, and the
# unordered ones are the negations (ult a, b is !(cmp(a, b) >= 0)). The
# helper answers -1, 0 or 1, and 1 when an operand is a NaN: right for olt,
# ole, ugt and uge, wrong for ogt, oge, ult and ule (platform/dos/
# float_helpers.cpp). Each of the wrong four is the mirror of a right one
# (ogt a, b is olt b, a; oge is ole, ult is ugt, ule is uge), but swapping
# an fcmp's operands does not last: llc's selection DAG moves a constant to
# the right-hand side and mirrors the predicate back (fcmp olt 1.0, %x is
# selected as cmp(%x, 1.0) > 0). So the pass writes the call itself, which
# llc leaves as it is, and the test of its answer as an icmp:
#
#   olt a, b: cmp(a, b) < 0     ogt a, b: cmp(b, a) < 0
#   ole a, b: cmp(a, b) <= 0    oge a, b: cmp(b, a) <= 0
#   ugt a, b: cmp(a, b) > 0     ult a, b: cmp(b, a) > 0
#   uge a, b: cmp(a, b) >= 0    ule a, b: cmp(b, a) >= 0
#
# The code is the one llc writes for its own call. __mspabi_cmpd takes its
# operands in the EABI's convention for helpers (calling convention 94,
# MSP430_BUILTIN: the first double in r8-r11, the second in r12-r15).
# The unordered and ordered tests become calls of __unordsf2 and
# __unorddf2 the same way (uno: != 0, ord: == 0): llc-19's instruction
# selection recurses without end over a block that holds both an fcmp uno
# and an fcmp ord of the same doubles. The other comparisons (oeq, une, one,
# ueq) give the same answer with their operands either way round, and
# llc's code for them is right.
#
#   float_compare(INPUT.ll OUTPUT.ll)
#
# INPUT.ll is the module as llvm-dis writes it. `%N = fcmp ogt float A, B`
# becomes `%fc.N = call i16 @__mspabi_cmpf(float B, float A)` followed by
# `%N = icmp slt i16 %fc.N, 0` (an instruction's metadata, such as its
# source line, goes with both), which keeps the numbering of unnamed values
# in order; the helpers are declared where the module does not yet. A
# comparison of order whose operand is not a plain value or constant stops
# the link rather than be left to llc.

function(float_compare input output)
  file(READ "${input}" ir)
  set(name "%([-a-zA-Z$._0-9]+) = ")
  set(operand "([^ ,\n]+)")
  foreach(type float double)
    set(${type}_cmp_used OFF)
    set(${type}_unord_used OFF)
    if(type STREQUAL "float")
      set(cmp "call i16 @__mspabi_cmpf")
      set(unord "call i16 @__unordsf2")
    else()
      set(cmp "call cc94 i16 @__mspabi_cmpd")
      set(unord "call i16 @__unorddf2")
    endif()
    # predicate, the helper, the operand it gets first, the test of its answer
    foreach(form olt:cmp:4:slt ole:cmp:4:sle ugt:cmp:4:sgt uge:cmp:4:sge ogt:cmp:5:slt oge:cmp:5:sle ult:cmp:5:sgt
                 ule:cmp:5:sge uno:unord:4:ne ord:unord:4:eq)
      string(REPLACE ":" ";" form "${form}")
      list(GET form 0 predicate)
      list(GET form 1 helper)
      list(GET form 2 first)
      list(GET form 3 test)
      if(first EQUAL 4)
        set(second 5)
      else()
        set(second 4)
      endif()
      set(pattern "\n  ${name}fcmp(( [a-z]+)*) ${predicate} ${type} ${operand}, ${operand}([^\n]*)")
      if(ir MATCHES "${pattern}")
        set(${type}_${helper}_used ON)
        string(REGEX REPLACE "${pattern}"
                             "\n  %fc.\\1 = ${${helper}}(${type} \\${first}, ${type} \\${second})\\6\n  %\\1 = icmp ${test} i16 %fc.\\1, 0\\6"
                             ir "${ir}")
      endif()
    endforeach()
  endforeach()
  if(ir MATCHES "\n  [^\n]* = fcmp( [a-z]+)* (olt|ole|ogt|oge|ult|ule|ugt|uge|uno|ord) (float|double) [^\n]*")
    message(FATAL_ERROR "${output}: a comparison the floating-point rewrite cannot take:\n${CMAKE_MATCH_0}")
  endif()
  foreach(declaration "float_cmp:i16 @__mspabi_cmpf(float, float)" "double_cmp:cc94 i16 @__mspabi_cmpd(double, double)"
                      "float_unord:i16 @__unordsf2(float, float)" "double_unord:i16 @__unorddf2(double, double)")
    string(REGEX MATCH "^([a-z_]+):(.* @([_a-z0-9]+)\\(.*)$" declaration "${declaration}")
    set(used ${${CMAKE_MATCH_1}_used})
    set(signature "${CMAKE_MATCH_2}")
    set(helper "${CMAKE_MATCH_3}")
    if(used AND NOT ir MATCHES "\n(declare|define)[^\n]* @${helper}\\(")
      string(APPEND ir "\ndeclare ${signature} nounwind memory(none)\n")
    endif()
  endforeach()
  file(WRITE "${output}" "${ir}")
endfunction()
