// The PC layer in real mode (platform/pc.h, by the names it gives the
// routines on DOS): firmware and DOS calls, memory outside the program
// through ES, ports, the interrupt flag, vectors. 8086 instructions only, in
// the calling convention of registers.S: arguments AX, DX, CX, __msp_r15,
// then the stack; each keeps SI, DI, DS = ES = SS = CS and DF clear.
    .code16
    .arch i8086,jumps

// uint16_t pc_firmware_interrupt(AL number, DX in block, CX out block):
// AX, BX, CX, DX, SI, DI from the in block; the vector is called where it
// lies in the interrupt table, as the INT instruction does (flags pushed,
// interrupts off, far call; the routine returns with IRET or RETF 2): one
// routine for every interrupt number, and a hook in the table is honoured.
// The routine may change BP, DS and ES; it finds DS = ES = the program's,
// and both are the program's again after it (SS, which it keeps, is). Then
// the six registers and the carry go to the out block (RegisterBlock in
// platform/pc.h: ax +0, bx +2, cx +4, dx +6, si +8, di +10, carry +12),
// copied from where they were pushed; AX = the flags as the interrupt left
// them.
    .section .text.pc_firmware_interrupt, "ax"
    .globl pc_firmware_interrupt
pc_firmware_interrupt:
    pushw %si
    pushw %di
    pushw %cx               // the out block
    xorw %bx, %bx
    movw %bx, %es
    movb %al, %bl
    shlw $1, %bx
    shlw $1, %bx            // ES:BX = 0000:number*4, the vector
    // The flags the interrupt finds are those of this shift (nothing below
    // changes them): carry, sign and overflow clear, zero clear for any
    // number but 0.
    pushw %es:2(%bx)        // the vector on the stack, called from there
    pushw %es:(%bx)
    pushw %ds
    popw %es
    movw %sp, %bp
    movw %dx, %si           // the in block, word by word upwards
    lodsw
    pushw %ax
    lodsw
    xchgw %ax, %bx
    lodsw
    xchgw %ax, %cx
    lodsw
    xchgw %ax, %dx
    lodsw
    pushw %ax
    lodsw
    xchgw %ax, %di
    popw %si
    popw %ax
    pushf
    cli
    lcall *(%bp)
    // The flags, then the registers in the out block's order upwards.
    pushf
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax
    pushw %ss
    popw %ds
    pushw %ss
    popw %es
    cld
    movw %sp, %si
    movw 18(%si), %di       // the out block, above the 7 words and the vector
    movw $6, %cx
    rep movsw
    lodsw                   // the flags: AX, and the carry at +12
    stosw
    andw $1, -2(%di)
    leaw 6(%si), %sp        // past the vector and the out block
    popw %di
    popw %si
    ret

// void pc_dos_write_text(AX text): function 40h to handle 1, the length
// counted up to the zero.
    .section .text.pc_dos_write_text, "ax"
    .globl pc_dos_write_text
pc_dos_write_text:
    movw %ax, %bx
    xchgw %ax, %dx          // DS:DX = the text
    decw %bx
1:  incw %bx
    cmpb $0, (%bx)
    jne 1b
    movw %bx, %cx
    subw %dx, %cx
    movw $1, %ax            // handle 1, as BX below
    // fall through: pc_dos_write(AX handle, DX bytes, CX count)

// uint16_t pc_dos_write(AX handle, DX bytes, CX count): function 40h; AX =
// the count written, 0 on an error (DOS sets carry and AX = the code).
    .globl pc_dos_write
pc_dos_write:
    xchgw %ax, %bx
    movb $0x40, %ah
    int $0x21
    jnc 1f
    xorw %ax, %ax
1:  ret

// uint16_t pc_psp_segment(), pc_own_segment(): the program's one segment,
// which is also its program segment prefix's.
    .section .text.pc_psp_segment, "ax"
    .globl pc_psp_segment, pc_own_segment
pc_psp_segment:
pc_own_segment:
    movw %cs, %ax
    ret

// [[noreturn]] pc_exit_program(AL status): function 4Ch.
    .section .text.pc_exit_program, "ax"
    .globl pc_exit_program
pc_exit_program:
    movb $0x4C, %ah
    int $0x21

// Bytes and words outside the program, through ES or DS (put back after).
// A word is one access.
    .section .text.pc_peek_byte, "ax"
    .globl pc_peek_byte
pc_peek_byte:               // (AX segment, DX offset) -> AX = the byte
    pushw %ds               // (XLAT reads DS:BX+AL: here DS:offset)
    movw %ax, %ds
    movw %dx, %bx
    xorw %ax, %ax
    xlat
    popw %ds
    ret

    .section .text.pc_peek_word, "ax"
    .globl pc_peek_word
pc_peek_word:               // (AX segment, DX offset) -> AX = the word
    pushw %es
    movw %ax, %es
    movw %dx, %bx
    movw %es:(%bx), %ax
    popw %es
    ret

    .section .text.pc_poke_byte, "ax"
    .globl pc_poke_byte
pc_poke_byte:               // (AX segment, DX offset, CL value)
    pushw %es
    movw %ax, %es
    movw %dx, %bx
    movb %cl, %es:(%bx)
    popw %es
    ret

    .section .text.pc_poke_word, "ax"
    .globl pc_poke_word
pc_poke_word:               // (AX segment, DX offset, CX value)
    pushw %es
    movw %ax, %es
    movw %dx, %bx
    movw %cx, %es:(%bx)
    popw %es
    ret

// Block copies and fills upwards, in one section for their shared end;
// offsets wrap inside their segments (16-bit SI, DI, CX). Between the
// program and memory outside it a word at a time (and the odd byte last),
// which takes half the bus cycles of bytes; pc_far_copy, whose blocks may
// overlap, a byte at a time.
    .section .text.pc_far_copy, "ax"
    .globl pc_far_copy, pc_copy_from_far, pc_copy_to_far, pc_fill_far, pc_put_text_far
// pc_copy_from_far(AX destination, DX segment, CX offset, __msp_r15 count)
pc_copy_from_far:
    pushw %si
    pushw %di
    xchgw %ax, %di          // ES:DI = the program's destination
    movw %cx, %si           // DS:SI = segment:offset
    movw __msp_r15, %cx
    pushw %ds
    movw %dx, %ds
    jmp 1f
// pc_copy_to_far(AX segment, DX offset, CX source, __msp_r15 count)
pc_copy_to_far:
    pushw %si
    pushw %di
    pushw %ds
    movw %cx, %si           // DS:SI = the program's source
    movw __msp_r15, %cx
    movw %dx, %di
    movw %ax, %es           // ES:DI = segment:offset
1:  shrw $1, %cx
    rep movsw
    adcw %cx, %cx           // CX = 0 after the words: the odd byte, if any
    jmp 2f
// pc_far_copy(AX source segment, DX source offset, CX destination segment,
// __msp_r15 destination offset, [SP+2] count)
pc_far_copy:
    movw %sp, %bx
    pushw %si
    pushw %di
    pushw %ds
    movw %dx, %si
    movw __msp_r15, %di
    movw %cx, %es
    movw %ss:2(%bx), %cx
    movw %ax, %ds
2:  rep movsb
    popw %ds
    pushw %ds
    popw %es
    popw %di
    popw %si
    ret

// pc_fill_far(AX segment, DX offset, CX value, __msp_r15 count): count
// words of value from segment:offset upwards, in one REP STOSW.
pc_fill_far:
    pushw %si
    pushw %di
    pushw %ds
    movw %ax, %es
    movw %dx, %di
    xchgw %ax, %cx          // AX = the value
    movw __msp_r15, %cx
    rep stosw
    jmp 2b                  // CX = 0: no bytes to move

// pc_put_text_far(AX segment, DX offset, CX text, __msp_r15 count,
// [SP+2] attribute): count characters of the text as cells (character,
// attribute) from segment:offset upwards.
pc_put_text_far:
    movw %sp, %bx
    pushw %si
    pushw %di
    pushw %ds
    movw %ax, %es
    movw %dx, %di           // ES:DI = the first cell
    movw %cx, %si           // DS:SI = the text
    movb 2(%bx), %ah        // the attribute (DS = SS)
    movw __msp_r15, %cx
    jcxz 2b
1:  lodsb
    stosw
    loop 1b
    jmp 2b

// Ports and the interrupt flag.
    .section .text.pc_port_in, "ax"
    .globl pc_port_in
pc_port_in:                 // (AX port) -> AX = the byte
    xchgw %ax, %dx
    inb %dx, %al
    movb $0, %ah
    ret

    .section .text.pc_port_out, "ax"
    .globl pc_port_out
pc_port_out:                // (AX port, DL value)
    xchgw %ax, %dx
    outb %al, %dx
    ret

    .section .text.pc_interrupt_flag, "ax"
    .globl pc_disable_interrupts, pc_enable_interrupts
pc_disable_interrupts:
    cli
    ret
pc_enable_interrupts:
    sti
    ret

// Vectors through DOS. FarPointer (offset, segment) results come back
// through a hidden pointer, the first argument; a FarPointer argument lies
// on the stack (offset at [SP+2], segment at [SP+4]).
// pc_get_interrupt_vector(AX result, DL number) -> AX = result: function 35h.
    .section .text.pc_get_interrupt_vector, "ax"
    .globl pc_get_interrupt_vector
pc_get_interrupt_vector:
    pushw %es
    xchgw %ax, %dx          // DX = the result, AL = the number
    movb $0x35, %ah
    int $0x21               // ES:BX = the vector
    xchgw %ax, %bx
    movw %dx, %bx
    movw %ax, (%bx)
    movw %es, 2(%bx)
    xchgw %ax, %dx          // AX = the result
    popw %es
    ret

// pc_set_interrupt_vector(AL number, FarPointer vector): function 25h.
    .section .text.pc_set_interrupt_vector, "ax"
    .globl pc_set_interrupt_vector
pc_set_interrupt_vector:
    movw %sp, %bx
    movw %ss:2(%bx), %dx
    pushw %ds
    movw %ss:4(%bx), %ds    // DS:DX = the vector
    movb $0x25, %ah
    int $0x21
    popw %ds
    ret

    .section .note.GNU-stack, "", @progbits
