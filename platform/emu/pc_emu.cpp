// The PC layer of the Linux build: every call goes to the current emulated PC.
#include "platform/emu/machine.h"
#include "platform/pc.h"

#include <cstring>

void far_copy(uint16_t src_segment, uint16_t src_offset, uint16_t dst_segment, uint16_t dst_offset,
              uint16_t count) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    m.move_block(src_segment, src_offset, dst_segment, dst_offset, count);
}

namespace pc {

// Each call is an instruction boundary at which the emulated PC takes the
// hardware interrupts that are due. Where the call itself is cheap (a firmware
// call, a block copy) the boundary's work is apart, so that the common call,
// with nothing to do at its boundary, costs little more than its own work.
namespace {

[[gnu::noinline]] uint16_t firmware_interrupt_at_boundary(uint8_t number, const RegisterBlock& in,
                                                          RegisterBlock& out) {
    emu::Machine& m = emu::machine();
    m.serve_boundary();
    return m.interrupt(number, in, out);
}
[[gnu::noinline]] void copy_from_far_at_boundary(void* destination, uint16_t segment, uint16_t offset,
                                                 uint16_t count) {
    emu::Machine& m = emu::machine();
    m.serve_boundary();
    m.read_block(segment, offset, static_cast<uint8_t*>(destination), count);
}
[[gnu::noinline]] void copy_to_far_at_boundary(uint16_t segment, uint16_t offset, const void* source,
                                               uint16_t count) {
    emu::Machine& m = emu::machine();
    m.serve_boundary();
    m.write_block(segment, offset, static_cast<const uint8_t*>(source), count);
}

// Cells made by cell(i), i from 0, written from segment:offset upwards
// through a buffer of a few hundred of them at a time.
template <typename Cell>
void put_cells(emu::Machine& m, uint16_t segment, uint16_t offset, uint16_t count, Cell cell) {
    constexpr uint16_t chunk = 256;
    uint8_t bytes[2 * chunk];
    for (uint16_t done = 0; done < count;) {
        const auto n = static_cast<uint16_t>(count - done < chunk ? count - done : chunk);
        for (size_t i = 0; i < n; ++i) {
            const uint16_t w = cell(static_cast<uint16_t>(done + i));
            bytes[2 * i] = static_cast<uint8_t>(w & 0xFFU);
            bytes[(2 * i) + 1] = static_cast<uint8_t>(w >> 8U);
        }
        m.write_block(segment, static_cast<uint16_t>(offset + 2 * done), bytes, static_cast<uint16_t>(2 * n));
        done = static_cast<uint16_t>(done + n);
    }
}

}  // namespace

uint16_t firmware_interrupt(uint8_t number, const RegisterBlock& in, RegisterBlock& out) {
    emu::Machine& m = emu::machine();
    if (m.boundary_pending()) return firmware_interrupt_at_boundary(number, in, out);
    return m.interrupt(number, in, out);
}

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    emu::machine().service_interrupts();
    return emu::machine().read8(emu::Machine::linear(segment, offset));
}
uint16_t peek_word(uint16_t segment, uint16_t offset) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    if (offset == 0xFFFF)  // the second byte wraps to offset 0 of the segment
        return static_cast<uint16_t>(m.read8(emu::Machine::linear(segment, offset)) |
                                     (m.read8(emu::Machine::linear(segment, 0)) << 8U));
    return m.read16(emu::Machine::linear(segment, offset));
}
void poke_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    emu::machine().service_interrupts();
    emu::machine().write8(emu::Machine::linear(segment, offset), value);
}
void poke_word(uint16_t segment, uint16_t offset, uint16_t value) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    m.write8(emu::Machine::linear(segment, offset), static_cast<uint8_t>(value & 0xFFU));
    m.write8(emu::Machine::linear(segment, static_cast<uint16_t>(offset + 1)),
             static_cast<uint8_t>(value >> 8U));
}

// Offsets wrap inside the segment, as a real-mode string move does.
// A block move is one instruction: one boundary before it.
void copy_from_far(void* destination, uint16_t segment, uint16_t offset, uint16_t count) {
    emu::Machine& m = emu::machine();
    if (m.boundary_pending()) return copy_from_far_at_boundary(destination, segment, offset, count);
    m.read_block(segment, offset, static_cast<uint8_t*>(destination), count);
}
void copy_to_far(uint16_t segment, uint16_t offset, const void* source, uint16_t count) {
    emu::Machine& m = emu::machine();
    if (m.boundary_pending()) return copy_to_far_at_boundary(segment, offset, source, count);
    m.write_block(segment, offset, static_cast<const uint8_t*>(source), count);
}

// One string instruction each: one boundary before it; the words wrap
// inside the segment as the instruction's offsets do.
void fill_far(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    put_cells(m, segment, offset, count, [value](uint16_t) { return value; });
}
void put_text_far(uint16_t segment, uint16_t offset, const char* text, uint16_t count, uint8_t attribute) {
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    const auto high = static_cast<uint16_t>(static_cast<unsigned>(attribute) << 8U);
    put_cells(m, segment, offset, count, [text, high](uint16_t i) {
        return static_cast<uint16_t>(high | static_cast<uint8_t>(text[i]));
    });
}

uint8_t port_in(uint16_t port) {
    emu::machine().service_interrupts();
    return emu::machine().port_in(port);
}
void port_out(uint16_t port, uint8_t value) {
    emu::machine().service_interrupts();
    emu::machine().port_out(port, value);
}

// An interrupt that is due is taken before CLI, and at once after STI.
void disable_interrupts() {
    emu::machine().service_interrupts();
    emu::machine().interrupts_enabled = false;
}
void enable_interrupts() {
    emu::machine().interrupts_enabled = true;
    emu::machine().service_interrupts();
}

uint16_t dos_write(uint16_t handle, const char* bytes, uint16_t count) {
    // Logged as the INT 21h function 40h call it is on DOS; DS:DX points
    // into the program, which the emulated PC does not hold.
    emu::Machine& m = emu::machine();
    m.service_interrupts();
    RegisterBlock r{};
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    emu::CallRecord record{0x21, r, r, 0x0202};
    if (!emu::Machine::handle_open(handle)) {
        // DOS refuses a handle that is not open: carry set, AX = 6.
        record.out.ax = 0x0006;
        record.out.carry = 1;
        record.flags |= carry_flag;
        m.log_call(record);
        return 0;
    }
    m.dos_write(handle, bytes, count);
    record.out.ax = count;
    m.log_call(record);
    return count;
}

void dos_write_text(const char* text) { dos_write(1, text, static_cast<uint16_t>(strnlen(text, 0xFFFF))); }

uint16_t psp_segment() { return emu::Machine::psp; }

bool shell_answers() { return emu::machine().shell_answers; }

void exit_program(uint8_t status) {
    RegisterBlock r{};
    r.ax = static_cast<uint16_t>(0x4C00U | status);
    emu::machine().interrupt(0x21, r, r);
    throw emu::ProgramExit{status};  // not reached: function 4Ch does not return
}

}  // namespace pc
