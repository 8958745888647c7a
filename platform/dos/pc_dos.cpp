// The PC layer in real mode: firmware and DOS calls, far memory, ports and
// the interrupt flag, each a few instructions of inline assembly.
//
// The compiler's code assumes DS = ES = SS = the program's segment and the
// direction flag clear; every routine here that changes DS or ES puts it
// back. FS is free (the compiler never uses it) and serves for far bytes and
// words.
#include "platform/pc.h"

#include <cstddef>

namespace {

// Near address of an object of the program, as an offset in its segment.
inline uint16_t near_offset(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

inline uint16_t own_segment() {
    uint16_t s;
    asm("movw %%cs, %0" : "=r"(s));
    return s;
}

}  // namespace

void far_copy(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
              uint16_t count) {
    // Offsets wrap inside their segments (16-bit SI, DI and CX).
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %w[dst], %%es\n\t"
        "movw %w[src], %%ds\n\t"
        "rep movsb\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(src_offset), "+D"(dst_offset), "+c"(count)
        : [src] "r"(src_segment), [dst] "r"(dst_segment)
        : "memory");
}

namespace pc {

// Raises INT number. The vector is taken from the interrupt table and
// called as the INT instruction does (flags pushed, interrupts off, far
// call; the routine returns with IRET or RETF 2), which serves every
// interrupt number without an instruction per number.
//
// The assembly reads and writes the blocks by offset and relies on the
// RegisterBlock layout: ax +0, bx +2, cx +4, dx +6, si +8, di +10, carry +12.
uint16_t firmware_interrupt(uint8_t number, const RegisterBlock& in, RegisterBlock& out) {
    uint16_t result;
    uint16_t vector = number;
    const RegisterBlock* source = &in;
    RegisterBlock* target = &out;
    // The vector is called where it lies, FS:BP = 0000:number*4. Stack frame
    // while the routine runs, from SP upwards: +0 out block, +2 ES, +4 DS,
    // +6 EBP. After the call FLAGS is pushed below it and BP set to SP, so
    // the routine may change BP, DS and ES.
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%cx\n\t"
        "xorw %%cx, %%cx\n\t"
        "movw %%cx, %%fs\n\t"
        "movw %%si, %%bp\n\t"
        "shlw $2, %%bp\n\t"
        "movw 0(%%bx), %%ax\n\t"
        "movw 4(%%bx), %%cx\n\t"
        "movw 6(%%bx), %%dx\n\t"
        "movw 8(%%bx), %%si\n\t"
        "movw 10(%%bx), %%di\n\t"
        "movw 2(%%bx), %%bx\n\t"
        "pushfw\n\t"
        "cli\n\t"
        "lcallw *%%fs:(%%bp)\n\t"
        "pushfw\n\t"
        "cld\n\t"
        "movw %%sp, %%bp\n\t"
        "movw 6(%%bp), %%ds\n\t"
        "movw 4(%%bp), %%es\n\t"
        "pushw %%bx\n\t"
        "movw 2(%%bp), %%bx\n\t"
        "movw %%ax, 0(%%bx)\n\t"
        "popw 2(%%bx)\n\t"
        "movw %%cx, 4(%%bx)\n\t"
        "movw %%dx, 6(%%bx)\n\t"
        "movw %%si, 8(%%bx)\n\t"
        "movw %%di, 10(%%bx)\n\t"
        "popw %%ax\n\t"
        "movw %%ax, %%dx\n\t"
        "andw $1, %%dx\n\t"
        "movw %%dx, 12(%%bx)\n\t"
        "addw $6, %%sp\n\t"
        "popl %%ebp"
        : "=a"(result), "+S"(vector), "+b"(source), "+c"(target)
        :
        : "edx", "edi", "memory", "cc");
    return result;  // the flags
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(v) : "r"(segment), "b"(offset) : "memory");
    return v;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(v) : "r"(segment), "b"(offset) : "memory");
    return v;
}

void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "q"(value) : "memory");
}

void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)" : : "r"(segment), "b"(offset), "r"(value) : "memory");
}

void copy_from_far(void* destination, uint16_t segment, uint16_t offset, uint16_t count) {
    far_copy(segment, offset, own_segment(), near_offset(destination), count);
}

void copy_to_far(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    far_copy(own_segment(), near_offset(source), segment, offset, count);
}

uint8_t port_in(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void port_out(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

void disable_interrupts() { asm volatile("cli" ::: "memory"); }
void enable_interrupts() { asm volatile("sti" ::: "memory"); }

uint16_t dos_write(uint16_t handle, const char* bytes, uint16_t count) {
    // Function 40h: BX handle, CX count, DS:DX buffer; AX = bytes written,
    // or an error code with the carry set.
    uint16_t ax;
    bool failed;
    asm volatile("movb $0x40, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(failed)
                 : "b"(handle), "c"(count), "d"(near_offset(bytes))
                 : "memory");
    return failed ? 0 : ax;
}

uint16_t psp_segment() { return own_segment(); }

void exit_program(uint8_t status) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00U | status)) : "memory");
    __builtin_unreachable();
}

}  // namespace pc
