#include "services/serial.h"

#include "platform/pc.h"

int16_t serial_port = 0;
uint8_t serial_ring[serial_ring_size];
uint16_t serial_head = 0;
uint16_t serial_tail = 0;

namespace {

constexpr uint16_t data_register = 0;
constexpr uint16_t line_status_register = 5;
constexpr uint8_t transmitter_empty = 0x20;
constexpr uint16_t pic_command = 0x20;
constexpr uint8_t end_of_interrupt = 0x20;

}  // namespace

uint16_t serial_base() { return serial_port == 1 ? com1_base : com2_base; }

void serial_receive_isr() {
    pc::enable_interrupts();
    const uint8_t byte = pc::port_in(static_cast<uint16_t>(serial_base() + data_register));
    pc::disable_interrupts();
    serial_ring[serial_head] = byte;
    ++serial_head;
    if (serial_head == serial_ring_size) serial_head = 0;
    pc::enable_interrupts();
    pc::port_out(pic_command, end_of_interrupt);
}

int16_t serial_read() {
    pc::disable_interrupts();
    if (serial_tail == serial_head) {
        serial_head = 0;
        serial_tail = 0;
        pc::enable_interrupts();
        return -1;
    }
    const uint8_t byte = serial_ring[serial_tail];
    ++serial_tail;
    if (serial_tail == serial_ring_size) serial_tail = 0;
    pc::enable_interrupts();
    return byte == 0 ? int16_t{-1} : static_cast<int16_t>(byte);
}

int16_t serial_write(int16_t value) {
    const uint16_t base = serial_base();
    while ((pc::port_in(static_cast<uint16_t>(base + line_status_register)) & transmitter_empty) == 0) {
    }
    pc::port_out(static_cast<uint16_t>(base + data_register), static_cast<uint8_t>(value & 0xFF));
    return value;
}
