// The floating-point helpers the MSP430 EABI calls in its convention for
// helpers (__mspabi_addd, __mspabi_subd, __mspabi_mpyd, __mspabi_divd,
// __mspabi_cmpd: the first double in r8-r11, __msp_r8, DI, SI, __msp_r11;
// the second in r12-r15, AX, DX, CX, __msp_r15), each passing its operands
// on to the C++ routine of float_helpers.cpp the usual way (registers.S: the
// first in r12-r15, the second on the stack) and returning what it returns.
// r8-r10 (__msp_r8, DI, SI) stay as they were, as the EABI wants.

    .code16
    .arch i8086,jumps

.macro HELPER name, routine
    .section .text.\name, "ax"
    .globl \name
\name:
    movw $\routine, %bx
    jmp __msp_call_double_pair
.endm
    HELPER __mspabi_addd, __msp_addd
    HELPER __mspabi_subd, __msp_subd
    HELPER __mspabi_mpyd, __msp_mpyd
    HELPER __mspabi_divd, __msp_divd
    HELPER __mspabi_cmpd, __msp_cmpd

    .section .text.__msp_call_double_pair, "ax"
__msp_call_double_pair:     // calls BX
    pushw __msp_r15         // the second operand: the stack argument
    pushw %cx
    pushw %dx
    pushw %ax
    movw __msp_r8, %ax      // the first: r12-r15
    movw %di, %dx
    movw %si, %cx
    movw __msp_r11, %bp
    movw %bp, __msp_r15
    call *%bx
    addw $8, %sp
    ret

    .section .note.GNU-stack, "", @progbits
