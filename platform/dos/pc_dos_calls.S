// The PC layer's calls that every program makes most, in 16-bit code: the
// compiler's -m16 code would pay an operand-size prefix on most of it.
// Both are called as the compiler calls (-mregparm=3: arguments in AX, DX,
// CX; a 32-bit near call, so they return with RETL) and keep the compiler's
// registers (EBX, ESI, EDI, EBP, the segment registers, DF clear).
//
// pc::firmware_interrupt: AL = the interrupt number, DX = the in block, CX
// = the out block; returns AX = the flags as the interrupt left them, every
// other register as it was. The blocks are read and written by offset
// (RegisterBlock in platform/pc.h: ax +0, bx +2, cx +4, dx +6, si +8, di
// +10, carry +12). The vector is called where it lies in the interrupt
// table, as the INT instruction does (flags pushed, interrupts off, far
// call; the routine returns with IRET or RETF 2): one routine for every
// interrupt number, and a hook in the table is honoured. The routine may
// change BP, DS and ES.
    .code16
    .section .text.pc_firmware_interrupt, "ax"
    .globl _ZN2pc18firmware_interruptEhRK13RegisterBlockRS0_
_ZN2pc18firmware_interruptEhRK13RegisterBlockRS0_:
    pushal
    pushw %es
    pushw %ds
    pushw %cx               // the out block, taken back first after the call
    movb $0, %ah
    shlw $2, %ax
    xchgw %ax, %bp          // FS:BP = 0000:number*4, the vector
    pushw $0
    popw %fs
    movw %dx, %si           // the in block, word by word upwards (DF clear)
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
    pushfw
    cli
    lcallw *%fs:(%bp)
    // From here to the end nothing changes the flags but CLD.
    movw %bx, %bp
    popw %bx
    popw %ds
    movw %ax, 0(%bx)
    movw %bp, 2(%bx)
    movw %cx, 4(%bx)
    movw %dx, 6(%bx)
    movw %si, 8(%bx)
    movw %di, 10(%bx)
    setc %dl
    movb $0, %dh
    movw %dx, 12(%bx)
    popw %es
    popal
    pushfw
    cld
    popw %ax
    retl

// pc::dos_write_text: AX = the text. Function 40h to handle 1 with CX = the
// length up to the zero. DOS keeps the upper half of EBX, as the compiler's
// other DOS calls take it to.
    .section .text.pc_dos_write_text, "ax"
    .globl _ZN2pc14dos_write_textEPKc
_ZN2pc14dos_write_textEPKc:
    pushw %bx
    movw %ax, %bx
    xchgw %ax, %dx          // DS:DX = the text
    decw %bx
1:  incw %bx
    cmpb $0, (%bx)
    jne 1b
    movw %bx, %cx
    subw %dx, %cx
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    popw %bx
    retl
    .section .note.GNU-stack, "", @progbits
