// The PC layer's vector and critical-error calls over the emulated PC: the
// vector calls are the DOS calls they are on DOS (functions 25h and 35h),
// with DS and ES, which the register block does not carry, set and read on
// the side.
#include "platform/emu/machine.h"
#include "platform/pc.h"

#include <optional>

namespace pc {

FarPointer get_interrupt_vector(uint8_t number) {
    RegisterBlock r{};
    r.ax = static_cast<uint16_t>(0x3500U | number);
    firmware_interrupt(0x21, r, r);
    return {r.bx, emu::machine().es};
}

void set_interrupt_vector(uint8_t number, FarPointer vector) {
    emu::Machine& m = emu::machine();
    RegisterBlock r{};
    r.ax = static_cast<uint16_t>(0x2500U | number);
    r.dx = vector.offset;
    m.ds = vector.segment;
    firmware_interrupt(0x21, r, r);
    m.ds = emu::Machine::psp;
}

bool set_interrupt_routine(uint8_t number, InterruptRoutine routine) {
    const std::optional<FarPointer> entry = emu::machine().routine_entry(routine);
    if (!entry) return false;
    set_interrupt_vector(number, *entry);
    return true;
}

void set_critical_error_handler(CriticalErrorHandler handler) {
    emu::Machine& m = emu::machine();
    set_interrupt_vector(0x24, m.critical_entry());
    m.set_critical_handler(handler);
}

void critical_error_fail(int16_t code) { emu::machine().critical_fail_return(code); }

uint16_t raise_critical_error(const RegisterBlock& call, uint16_t device_word, uint16_t error_word,
                              FarPointer device_header, RegisterBlock& out) {
    RegisterBlock r = call;
    const uint16_t flags = emu::machine().critical_error(r, device_word, error_word, device_header);
    r.carry = (flags & carry_flag) != 0 ? 1 : 0;
    out = r;
    return flags;
}

}  // namespace pc
