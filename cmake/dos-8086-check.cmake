# The 8086 check of a DOS program (run after its link by
# parkdisk_add_program, and by tests/dosbox/test_8086_code.sh):
#   cmake -DOBJDUMP=objdump -DELF=NAME.elf -DCOM=NAME.COM [-DNAME=NAME]
#         [-DKEEP=ON] -P dos-8086-check.cmake
# Disassembles the code of NAME.COM as 8086 code (objdump -m i8086), only the
# range of the ELF image's .text section, so that no data is read as code,
# and fails on any instruction the 8086 and 8088 do not have:
# - a 0Fh opcode (the 80286's and 386's two-byte opcodes; POP CS on an 8086),
# - a 66h, 67h (operand and address size), 64h or 65h (FS, GS) prefix,
# - an opcode the 80186 added: 60h-62h (PUSHA, POPA, BOUND), 63h, 68h-6Fh
#   (PUSH of an immediate, IMUL with an immediate, INS, OUTS), C0h and C1h
#   (shifts by an immediate count), C8h and C9h (ENTER, LEAVE),
# - an undocumented one (D6h SALC, F1h), a coprocessor escape (D8h-DFh: no
#   8087 is assumed), PUSH SP (54h: the 8086 pushes the decremented SP, later
#   processors the old one), MOV to or from a segment register that is not
#   ES, CS, SS or DS (8Ch, 8Eh with reg field 4-7), a MOV to CS,
# - bytes objdump cannot decode.
# Prints one line with the figures (instructions, bytes) and each fault; on a
# fault removes the ELF image and the .COM file (unless KEEP) and fails.
if(NOT NAME)
  get_filename_component(NAME "${COM}" NAME_WE)
endif()

execute_process(COMMAND ${OBJDUMP} -h "${ELF}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT headers MATCHES "[ \t]\\.text[ \t]+([0-9a-f]+)[ \t]+([0-9a-f]+)")
  message(FATAL_ERROR "${NAME}: no .text section in ${ELF}")
endif()
math(EXPR text_size "0x${CMAKE_MATCH_1}")
math(EXPR text_start "0x${CMAKE_MATCH_2}")
math(EXPR text_stop "${text_start} + ${text_size}")
math(EXPR start_hex "${text_start}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR stop_hex "${text_stop}" OUTPUT_FORMAT HEXADECIMAL)

execute_process(COMMAND ${OBJDUMP} -D -b binary -m i8086 --adjust-vma=0x100 --insn-width=16
                        --start-address=${start_hex} --stop-address=${stop_hex} "${COM}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME}: objdump failed on ${COM}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(faults)
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^ *([0-9a-f]+):\t([0-9a-f ]+)\t(.*)$")
    continue()
  endif()
  set(address ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" code)
  string(STRIP "${CMAKE_MATCH_3}" text)
  string(REGEX REPLACE "[ \t]+" " " text "${text}")
  math(EXPR count "${count} + 1")
  # The first byte after the 8086's prefixes (segment, LOCK, REP).
  set(rest "${code}")
  while(rest MATCHES "^(26|2e|36|3e|f0|f2|f3) (.*)$")
    set(rest "${CMAKE_MATCH_2}")
  endwhile()
  set(op)
  set(modrm)
  if(rest MATCHES "^([0-9a-f][0-9a-f])( ([0-9a-f][0-9a-f]))?")
    set(op ${CMAKE_MATCH_1})
    set(modrm ${CMAKE_MATCH_3})
  endif()
  set(why)
  if(text MATCHES "\\(bad\\)" OR op STREQUAL "")
    set(why "not decodable")
  elseif(op STREQUAL "0f")
    set(why "0Fh opcode")
  elseif(op MATCHES "^(66|67)$")
    set(why "operand- or address-size prefix")
  elseif(op MATCHES "^(64|65)$")
    set(why "FS or GS prefix")
  elseif(op MATCHES "^(6[0-9a-f]|c0|c1|c8|c9)$")
    set(why "80186 or later")
  elseif(op MATCHES "^(d6|f1)$")
    set(why "undocumented opcode")
  elseif(op MATCHES "^d[8-f]$")
    set(why "coprocessor escape")
  elseif(op STREQUAL "54")
    set(why "PUSH SP (differs between the 8086 and later processors)")
  elseif(op MATCHES "^(8c|8e)$" AND NOT modrm STREQUAL "")
    math(EXPR reg "(0x${modrm} >> 3) & 7")
    if(reg GREATER_EQUAL 4 OR (op STREQUAL "8e" AND reg EQUAL 1))
      set(why "segment register FS, GS or a MOV to CS")
    endif()
  endif()
  if(why)
    list(APPEND faults "  ${address}h: ${code}  ${text}: ${why}")
  endif()
endforeach()

list(LENGTH faults bad)
message(STATUS "${NAME}.COM: .text ${start_hex}..${stop_hex} (${text_size} bytes), ${count} instructions, ${bad} not 8086")
if(bad GREATER 0)
  list(JOIN faults "\n" text)
  if(NOT KEEP)
    file(REMOVE "${ELF}" "${COM}")
  endif()
  message(FATAL_ERROR "${NAME}.COM holds code the 8086 does not run:\n${text}")
endif()
