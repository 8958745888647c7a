// Interrupt entries of the PC layer in real mode: the entry of hardware
// interrupt routines, the DOS critical-error entry (INT 24h) with its fail
// return, and the frame builder that enters INT 24h as DOS does (for tests
// on a DOS that never raises a critical error).
//
// The compiler's code needs DS = ES = SS = the program's segment, the
// direction flag clear and the upper half of ESP zero. An interrupt can come
// while DOS or the BIOS runs on a stack of its own, so an entry that finds
// SS not the program's switches to a private stack; one that finds it the
// program's (the program itself, or a nested interrupt) stays on it.
    .code16gcc

// What an entry saves below the frame it was entered with: PUSHAL (EAX to
// EDI, 32 bytes), then DS, ES, FS, GS.
    .set save_area_size, 40

    .section .data
    .balign 2
irq_stack_free:         .word irq_stack_top  // where the private stack is free

    .section .bss
    .balign 4
irq_stack:
    .skip 1024
irq_stack_top:
critical_stack:
    .skip 8192
critical_stack_top:
    .globl pc_critical_frame_sp, pc_critical_frame_ss
pc_critical_frame_sp:   .skip 2  // SS:SP of DOS's frame at the INT 24h entry
pc_critical_frame_ss:   .skip 2
critical_device_word:   .skip 2
critical_error_word:    .skip 2
critical_header_offset: .skip 2
critical_header_segment: .skip 2
critical_action:        .skip 2
critical_ax:            .skip 2  // the fail return's AX and carry
critical_carry:         .skip 2
raise_sp:               .skip 2  // the frame builder's own stack pointer
raise_result:           .skip 2
raise_upper:            .skip 2  // nonzero: FS, GS or an upper half came back changed

    .section .text.isr, "ax"

// --- hardware interrupt routines: four slots -------------------------------
// Slot n calls pc_irq_routines[n] (32-bit near pointers, set in C++).
    .globl pc_irq_entry0, pc_irq_entry1, pc_irq_entry2, pc_irq_entry3
pc_irq_entry0:
    pushw $0
    jmp irq_common
pc_irq_entry1:
    pushw $4
    jmp irq_common
pc_irq_entry2:
    pushw $8
    jmp irq_common
pc_irq_entry3:
    pushw $12
irq_common:
    // Stack: slot*4, IP, CS, FLAGS.
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %sp, %bp
    movw save_area_size(%bp), %si  // slot offset, pushed before the registers
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %ss, %dx
    movl %esp, %ecx            // all of ESP: its upper half is the interrupted code's
    cmpw %bx, %dx
    je 1f
    // From a foreign stack to the private one, below any frame still on it
    // (an entry whose routine enabled interrupts, interrupted by code that
    // switched stacks and enabled them in turn).
    movw %bx, %ss
    movzwl irq_stack_free, %esp
    jmp 2f
1:  movzwl %sp, %esp
2:  pushw irq_stack_free
    pushw %dx                  // the interrupted SS:ESP
    pushl %ecx
    movw %sp, irq_stack_free   // an entry nested from a foreign stack goes below
    cld
    calll *pc_irq_routines(%si)
    cli
    popl %ecx
    popw %dx
    popw irq_stack_free
    movw %dx, %ss
    movl %ecx, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    addw $2, %sp
    iretw

// --- the critical-error entry -----------------------------------------------
// DOS's frame at entry, from SS:SP up: IP, CS, FLAGS of the INT 24h; AX, BX,
// CX, DX, SI, DI, BP, DS, ES of the program at its INT 21h; IP, CS, FLAGS of
// the INT 21h. AX = device word, DI = error word, BP:SI = device header.
    .globl pc_critical_entry
pc_critical_entry:
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %ax, critical_device_word
    movw %di, critical_error_word
    movw %si, critical_header_offset
    movw %bp, critical_header_segment
    movl %esp, %ecx
    movw %ss, %dx
    movw %cx, %ax
    addw $save_area_size, %ax  // past the registers pushed here
    movw %ax, pc_critical_frame_sp
    movw %dx, pc_critical_frame_ss
    movw %bx, %ss
    movl $critical_stack_top, %esp
    pushw %dx
    pushl %ecx
    cld
    sti                        // the handler waits for keys
    // pc_call_critical(device_word, error_word, header_offset, header_segment)
    movzwl critical_header_segment, %eax
    pushl %eax
    movzwl critical_header_offset, %eax
    pushl %eax
    movzwl critical_error_word, %eax
    pushl %eax
    movzwl critical_device_word, %eax
    pushl %eax
    calll pc_call_critical
    addl $16, %esp
    movw %ax, critical_action
    cli
    popl %ecx
    popw %dx
    movw %dx, %ss
    movl %ecx, %esp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movb %cs:critical_action, %al  // the action code for DOS
    iretw

// void pc_critical_fail(uint32_t ax, uint32_t carry): leaves the handler for
// good. The program resumes behind its INT 21h with its registers, AX and
// carry as given (the C++ side decides them from the function).
    .globl pc_critical_fail
pc_critical_fail:
    movw 4(%esp), %ax
    movw %ax, critical_ax
    movw 8(%esp), %ax
    movw %ax, critical_carry
    movb $0x30, %ah            // lets DOS leave its critical-error state
    int $0x21
    cli
    movw pc_critical_frame_ss, %ss
    movw pc_critical_frame_sp, %sp
    // Below DOS's frame lie the registers the entry saved. DOS leaves FS,
    // GS and the upper halves of the 32-bit registers alone, so these are
    // the program's; the 16-bit registers come from DOS's frame above them.
    subw $save_area_size, %sp
    popw %gs
    popw %fs
    addw $4, %sp               // ES and DS: the program's are in DOS's frame
    popal
    addw $6, %sp               // DOS's return from the INT 24h
    popw %ax                   // the program's registers at its INT 21h
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    // Stack now: DS, ES, then IP, CS, FLAGS of the INT 21h.
    movw %cs:critical_ax, %ax
    cmpw $0, %cs:critical_carry
    je 5f
    pushw %bp
    movw %sp, %bp
    orw $1, 10(%bp)            // carry in the FLAGS the IRET restores
    popw %bp
5:  popw %ds
    popw %es
    iretw

// uint16_t pc_raise_critical(const RegisterBlock* call, RegisterBlock* out,
//     uint32_t device_word, uint32_t error_word, uint32_t header_offset,
//     uint32_t header_segment)
// Builds the frame DOS builds when a call meets a critical error and enters
// vector 24h with the registers DOS gives. Returns the flags the call
// resumed with; out gets AX to DI and the carry, or carry FFFFh when BP, DS
// or ES did not come back as the call had them (BP 5AA5h, DS = ES = CS), or
// FS, GS or the upper halves of EAX to EBP not as DOS left them.
// A handler that returns to DOS instead comes back as AX = AC00h + action.
    .globl pc_raise_critical
pc_raise_critical:
    pushl %ebp
    movl %esp, %ebp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %sp, raise_sp         // raise_sp + save_area_size = EBP of this frame
    movl 8(%ebp), %ebx         // the call's registers
    pushfw                     // as INT 21h does: FLAGS, CS, IP of the return
    pushw %cs
    pushw $raise_resumed
    pushw %es                  // as DOS does: ES, DS, BP, DI .. AX
    pushw %ds
    pushw $0x5AA5
    pushw 10(%bx)
    pushw 8(%bx)
    pushw 6(%bx)
    pushw 4(%bx)
    pushw 2(%bx)
    pushw 0(%bx)
    // The upper halves of the 32-bit registers, which DOS leaves alone, as
    // a program may hold them: the call must come back with them.
    movl $0xA55A0000, %eax
    movl %eax, %ebx
    movl %eax, %ecx
    movl %eax, %edx
    movl %eax, %esi
    movl %eax, %edi
    movw 16(%ebp), %ax         // device word
    movw 20(%ebp), %di         // error word
    movw 24(%ebp), %si         // header offset
    movw $0x1357, %cx          // FS and GS as a program may hold them
    movw %cx, %fs
    movw $0x2468, %cx
    movw %cx, %gs
    movw 28(%ebp), %cx
    movl %ecx, %ebp            // header segment
    int $0x24
    addw $18, %sp
    movb $0xAC, %ah
    iretw
raise_resumed:
    pushfw
    pushw %es
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax                  // AX BX CX DX SI DI BP DS ES FLAGS as resumed
    shrl $16, %eax             // the upper halves: nonzero when one changed
    xorw $0xA55A, %ax
    shrl $16, %ebx
    xorw $0xA55A, %bx
    orw %bx, %ax
    shrl $16, %ecx
    xorw $0xA55A, %cx
    orw %cx, %ax
    shrl $16, %edx
    xorw $0xA55A, %dx
    orw %dx, %ax
    shrl $16, %esi
    xorw $0xA55A, %si
    orw %si, %ax
    shrl $16, %edi
    xorw $0xA55A, %di
    orw %di, %ax
    shrl $16, %ebp
    xorw $0xA55A, %bp
    orw %bp, %ax
    movw %fs, %bx
    xorw $0x1357, %bx
    orw %bx, %ax
    movw %gs, %bx
    xorw $0x2468, %bx
    orw %bx, %ax
    movw %ax, %cs:raise_upper
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %sp, %bp
    movzwl raise_sp, %esi
    movl save_area_size+12(%esi), %ebx  // out: EBP + 12
    movw 0(%bp), %ax
    movw %ax, 0(%bx)
    movw 2(%bp), %ax
    movw %ax, 2(%bx)
    movw 4(%bp), %ax
    movw %ax, 4(%bx)
    movw 6(%bp), %ax
    movw %ax, 6(%bx)
    movw 8(%bp), %ax
    movw %ax, 8(%bx)
    movw 10(%bp), %ax
    movw %ax, 10(%bx)
    movw 18(%bp), %ax
    movw %ax, raise_result
    andw $1, %ax
    movw %cs, %dx
    cmpw $0x5AA5, 12(%bp)
    jne 8f
    cmpw %dx, 14(%bp)
    jne 8f
    cmpw %dx, 16(%bp)
    jne 8f
    cmpw $0, raise_upper
    je 9f
8:  movw $0xFFFF, %ax
9:  movw %ax, 12(%bx)
    addw $20, %sp
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    movzwl raise_result, %eax
    popl %ebp
    retl

    .section .note.GNU-stack, "", @progbits
