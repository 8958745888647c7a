// Interrupt-driven serial port driver for the first two serial ports.
//
// serial_receive_isr queues every received byte in a 4096-byte ring;
// serial_read and serial_read_byte take them out one at a time without
// waiting; serial_write sends one byte by polling the transmitter. The ring
// and the two loss counters are the only data shared with the interrupt
// routine: both sides update them with interrupts disabled.
//
// Nothing is lost without a count: a byte that arrives while 4095 are
// waiting is dropped (the waiting ones are kept) and counted in
// serial_overruns; a byte the UART reports with an overrun, parity or
// framing error in its line status register is stored as received and
// counted in serial_line_errors. Both counts stop at 65535.
//
// The driver neither programs the UART nor installs its interrupt routine:
// a program that uses it sets the speed and format, enables the receive
// interrupt (IER bit 0) and OUT2, installs serial_receive_isr on the port's
// vector (INT 0Ch for COM1, INT 0Bh for COM2), unmasks the line at port 21h,
// and undoes all of it before it ends.
#pragma once

#include "platform/pc_ports.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t serial_ring_size = 4096;  // at most 4095 bytes wait

// 1 selects the UART at 3F8h, every other value the one at 2F8h. Read afresh
// for every byte received and sent.
extern int16_t serial_port;
extern uint8_t serial_ring[serial_ring_size];
extern uint16_t serial_head;         // slot the interrupt routine fills next
extern uint16_t serial_tail;         // slot serial_read takes next; equal to head: empty
extern uint16_t serial_overruns;     // bytes dropped because the ring was full
extern uint16_t serial_line_errors;  // bytes received with a UART line error

// Base port of the UART that serial_port selects.
uint16_t serial_base();

// The hardware interrupt routine: one read of the line status and, when it
// shows a byte received, one of the data register and the byte into the
// ring (or counted as dropped); then end of interrupt to the interrupt
// controller, with interrupts disabled: the routine returns with them
// disabled and the entry's return from the interrupt enables them again,
// so that the next interrupt from the line does not nest inside this one.
// Until its end of interrupt the routine runs with interrupts enabled (an
// STI at its start): an interrupt of higher priority at the interrupt
// controller (the timer, the keyboard) nests there, on the stack the
// routine runs on (the interrupted program's, or the private one: see
// pc::set_interrupt_routine), one entry's frame deeper. Installed with
// pc::set_interrupt_routine, whose entry saves and restores the registers.
void serial_receive_isr();

// The next byte, 0 to 255; -1 when the ring is empty.
// Always returns with interrupts enabled.
int16_t serial_read_byte();

// The next byte, 1 to 255; -1 when the ring is empty or the byte is 0.
// Always returns with interrupts enabled.
int16_t serial_read();

// The count so far, set back to 0 in the same step, so that no byte counted
// by an interrupt in between is missed. Return with interrupts enabled.
uint16_t serial_take_overruns();
uint16_t serial_take_line_errors();

// Sends the low 8 bits once the transmitter holding register is empty;
// returns the argument unchanged.
int16_t serial_write(int16_t value);
