// The arithmetic helpers clang's MSP430 code calls (the MSP430 EABI's
// __mspabi_* names), with MUL and DIV, in the calling convention of
// registers.S: a 16-bit operand in AX, the next in DX; a 32-bit one in
// DX:AX, the next in __msp_r15:CX; a shift count in CX. Results in AX or
// DX:AX. Each keeps SI, DI and the slots __msp_r4-__msp_r8.
//
// No IDIV: the 8086 and 8088 raise the divide error for a quotient of
// exactly -32768 (later processors do not), so signed division divides the
// magnitudes and sets the signs after. Division by zero raises the divide
// error (INT 0) as on every x86.
    .code16
    .arch i8086,jumps

// ------------------------------------------------------------ multiply
    .section .text.__mspabi_mpyi, "ax"
    .globl __mspabi_mpyi
__mspabi_mpyi:              // AX = AX * DX, the low 16 bits (signed or not)
    mulw %dx
    ret

    .section .text.__mspabi_mpyl, "ax"
    .globl __mspabi_mpyl
__mspabi_mpyl:              // DX:AX = DX:AX * __msp_r15:CX, the low 32 bits
    movw %dx, %bx           // a high
    movw %ax, %bp           // a low
    mulw %cx                // a low * b low, all 32 bits
    xchgw %ax, %bx          // BX = the result's low word, AX = a high
    pushw %dx
    mulw %cx                // a high * b low, its low word
    xchgw %ax, %bp          // AX = a low
    mulw __msp_r15          // a low * b high, its low word
    addw %bp, %ax
    popw %dx
    addw %ax, %dx
    movw %bx, %ax
    ret

// ------------------------------------------------------ 16-bit divide
// Each routine in a section of its own, so that a program links only those
// it calls (clang often takes a remainder as the dividend less the product
// of the quotient).
    .section .text.__mspabi_remu, "ax"
    .globl __mspabi_remu
__mspabi_remu:              // AX = AX % DX
    call __mspabi_divu
    movw %dx, %ax
    ret

    .section .text.__mspabi_divu, "ax"
    .globl __mspabi_divu
__mspabi_divu:              // AX = AX / DX, DX = the remainder
    movw %dx, %bx
    xorw %dx, %dx
    divw %bx
    ret

    .section .text.__mspabi_remi, "ax"
    .globl __mspabi_remi
__mspabi_remi:              // AX = AX % DX, signed (the dividend's sign)
    call __mspabi_divi
    movw %dx, %ax
    ret

    .section .text.__mspabi_divi, "ax"
    .globl __mspabi_divi
__mspabi_divi:              // AX = AX / DX, signed, towards zero; DX = rest
    movw %dx, %bx
    movw %ax, %cx           // the remainder's sign
    movw %ax, %bp
    xorw %bx, %bp           // the quotient's sign
    testw %ax, %ax
    jns 1f
    negw %ax
1:  testw %bx, %bx
    jns 2f
    negw %bx
2:  xorw %dx, %dx
    divw %bx                // the magnitudes (8000h is 32768 here)
    testw %bp, %bp
    jns 3f
    negw %ax
3:  testw %cx, %cx
    jns 4f
    negw %dx
4:  ret

// ------------------------------------------------------ 32-bit divide
    .section .text.__mspabi_divul, "ax"
    .globl __mspabi_divul
__mspabi_divul:             // DX:AX = DX:AX / __msp_r15:CX
    pushw %si
    pushw %di
    movw __msp_r15, %bx
    call __msp_udivmod32
    popw %di
    popw %si
    ret

    .section .text.__mspabi_remul, "ax"
    .globl __mspabi_remul
__mspabi_remul:             // DX:AX = DX:AX % __msp_r15:CX
    pushw %si
    pushw %di
    movw __msp_r15, %bx
    call __msp_udivmod32
    movw %si, %ax
    movw %di, %dx
    popw %di
    popw %si
    ret

// DX:AX / BX:CX: quotient DX:AX, remainder DI:SI; changes BP.
    .section .text.__msp_udivmod32, "ax"
__msp_udivmod32:
    testw %bx, %bx
    jnz 5f
    // A divisor below 65536: two DIVs, each with a quotient that fits.
    movw %ax, %bp
    movw %dx, %ax
    xorw %dx, %dx
    divw %cx                // the high quotient; DX = its remainder
    xchgw %ax, %bp
    divw %cx                // the low quotient; DX = the remainder
    movw %dx, %si
    xorw %di, %di
    movw %bp, %dx
    ret
    // Otherwise one quotient bit a step, 32 steps.
5:  xorw %si, %si
    xorw %di, %di
    movw $32, %bp
1:  shlw $1, %ax
    rclw $1, %dx
    rclw $1, %si
    rclw $1, %di
    jc 2f                   // the partial remainder passed 2^32: above
    cmpw %bx, %di
    jb 3f
    ja 2f
    cmpw %cx, %si
    jb 3f
2:  subw %cx, %si
    sbbw %bx, %di
    incw %ax                // the quotient bit
3:  decw %bp
    jnz 1b
    ret

    .section .text.__mspabi_divli, "ax"
    .globl __mspabi_divli, __mspabi_remli
__mspabi_divli:             // DX:AX = DX:AX / __msp_r15:CX, signed
    pushw %si
    pushw %di
    movw __msp_r15, %bx
    movw %dx, %si
    xorw %bx, %si
    pushw %si               // the quotient's sign
    call abs32
    call __msp_udivmod32
    jmp 9f
__mspabi_remli:             // DX:AX = DX:AX % __msp_r15:CX, signed
    pushw %si
    pushw %di
    movw __msp_r15, %bx
    pushw %dx               // the remainder's sign: the dividend's
    call abs32
    call __msp_udivmod32
    movw %si, %ax
    movw %di, %dx
9:  popw %si
    testw %si, %si
    jns 1f
    negw %dx
    negw %ax
    sbbw $0, %dx
1:  popw %di
    popw %si
    ret
// DX:AX = |DX:AX|, BX:CX = |BX:CX|
abs32:
    testw %dx, %dx
    jns 1f
    negw %dx
    negw %ax
    sbbw $0, %dx
1:  testw %bx, %bx
    jns 2f
    negw %bx
    negw %cx
    sbbw $0, %bx
2:  ret

// ----------------------------------------------------- 32-bit shifts
// DX:AX shifted by CX places (below 256), one place a step: the 8086 takes
// a count in CL as it stands, later processors only its low 5 bits.
    .section .text.__mspabi_slll, "ax"
    .globl __mspabi_slll
__mspabi_slll:
    jcxz 2f
1:  shlw $1, %ax
    rclw $1, %dx
    loop 1b
2:  ret

    .section .text.__mspabi_srll, "ax"
    .globl __mspabi_srll
__mspabi_srll:
    jcxz 2f
1:  shrw $1, %dx
    rcrw $1, %ax
    loop 1b
2:  ret

    .section .text.__mspabi_sral, "ax"
    .globl __mspabi_sral
__mspabi_sral:
    jcxz 2f
1:  sarw $1, %dx
    rcrw $1, %ax
    loop 1b
2:  ret

    .section .note.GNU-stack, "", @progbits
