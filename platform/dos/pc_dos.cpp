// The PC layer in real mode: firmware and DOS calls, far memory, ports and
// the interrupt flag, each a few instructions of inline assembly.
//
// The compiler's code assumes DS = ES = SS = the program's segment and the
// direction flag clear; every routine here that changes DS or ES puts it
// back. FS is free (the compiler never uses it) and serves for far bytes and
// words.
#include "platform/dos/real_mode.h"
#include "platform/pc.h"

#include <cstddef>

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
