// Start-up code of every .COM program. DOS loads the file image at CS:0100h
// with DS = ES = SS = CS and SP at the top of the segment. The compiler's
// code is 32-bit real-mode code (-m16): it uses ESP and 32-bit return
// addresses, so the stack pointer is widened before the first call.
    .section .text.entry, "ax"
    .globl _start, __cpu_checked
_start:
    // Processor check, in 8086 instructions only: everything up to
    // __cpu_checked must run on an 8086/8088, 80186 and 80286, which would
    // hang on the first 386 instruction. FLAGS bits 12-15 tell them apart:
    // always set on the 8086 and 80186, always clear on the 80286 in real
    // mode; a 386 keeps bits 12-14 (IOPL, NT) as written and bit 15 clear.
    .code16
    pushf                   // the flags as DOS gave them, put back below
    movb $0x70, %ah         // try bits 12-14 set, bit 15 clear (and for a
    pushw %ax               // moment IF, TF, DF and OF clear, the low byte
    popf                    // as AL has it)
    pushf
    popw %ax
    popf
    andb $0xF0, %ah         // SF = bit 15, ZF = no bit of 12-15 stayed
    jg __cpu_checked        // bit 15 clear and some of 12-14 set: a 386
    movw $cpu_message, %dx
    movb $0x09, %ah         // the one line, then end with status FFh
    int $0x21
1:  movw $0x4CFF, %ax
    int $0x21
__cpu_checked:
    .code16gcc
    cld
    // The loaded memory must reach past the stack floor (BSS plus the
    // minimum stack); with less, end at once with status FFh rather than
    // clear memory that is not the program's.
    cmpw $__stack_floor, %sp
    jb 1b
    // Zero data costs no file bytes: clear BSS, which lies past the image.
    movw $__bss_start, %di
    movw $__bss_size, %cx
    xorb %al, %al
    rep stosb
    movzwl %sp, %esp
    // A 32-bit near call: the upper word of the return address, then a
    // 16-bit call (shorter than the 32-bit one).
    pushw $0
    callw program_main
    movb $0x4C, %ah         // end of program, AL = exit status
    int $0x21

    .section .rodata.cpu_message, "a"
cpu_message:
    .ascii "Needs an 80386 or later.\r\n$"
    .section .note.GNU-stack, "", @progbits
