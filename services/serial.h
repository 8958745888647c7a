// Interrupt-driven serial port driver for the first two serial ports.
//
// serial_receive_isr queues every received byte in a 4096-byte ring;
// serial_read takes them out one at a time without waiting; serial_write
// sends one byte by polling the transmitter. The ring is the only data shared
// with the interrupt routine: both sides update it with interrupts disabled.
//
// The driver neither programs the UART nor installs its interrupt routine:
// a program that uses it sets the speed and format, enables the receive
// interrupt (IER bit 0) and OUT2, installs serial_receive_isr on the port's
// vector (INT 0Ch for COM1, INT 0Bh for COM2), unmasks the line at port 21h,
// and undoes all of it before it ends.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t serial_ring_size = 4096;
inline constexpr uint16_t com1_base = 0x3F8;
inline constexpr uint16_t com2_base = 0x2F8;

// 1 selects the UART at 3F8h, every other value the one at 2F8h. Read afresh
// for every byte received and sent.
extern int16_t serial_port;
extern uint8_t serial_ring[serial_ring_size];
extern uint16_t serial_head;  // slot the interrupt routine fills next
extern uint16_t serial_tail;  // slot serial_read takes next

// Base port of the UART that serial_port selects.
uint16_t serial_base();

// The hardware interrupt routine: one read of the data register, one store
// into the ring, end of interrupt to the interrupt controller. Installed with
// pc::set_interrupt_routine, whose entry saves and restores the registers.
void serial_receive_isr();

// The next byte, 1 to 255; -1 when the ring is empty or the byte is 0.
// Always returns with interrupts enabled.
int16_t serial_read();

// Sends the low 8 bits once the transmitter holding register is empty;
// returns the argument unchanged.
int16_t serial_write(int16_t value);
