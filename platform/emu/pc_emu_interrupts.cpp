// The PC layer's vector and critical-error calls over the emulated PC. The
// vector calls are logged as the DOS calls they are on DOS (functions 25h
// and 35h); DS and ES are not part of the register block.
#include "platform/emu/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

void log_dos_call(uint16_t ax, uint16_t dx, uint16_t bx_out) {
    emu::Machine& m = emu::machine();
    RegisterBlock r{};
    r.ax = ax;
    r.dx = dx;
    emu::CallRecord record{0x21, r, r, 0x0202};
    record.out.bx = bx_out;
    m.calls.push_back(record);
    if (m.on_call) m.on_call(record);
}

}  // namespace

FarPointer get_interrupt_vector(uint8_t number) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    const FarPointer v = m.vector(number);
    log_dos_call(static_cast<uint16_t>(0x3500U | number), 0, v.offset);
    return v;
}

void set_interrupt_vector(uint8_t number, FarPointer vector) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    log_dos_call(static_cast<uint16_t>(0x2500U | number), vector.offset, 0);
    m.set_vector(number, vector);
}

void set_interrupt_routine(uint8_t number, InterruptRoutine routine) {
    set_interrupt_vector(number, emu::machine().routine_entry(routine));
}

void set_critical_error_handler(CriticalErrorHandler handler) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    log_dos_call(0x2524, m.critical_entry().offset, 0);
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
