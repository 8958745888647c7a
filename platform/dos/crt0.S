// Start-up code of every .COM program. DOS loads the file image at CS:0100h
// with DS = ES = SS = CS and SP at the top of the memory it gives the program
// (at most the segment's end). 8086 instructions only, like all of the
// program.
    .code16
    .arch i8086,jumps
    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    // The loaded memory must reach past the stack floor (BSS plus the
    // minimum stack); with less, end at once with status FFh rather than
    // clear memory that is not the program's.
    cmpw $__stack_floor, %sp
    sbbw %ax, %ax           // AX = FFFFh when below (carry kept), else 0
    jb 1f
    // Zero data costs no file bytes: clear BSS, which lies past the image,
    // a word at a time (the linker script aligns it to words).
    movw $__bss_start, %di
    movw $__bss_words, %cx
    rep stosw
    call program_main
1:  movb $0x4C, %ah         // end of program, AL = exit status
    int $0x21
    .section .note.GNU-stack, "", @progbits
