// What a program does to use the serial driver on a port of the emulated PC:
// 9600 bit/s 8N1, receive interrupts only, DTR, RTS and OUT2, the driver's
// routine on the port's vector, the line unmasked at the interrupt
// controller. Shared by the driver's unit tests and its fuzz target.
#pragma once

#include "platform/pc.h"
#include "platform/pc_ports.h"
#include "services/serial.h"

#include <cstdint>

namespace serial_line {

struct Port {
    int com;  // the emulated port: 1 or 2
    uint16_t base;
    uint8_t vector;
    uint8_t mask_bit;
};
inline constexpr Port com1{1, uart::com1_base, uart::com1_vector, uart::com1_mask_bit};
inline constexpr Port com2{2, uart::com2_base, uart::com2_vector, uart::com2_mask_bit};

// False when the interrupt routine could not be installed (the line is then
// left masked).
[[nodiscard]] inline bool open(const Port& p) {
    const auto reg = [&](uint16_t offset) { return static_cast<uint16_t>(p.base + offset); };
    pc::port_out(reg(uart::line_control), uart::lcr_dlab);
    pc::port_out(reg(uart::divisor_low), 12);  // 115,200 / 12: 9600 bit/s
    pc::port_out(reg(uart::divisor_high), 0);
    pc::port_out(reg(uart::line_control), uart::lcr_8n1);
    pc::port_out(reg(uart::interrupt_enable), uart::ier_received);
    pc::port_out(reg(uart::modem_control), uart::mcr_dtr | uart::mcr_rts | uart::mcr_out2);
    if (!pc::set_interrupt_routine(p.vector, serial_receive_isr)) return false;
    pc::port_out(pic::mask, static_cast<uint8_t>(pc::port_in(pic::mask) & ~p.mask_bit));
    return true;
}

}  // namespace serial_line
