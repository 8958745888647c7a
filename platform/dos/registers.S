// The machine the lowered code runs on (toolchain/lower8086: clang's MSP430
// assembly to 8086 assembly), and its calling convention, which every
// assembly routine of platform/dos keeps:
//
//   MSP430 register  r12 r13 r14 r15          r10 r9  r4-r8, r11
//   8086             AX  DX  CX  [__msp_r15]  SI  DI  [__msp_r4] ...
//
// - Arguments: the first four 16-bit words in AX, DX, CX and __msp_r15 (a
//   32-bit value takes two of them, low word first: DX:AX, then
//   __msp_r15:CX), the rest on the stack above the 16-bit return address,
//   the first at [SP+2]. A structure is passed on the stack; a structure
//   result is written through a hidden pointer, the first argument, which
//   moves the others up by one. The caller removes the stack arguments.
// - Results: AX (16 bits; the high byte of an 8-bit result is not relied
//   on), DX:AX (32 bits). An 8-bit argument's high byte is undefined.
// - Kept for the caller: SI, DI, the slots __msp_r4 to __msp_r8, DS = ES =
//   SS = CS, the direction flag clear. Free to change: AX, BX, CX, DX, BP,
//   __msp_r11, __msp_r15 and the flags. BX is the lowering's scratch
//   register; BP is its frame base (set to SP where a function addresses its
//   stack: SP cannot address memory on the 8086).
// - The slots are memory: an interrupt entry that runs C++ code saves and
//   restores all of them (pc_slots_save, pc_slots_restore).
//
// Where the 8086 and 8088 differ from later processors in ways the
// emulators here (386-class, all of them) do not show, the code keeps out:
// - IDIV raises the divide error for a quotient of exactly -32768 on the
//   8086: signed division divides magnitudes with DIV (arith.S);
// - a shift count in CL is taken whole on the 8086, masked to 5 bits later:
//   the helpers shift one place a step, no routine here shifts by CL;
// - PUSH SP pushes the decremented SP on the 8086: no routine pushes SP
//   (the 8086 check refuses the opcode);
// - POPF keeps FLAGS bits 12-15 set on the 8086: flags are only popped as
//   they were pushed, and the status image reads bits 0-11;
// - a word at offset FFFFh wraps round to offset 0 on the 8086 and faults
//   on a 386: the program's own words lie below its stack top, and the PC
//   layer's callers give no such offset (platform/pc.h).
    .code16
    .arch i8086,jumps

// The lowering's memory registers, one block so that an interrupt entry can
// save them in one loop.
    .section .bss.__msp_slots, "aw", @nobits
    .p2align 1
    .globl __msp_r4, __msp_r5, __msp_r6, __msp_r7, __msp_r8, __msp_r11, __msp_r15
__msp_slots:
__msp_r4:  .skip 2
__msp_r5:  .skip 2
__msp_r6:  .skip 2
__msp_r7:  .skip 2
__msp_r8:  .skip 2
__msp_r11: .skip 2
__msp_r15: .skip 2
__msp_slots_end:
    .set slot_words, (__msp_slots_end - __msp_slots) / 2

// pc_slots_save: pushes the slots below the caller's stack, as if the caller
// had pushed them itself; pc_slots_restore takes them back (the stack as
// pc_slots_save left it). For the interrupt entries: both change AX, BX,
// CX, SI or DI and the flags, and pc_slots_restore sets DF clear.
    .section .text.pc_slots, "ax"
    .globl pc_slots_save, pc_slots_restore
pc_slots_save:
    popw %bx                // the return address
    movw $__msp_slots, %si
    movw $slot_words, %cx
    cld
1:  lodsw
    pushw %ax
    loop 1b
    jmp *%bx
pc_slots_restore:
    popw %bx
    movw $__msp_slots_end - 2, %di
    movw $slot_words, %cx
    std
1:  popw %ax
    stosw
    loop 1b
    cld
    jmp *%bx

// The MSP430 status register as data: clang reads it to make booleans
// (mov r2, rN). BX = the image (C bit 0, Z bit 1, N bit 2, V bit 8) of the
// x86 flags; every other register and the flags are kept. The lowering
// calls the one that matches what the x86 carry means at that point:
//   __msp_sr_n  CF is the MSP430 carry (after add, adc, shifts, clc)
//   __msp_sr_i  CF is its inverse (after sub, sbb, cmp: the MSP430 carry
//               is "no borrow")
//   __msp_sr_z  the MSP430 carry is "result not zero" (after and, bit, xor)
    .section .text.__msp_sr, "ax"
    .globl __msp_sr_n, __msp_sr_i, __msp_sr_z
__msp_sr_i:
    pushf
    call __msp_sr_n
    xorb $1, %bl
    popf
    ret
__msp_sr_z:
    pushf
    call __msp_sr_n
    andb $0xFE, %bl
    testb $2, %bl
    jnz 1f
    incw %bx                // bit 0 was clear: C = 1 when Z = 0
1:  popf
    ret
__msp_sr_n:
    pushf
    pushw %ax
    pushf
    popw %ax                // CF bit 0, ZF bit 6, SF bit 7, OF bit 11
    movw %ax, %bx
    andw $0x0801, %bx       // C in place, V at bit 11
    shrb $1, %bh
    shrb $1, %bh
    shrb $1, %bh            // V at bit 8
    rolb $1, %al
    rolb $1, %al            // ZF at bit 0, SF at bit 1
    rolb $1, %al            // ZF at bit 1, SF at bit 2
    andb $6, %al
    orb %al, %bl
    popw %ax
    popf
    ret

    .section .note.GNU-stack, "", @progbits
