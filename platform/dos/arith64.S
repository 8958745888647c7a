// The 64-bit integer helpers clang's MSP430 code calls: multiply, divide and
// remainder (the MSP430 EABI's __mspabi_* names) and shifts by a variable
// count (__ashldi3, __lshrdi3, __ashrdi3, which llc-14 calls; llc-19 shifts
// inline), in the calling convention of registers.S. A 64-bit value in
// registers is four words, low word first: AX, DX, CX, __msp_r15 (MSP430
// r12-r15) or __msp_r8, DI, SI, __msp_r11 (r8-r11).
//
// - __mspabi_mpyll(A, B): A in r12-r15, B in r8-r11 (the EABI's convention
//   for its helpers); the low 64 bits of the product in r12-r15.
// - __mspabi_divull, __mspabi_remull, __mspabi_divlli, __mspabi_remlli
//   (N, D): the dividend N in r8-r11, the divisor D in r12-r15; the
//   quotient (towards zero) or the remainder (the dividend's sign) in
//   r12-r15. Division by zero raises the divide error (INT 0).
// - __ashldi3, __lshrdi3, __ashrdi3 (V, count): V in r12-r15, the count a
//   word on the stack at [SP+2]; the result in r12-r15.
//
// Each keeps SI, DI and the slots __msp_r4-__msp_r8 (r8-r10 included, though
// they carry arguments) and may change AX, BX, CX, DX, BP, __msp_r11,
// __msp_r15. Signed division divides the magnitudes and sets the signs after.
    .code16
    .arch i8086,jumps

// ------------------------------------------------------------ multiply
    .section .text.__mspabi_mpyll, "ax"
    .globl __mspabi_mpyll
__mspabi_mpyll:
    pushw %si
    pushw %di
    pushw __msp_r11         // B at 8(BP) .. 14(BP)
    pushw %si
    pushw %di
    pushw __msp_r8
    pushw __msp_r15         // A at 0(BP) .. 6(BP)
    pushw %cx
    pushw %dx
    pushw %ax
    movw %sp, %bp
    // The product's words in BX, CX, SI, DI: each partial product a_i * b_j
    // with i + j < 4 added at word i + j (the words past the fourth dropped).
    mulw 8(%bp)             // a0 * b0
    movw %ax, %bx
    movw %dx, %cx
    movw 0(%bp), %ax        // a0 * b2 + a1 * b1 + a2 * b0 at word 2
    mulw 12(%bp)
    movw %ax, %si
    movw %dx, %di
    movw 2(%bp), %ax
    mulw 10(%bp)
    addw %ax, %si
    adcw %dx, %di
    movw 4(%bp), %ax
    mulw 8(%bp)
    addw %ax, %si
    adcw %dx, %di
    movw 0(%bp), %ax        // a0 * b3 + a1 * b2 + a2 * b1 + a3 * b0: low words
    mulw 14(%bp)
    addw %ax, %di
    movw 2(%bp), %ax
    mulw 12(%bp)
    addw %ax, %di
    movw 4(%bp), %ax
    mulw 10(%bp)
    addw %ax, %di
    movw 6(%bp), %ax
    mulw 8(%bp)
    addw %ax, %di
    movw 0(%bp), %ax        // a0 * b1 + a1 * b0 at word 1
    mulw 10(%bp)
    addw %ax, %cx
    adcw %dx, %si
    adcw $0, %di
    movw 2(%bp), %ax
    mulw 8(%bp)
    addw %ax, %cx
    adcw %dx, %si
    adcw $0, %di
    movw %di, __msp_r15
    movw %cx, %dx
    movw %si, %cx
    movw %bx, %ax
    addw $16, %sp
    popw %di
    popw %si
    ret

// ------------------------------------------------------------- divide
// The frame of every division: N at 0(BP) .. 6(BP), D at 8(BP) .. 14(BP),
// then the caller's DI and SI.
.macro DIVIDE_ENTRY
    pushw %si
    pushw %di
    pushw __msp_r15
    pushw %cx
    pushw %dx
    pushw %ax
    pushw __msp_r11
    pushw %si
    pushw %di
    pushw __msp_r8
    movw %sp, %bp
.endm

    .section .text.__mspabi_divull, "ax"
    .globl __mspabi_divull
__mspabi_divull:
    DIVIDE_ENTRY
    call __msp_divmod64
    jmp __msp_divmod64_quotient

    .section .text.__mspabi_remull, "ax"
    .globl __mspabi_remull
__mspabi_remull:
    DIVIDE_ENTRY
    call __msp_divmod64
    jmp __msp_divmod64_remainder

    .section .text.__mspabi_divlli, "ax"
    .globl __mspabi_divlli, __mspabi_remlli
__mspabi_divlli:
    DIVIDE_ENTRY
    movw 6(%bp), %ax
    xorw 14(%bp), %ax
    pushw %ax               // the quotient's sign
    call 5f
    popw %ax
    testw %ax, %ax
    jns 1f
    notw 0(%bp)
    notw 2(%bp)
    notw 4(%bp)
    notw 6(%bp)
    addw $1, 0(%bp)
    adcw $0, 2(%bp)
    adcw $0, 4(%bp)
    adcw $0, 6(%bp)
1:  jmp __msp_divmod64_quotient
__mspabi_remlli:
    DIVIDE_ENTRY
    pushw 6(%bp)            // the remainder's sign: the dividend's
    call 5f
    popw %ax
    testw %ax, %ax
    jns 2f
    notw %bx
    notw %cx
    notw %si
    notw %di
    addw $1, %bx
    adcw $0, %cx
    adcw $0, %si
    adcw $0, %di
2:  jmp __msp_divmod64_remainder
    // N and D made their magnitudes, then divided.
5:  xorw %si, %si
6:  cmpw $0, 6(%bp,%si)     // SI = 0: N, then SI = 8: D
    jns 7f
    notw 0(%bp,%si)
    notw 2(%bp,%si)
    notw 4(%bp,%si)
    notw 6(%bp,%si)
    addw $1, 0(%bp,%si)
    adcw $0, 2(%bp,%si)
    adcw $0, 4(%bp,%si)
    adcw $0, 6(%bp,%si)
7:  addw $8, %si
    cmpw $16, %si
    jb 6b
    jmp __msp_divmod64

// The unsigned division of the frame at BP: the quotient in N's place, the
// remainder in BX, CX, SI, DI (low word first). Changes AX and DX.
    .section .text.__msp_divmod64, "ax"
    .globl __msp_divmod64, __msp_divmod64_quotient, __msp_divmod64_remainder
__msp_divmod64:
    movw 8(%bp), %bx
    movw 10(%bp), %ax
    orw 12(%bp), %ax
    orw 14(%bp), %ax
    jnz 3f
    // A divisor below 65536: four DIVs, each quotient word fits.
    xorw %dx, %dx
    movw $6, %si
1:  movw 0(%bp,%si), %ax
    divw %bx
    movw %ax, 0(%bp,%si)
    subw $2, %si
    jnc 1b
    movw %dx, %bx
    xorw %cx, %cx
    xorw %si, %si
    xorw %di, %di
    ret
    // Otherwise one quotient bit a step, 64 steps: N shifts left into the
    // partial remainder, the quotient's bits shift into N from the right.
3:  xorw %bx, %bx
    xorw %cx, %cx
    xorw %si, %si
    xorw %di, %di
    movw $64, %dx
4:  shlw $1, 0(%bp)
    rclw $1, 2(%bp)
    rclw $1, 4(%bp)
    rclw $1, 6(%bp)
    rclw $1, %bx
    rclw $1, %cx
    rclw $1, %si
    rclw $1, %di
    jc 5f                   // the partial remainder passed 2^64: above D
    cmpw 14(%bp), %di
    jb 6f
    ja 5f
    cmpw 12(%bp), %si
    jb 6f
    ja 5f
    cmpw 10(%bp), %cx
    jb 6f
    ja 5f
    cmpw 8(%bp), %bx
    jb 6f
5:  subw 8(%bp), %bx
    sbbw 10(%bp), %cx
    sbbw 12(%bp), %si
    sbbw 14(%bp), %di
    incw 0(%bp)             // the quotient bit
6:  decw %dx
    jnz 4b
    ret
__msp_divmod64_quotient:
    movw 0(%bp), %ax
    movw 2(%bp), %dx
    movw 4(%bp), %cx
    movw 6(%bp), %bx
    movw %bx, __msp_r15
    jmp 7f
__msp_divmod64_remainder:
    movw %di, __msp_r15
    movw %bx, %ax
    movw %cx, %dx
    movw %si, %cx
7:  addw $16, %sp
    popw %di
    popw %si
    ret

// -------------------------------------------------------------- shifts
// V in AX, DX, CX, BP during the shift; whole words first, then one place a
// step (a count in CL is taken whole on the 8086, masked later).
    .section .text.__ashldi3, "ax"
    .globl __ashldi3
__ashldi3:
    movw %sp, %bx
    movw 2(%bx), %bx
    movw __msp_r15, %bp
1:  cmpw $16, %bx
    jb 2f
    movw %cx, %bp
    movw %dx, %cx
    movw %ax, %dx
    xorw %ax, %ax
    subw $16, %bx
    jmp 1b
2:  testw %bx, %bx
    jz 4f
3:  shlw $1, %ax
    rclw $1, %dx
    rclw $1, %cx
    rclw $1, %bp
    decw %bx
    jnz 3b
4:  movw %bp, __msp_r15
    ret

    .section .text.__lshrdi3, "ax"
    .globl __lshrdi3, __ashrdi3
__lshrdi3:
    xorw %bx, %bx           // the word shifted in from the left: 0
    jmp 1f
__ashrdi3:
    movw __msp_r15, %bx     // or the sign: FFFFh or 0
    shlw $1, %bx
    sbbw %bx, %bx
1:  movw %bx, __msp_r11
    movw __msp_r15, %bp
    movw %sp, %bx
    movw 2(%bx), %bx
2:  cmpw $16, %bx
    jb 3f
    movw %dx, %ax
    movw %cx, %dx
    movw %bp, %cx
    movw __msp_r11, %bp
    subw $16, %bx
    jmp 2b
3:  testw %bx, %bx
    jz 5f
4:  rolw $1, __msp_r11      // CF = the bit shifted in; the word stays
    rcrw $1, %bp
    rcrw $1, %cx
    rcrw $1, %dx
    rcrw $1, %ax
    decw %bx
    jnz 4b
5:  movw %bp, __msp_r15
    ret

    .section .note.GNU-stack, "", @progbits
