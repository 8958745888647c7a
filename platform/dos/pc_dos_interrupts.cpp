// Interrupt vectors, interrupt routines and the critical-error hook of the
// PC layer in real mode. The entries themselves are in isr.S.
#include "platform/critical_fail.h"
#include "platform/dos/real_mode.h"
#include "platform/pc.h"

#include <cstddef>

extern "C" {
// Read by the entries in isr.S.
[[gnu::used]] pc::InterruptRoutine pc_irq_routines[pc::interrupt_routine_slots];
pc::CriticalErrorHandler pc_critical_handler;

// The program is built with -mregparm=3; the assembly passes arguments on
// the stack, so every call between the two is made with regparm(0).
[[gnu::used, gnu::regparm(0)]] int16_t pc_call_critical(uint32_t device_word, uint32_t error_word,
                                                        uint32_t header_offset, uint32_t header_segment) {
    return pc_critical_handler(
        static_cast<uint16_t>(device_word), static_cast<uint16_t>(error_word),
        pc::FarPointer{static_cast<uint16_t>(header_offset), static_cast<uint16_t>(header_segment)});
}

void pc_irq_entry0();
void pc_irq_entry1();
void pc_irq_entry2();
void pc_irq_entry3();
void pc_critical_entry();
// Where DOS's frame lies at the INT 24h entry: the IP, CS, FLAGS of the
// INT 24h, then the program's AX, BX ... at its INT 21h.
extern uint16_t pc_critical_frame_sp;
extern uint16_t pc_critical_frame_ss;
// Leaves the handler for DOS's frame with the program's registers, AX
// replaced and carry set as given.
[[noreturn, gnu::regparm(0)]] void pc_critical_fail(uint32_t ax, uint32_t carry);
[[gnu::regparm(0)]] uint16_t pc_raise_critical(const RegisterBlock* call, RegisterBlock* out,
                                               uint32_t device_word, uint32_t error_word,
                                               uint32_t header_offset, uint32_t header_segment);
}

namespace {

using Entry = void (*)();
const Entry irq_entries[pc::interrupt_routine_slots] = {pc_irq_entry0, pc_irq_entry1, pc_irq_entry2,
                                                        pc_irq_entry3};

uint16_t offset_of(Entry e) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(e)); }

}  // namespace

namespace pc {

FarPointer get_interrupt_vector(uint8_t number) {
    // Function 35h: ES:BX = the vector.
    uint16_t offset;
    uint16_t segment;
    asm volatile(
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "movw %%es, %w1\n\t"
        "popw %%es"
        : "=b"(offset), "=r"(segment)
        : "a"(static_cast<uint16_t>(0x3500U | number))
        : "memory");
    return {offset, segment};
}

void set_interrupt_vector(uint8_t number, FarPointer vector) {
    // Function 25h: DS:DX = the new vector.
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w2, %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        :
        : "a"(static_cast<uint16_t>(0x2500U | number)), "d"(vector.offset), "r"(vector.segment)
        : "memory");
}

// Each routine gets one of the entries; installing a routine again reuses
// its entry. A routine for which no entry is free is refused.
bool set_interrupt_routine(uint8_t number, InterruptRoutine routine) {
    size_t slot = 0;
    while (slot < interrupt_routine_slots && pc_irq_routines[slot] != routine &&
           pc_irq_routines[slot] != nullptr)
        ++slot;
    if (slot == interrupt_routine_slots) return false;
    pc_irq_routines[slot] = routine;  // one 32-bit store: no entry sees half of it
    set_interrupt_vector(number, FarPointer{offset_of(irq_entries[slot]), own_segment()});
    return true;
}

void set_critical_error_handler(CriticalErrorHandler handler) {
    pc_critical_handler = handler;
    set_interrupt_vector(0x24, FarPointer{offset_of(pc_critical_entry), own_segment()});
}

void critical_error_fail(int16_t code) {
    const uint16_t program_ax =
        peek_word(pc_critical_frame_ss, static_cast<uint16_t>(pc_critical_frame_sp + 6));
    const CriticalFailReturn r = critical_fail_return(program_ax, code);
    pc_critical_fail(r.ax, r.carry ? 1 : 0);
}

uint16_t raise_critical_error(const RegisterBlock& call, uint16_t device_word, uint16_t error_word,
                              FarPointer device_header, RegisterBlock& out) {
    return pc_raise_critical(&call, &out, device_word, error_word, device_header.offset,
                             device_header.segment);
}

}  // namespace pc
