// Interrupt routines and the critical-error hook of the PC layer in real
// mode. The entries themselves are in isr.S, the vector calls in
// pc_dos_calls.S.
#include "platform/critical_fail.h"
#include "platform/dos/real_mode.h"
#include "platform/pc.h"

#include <cstddef>

extern "C" {
// Read by the entries in isr.S.
pc::InterruptRoutine pc_irq_routines[pc::interrupt_routine_slots];
pc::CriticalErrorHandler pc_critical_handler;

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
[[noreturn]] void pc_critical_fail(uint16_t ax, uint16_t carry);
uint16_t pc_raise_critical(const RegisterBlock* call, RegisterBlock* out, uint16_t device_word,
                           uint16_t error_word, uint16_t header_offset, uint16_t header_segment);
}

namespace {

using Entry = void (*)();
const Entry irq_entries[pc::interrupt_routine_slots] = {pc_irq_entry0, pc_irq_entry1, pc_irq_entry2,
                                                        pc_irq_entry3};

uint16_t offset_of(Entry e) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(e)); }

}  // namespace

namespace pc {

// Each routine gets one of the entries; installing a routine again reuses
// its entry. A routine for which no entry is free is refused.
bool set_interrupt_routine(uint8_t number, InterruptRoutine routine) {
    size_t slot = 0;
    while (slot < interrupt_routine_slots && pc_irq_routines[slot] != routine &&
           pc_irq_routines[slot] != nullptr)
        ++slot;
    if (slot == interrupt_routine_slots) return false;
    pc_irq_routines[slot] = routine;  // one 16-bit store: no entry sees half of it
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
