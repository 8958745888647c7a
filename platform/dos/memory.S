// The library routines the compiler's code calls on its own (block copies,
// fills and comparisons of structures and arrays), in the calling convention
// of registers.S: (AX, DX, CX) -> AX. Only what a program uses is linked in.
    .code16
    .arch i8086,jumps

    .section .text.memcpy, "ax"
    .globl memcpy
memcpy:                     // memcpy(AX destination, DX source, CX count) -> AX
    movw %si, %bx
    movw %di, %bp
    movw %dx, %si
    movw %ax, %di
    rep movsb
    movw %bp, %di
    movw %bx, %si
    ret

    .section .text.memmove, "ax"
    .globl memmove
memmove:                    // memmove(AX destination, DX source, CX count) -> AX
    cmpw %dx, %ax
    jbe memcpy              // below the source: upwards is safe
    movw %dx, %bx
    addw %cx, %bx
    cmpw %bx, %ax
    jae memcpy              // past the source's end: no overlap
    // Overlapping with the destination above: downwards.
    pushw %si
    pushw %di
    movw %ax, %di
    movw %dx, %si
    addw %cx, %di
    decw %di
    addw %cx, %si
    decw %si
    std
    rep movsb
    cld
    popw %di
    popw %si
    ret

    .section .text.memset, "ax"
    .globl memset
memset:                     // memset(AX destination, DX value, CX count) -> AX
    movw %di, %bx
    movw %ax, %di
    xchgw %ax, %dx          // AL = the value, DX = the destination
    rep stosb
    xchgw %ax, %dx
    movw %bx, %di
    ret

    .section .text.memcmp, "ax"
    .globl memcmp
memcmp:                     // memcmp(AX a, DX b, CX count) -> AX
    movw %si, %bx
    movw %di, %bp
    xchgw %ax, %si
    movw %dx, %di
    xorw %ax, %ax           // equal, also for a count of 0
    xorw %dx, %dx
    repe cmpsb
    je 1f
    movb -1(%si), %al
    movb -1(%di), %dl
    subw %dx, %ax
1:  movw %bp, %di
    movw %bx, %si
    ret

    .section .note.GNU-stack, "", @progbits
