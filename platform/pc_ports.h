// The PC's I/O registers that the serial driver and its users program: the
// 8250-class UARTs of the two serial ports and the interrupt controller.
// One place for the port numbers and bits, shared by the driver, the demo,
// the emulated PC and the tests.
#pragma once

#include <cstdint>

namespace uart {

// The two serial ports: base port, interrupt vector (IRQ 4 and IRQ 3) and
// the line's bit in the interrupt controller's mask.
inline constexpr uint16_t com1_base = 0x3F8;
inline constexpr uint16_t com2_base = 0x2F8;
inline constexpr uint8_t com1_vector = 0x0C;
inline constexpr uint8_t com2_vector = 0x0B;
inline constexpr uint8_t com1_mask_bit = 0x10;
inline constexpr uint8_t com2_mask_bit = 0x08;

// Register offsets from the base port. With the divisor latch selected
// (lcr_dlab), offsets 0 and 1 are the divisor's low and high byte.
inline constexpr uint16_t data = 0, interrupt_enable = 1, interrupt_id = 2, line_control = 3,
                          modem_control = 4, line_status = 5, modem_status = 6, scratch = 7;
inline constexpr uint16_t divisor_low = 0, divisor_high = 1;
inline constexpr uint16_t fifo_control = 2;  // write side of interrupt_id

// Interrupt enable register.
inline constexpr uint8_t ier_received = 0x01;
// Line control register.
inline constexpr uint8_t lcr_8n1 = 0x03;  // 8 data bits, no parity, 1 stop bit
inline constexpr uint8_t lcr_dlab = 0x80;
// Modem control register.
inline constexpr uint8_t mcr_dtr = 0x01, mcr_rts = 0x02, mcr_out2 = 0x08, mcr_loopback = 0x10;
// Line status register.
inline constexpr uint8_t lsr_data_ready = 0x01, lsr_overrun = 0x02, lsr_parity_error = 0x04,
                         lsr_framing_error = 0x08, lsr_break = 0x10, lsr_thr_empty = 0x20,
                         lsr_transmitter_empty = 0x40;
// The bits a received byte's errors show in: overrun, parity, framing.
inline constexpr uint8_t lsr_byte_errors = lsr_overrun | lsr_parity_error | lsr_framing_error;

// The divisor of a speed: the UART's clock is 16 times 115,200 bit/s.
inline constexpr uint32_t clock_bits_per_second = 115200;

}  // namespace uart

namespace pic {

inline constexpr uint16_t command = 0x20;  // OCW2: end of interrupt
inline constexpr uint16_t mask = 0x21;     // interrupt mask register
inline constexpr uint8_t end_of_interrupt = 0x20;

}  // namespace pic
