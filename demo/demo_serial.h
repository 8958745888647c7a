// The demo's use of the serial driver: it programs the UART for receive
// interrupts, installs serial_receive_isr on the port's vector and unmasks
// the line; serial_close undoes all of it.
#pragma once

#include <cstdint>

// The port as a program finds it at load: none opened (the tests run many
// programs in one process).
void reset_demo_serial_state();

// port 1 (COM1, 3F8h, IRQ4) or 2 (COM2, 2F8h, IRQ3); bits_per_second from
// 2 to 115200, 8 data bits, no parity, one stop bit. False, with the port,
// its vector and the interrupt controller as they were, when the PC layer
// has no interrupt entry left for the routine (pc::set_interrupt_routine).
[[nodiscard]] bool serial_open(int16_t port, uint32_t bits_per_second);
void serial_close();

// A terminal in a window: what arrives is shown and sent back; typed keys
// are sent. Esc ends it. When the port cannot be opened, an error box says
// so instead.
void serial_terminal(int16_t port, uint32_t bits_per_second);

// How long serial_echo waits for each byte.
inline constexpr uint16_t serial_echo_wait_seconds = 3;

// Sends '>' once the port is ready, then sends back every byte that arrives
// until count bytes have come, none came for serial_echo_wait_seconds, or Esc
// was typed. Returns the bytes echoed, or -1 when the port could not be
// opened.
int32_t serial_echo(int16_t port, uint32_t bits_per_second, uint16_t count);
