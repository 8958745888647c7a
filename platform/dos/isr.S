// Interrupt entries of the PC layer in real mode: the entry of interrupt
// routines (hardware interrupts, and whatever else set_interrupt_routine is
// given: INT 1Bh, 23h, 1Ch), the DOS critical-error entry (INT 24h) with its
// fail return, and the frame builder that enters INT 24h as DOS does (for
// tests on a DOS that never raises a critical error). 8086 instructions only.
//
// The C++ code they call needs DS = ES = SS = the program's segment and the
// direction flag clear, and it keeps values in memory slots as well as in
// registers (registers.S): an entry saves the interrupted code's registers
// and slots and puts them back. An interrupt can come while DOS or the BIOS
// runs on a stack of its own, so an entry that finds SS not the program's
// switches to a private stack; one that finds it the program's (the program
// itself, or a nested interrupt) stays on it.
    .code16
    .arch i8086,jumps

    .section .data.isr, "aw"
    .p2align 1
irq_stack_free:         .word irq_stack_top  // where the private stack is free

    // The two stacks are written before they are read: memory that the
    // start-up code need not clear (past BSS, see com.ld).
    .section .stacks.isr, "aw", @nobits
    .p2align 1
irq_stack:
    .skip 1024
irq_stack_top:
critical_stack:
    .skip 8192
critical_stack_top:

    .section .bss.isr, "aw", @nobits
    .p2align 1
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
raise_out:              .skip 2  // its out block
raise_result:           .skip 2
critical_slots_sp:      .skip 2  // where the critical entry saved the slots


    .section .text.isr, "ax"

// --- interrupt routines: four slots ------------------------------------------
// Slot n calls pc_irq_routines[n] (near pointers, set in C++).
    .globl pc_irq_entry0, pc_irq_entry1, pc_irq_entry2, pc_irq_entry3
pc_irq_entry0:
    pushw %bx
    movw $0, %bx
    jmp irq_common
pc_irq_entry1:
    pushw %bx
    movw $2, %bx
    jmp irq_common
pc_irq_entry2:
    pushw %bx
    movw $4, %bx
    jmp irq_common
pc_irq_entry3:
    pushw %bx
    movw $6, %bx
irq_common:
    // Stack: BX, IP, CS, FLAGS; BX = slot*2.
    pushw %ax
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, %dx
    movw %sp, %cx
    cmpw %ax, %dx
    je 1f
    // From a foreign stack to the private one, below any frame still on it
    // (an entry whose routine enabled interrupts, interrupted by code that
    // switched stacks and enabled them in turn).
    movw %ax, %ss
    movw irq_stack_free, %sp
1:  pushw irq_stack_free
    pushw %dx               // the interrupted SS:SP
    pushw %cx
    movw %sp, irq_stack_free  // an entry nested from a foreign stack goes below
    movw pc_irq_routines(%bx), %dx
    call pc_slots_save      // changes AX, BX, CX, SI
    call *%dx
    cli
    call pc_slots_restore
    popw %cx
    popw %dx
    popw irq_stack_free
    movw %dx, %ss
    movw %cx, %sp
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %ax
    popw %bx
    iret

// --- the critical-error entry -----------------------------------------------
// DOS's frame at entry, from SS:SP up: IP, CS, FLAGS of the INT 24h; AX, BX,
// CX, DX, SI, DI, BP, DS, ES of the program at its INT 21h; IP, CS, FLAGS of
// the INT 21h. AX = device word, DI = error word, BP:SI = device header.
// The handler runs on a private stack with interrupts enabled (it waits for
// keys); its result goes back to DOS in AL.
    .globl pc_critical_entry
pc_critical_entry:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    movw %cs, %bx
    movw %bx, %ds
    movw %bx, %es
    movw %ax, critical_device_word
    movw %di, critical_error_word
    movw %si, critical_header_offset
    movw %bp, critical_header_segment
    movw %sp, %cx
    movw %ss, %dx
    movw %cx, %ax
    addw $18, %ax           // past the nine registers pushed here
    movw %ax, pc_critical_frame_sp
    movw %dx, pc_critical_frame_ss
    movw %bx, %ss
    movw $critical_stack_top, %sp
    pushw %dx
    pushw %cx
    call pc_slots_save
    movw %sp, critical_slots_sp  // for the fail return
    sti
    // pc_critical_handler(AX device word, DX error word, FarPointer header)
    pushw critical_header_segment
    pushw critical_header_offset
    movw critical_device_word, %ax
    movw critical_error_word, %dx
    call *pc_critical_handler
    addw $4, %sp
    movw %ax, critical_action
    cli
    call pc_slots_restore
    popw %cx
    popw %dx
    movw %dx, %ss
    movw %cx, %sp
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    movb %cs:critical_action, %al  // the action code for DOS
    iret

// [[noreturn]] pc_critical_fail(AX ax, DX carry): leaves the handler for
// good. The program resumes behind its INT 21h with its registers and slots
// as they were there, AX and carry as given (the C++ side decides them from
// the function).
    .globl pc_critical_fail
pc_critical_fail:
    movw %ax, critical_ax
    movw %dx, critical_carry
    movb $0x30, %ah         // lets DOS leave its critical-error state
    int $0x21
    cli
    cld
    movw critical_slots_sp, %sp
    call pc_slots_restore
    movw pc_critical_frame_ss, %ss
    movw pc_critical_frame_sp, %sp
    addw $6, %sp            // DOS's return from the INT 24h
    popw %ax                // the program's registers at its INT 21h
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
    orw $1, 10(%bp)         // carry in the FLAGS the IRET restores
    popw %bp
5:  popw %ds
    popw %es
    iret

// uint16_t pc_raise_critical(AX call, DX out, CX device_word,
//     __msp_r15 error_word, [SP+2] header_offset, [SP+4] header_segment)
// Builds the frame DOS builds when a call meets a critical error and enters
// vector 24h with the registers DOS gives. Returns the flags the call
// resumed with; out gets AX to DI and the carry, or carry FFFFh when BP, DS
// or ES did not come back as the call had them (BP 5AA5h, DS = ES = CS).
// A handler that returns to DOS instead comes back as AX = AC00h + action.
    .globl pc_raise_critical
pc_raise_critical:
    pushw %si
    pushw %di
    pushw %ds
    pushw %es
    movw %sp, raise_sp      // the header at raise_sp + 10 and + 12
    movw %dx, raise_out
    xchgw %ax, %bx          // the call's registers
    pushf                   // as INT 21h does: FLAGS, CS, IP of the return
    pushw %cs
    movw $raise_resumed, %ax
    pushw %ax
    pushw %es               // as DOS does: ES, DS, BP, DI .. AX
    pushw %ds
    movw $0x5AA5, %ax
    pushw %ax
    pushw 10(%bx)
    pushw 8(%bx)
    pushw 6(%bx)
    pushw 4(%bx)
    pushw 2(%bx)
    pushw 0(%bx)
    movw %cx, %ax           // device word
    movw __msp_r15, %di     // error word
    movw raise_sp, %bp
    movw 10(%bp), %si       // header offset
    movw 12(%bp), %bp       // header segment
    int $0x24
    addw $18, %sp
    movb $0xAC, %ah
    iret
raise_resumed:
    pushf
    pushw %es
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax               // AX BX CX DX SI DI BP DS ES FLAGS as resumed
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %sp, %bp
    movw raise_out, %bx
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
    je 9f
8:  movw $0xFFFF, %ax
9:  movw %ax, 12(%bx)
    movw raise_sp, %sp
    popw %es
    popw %ds
    popw %di
    popw %si
    movw raise_result, %ax
    cld
    ret

    .section .note.GNU-stack, "", @progbits
