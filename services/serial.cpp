#include "services/serial.h"

#include "platform/pc.h"

int16_t serial_port = 0;
PC_NOT_CLEARED uint8_t serial_ring[serial_ring_size];  // a slot is read only once filled
uint16_t serial_head = 0;
uint16_t serial_tail = 0;
uint16_t serial_overruns = 0;
uint16_t serial_line_errors = 0;

namespace {

// Called with interrupts disabled.
void count(uint16_t& counter) {
    if (counter != 0xFFFF) ++counter;
}

uint16_t take(uint16_t& counter) {
    pc::disable_interrupts();
    const uint16_t n = counter;
    counter = 0;
    pc::enable_interrupts();
    return n;
}

}  // namespace

uint16_t serial_base() { return serial_port == 1 ? uart::com1_base : uart::com2_base; }

void serial_receive_isr() {
    pc::enable_interrupts();
    const uint16_t base = serial_base();
    // The status first: it says whether a byte is there at all (an
    // interrupt another device on the line raised, or a spurious one, finds
    // none), and its error bits describe that byte.
    const uint8_t status = pc::port_in(static_cast<uint16_t>(base + uart::line_status));
    if ((status & uart::lsr_data_ready) != 0) {
        const uint8_t byte = pc::port_in(static_cast<uint16_t>(base + uart::data));
        pc::disable_interrupts();
        if ((status & uart::lsr_byte_errors) != 0) count(serial_line_errors);
        auto next = static_cast<uint16_t>(serial_head + 1);
        if (next == serial_ring_size) next = 0;
        if (next == serial_tail) {
            count(serial_overruns);  // full: the 4095 waiting bytes stay
        } else {
            serial_ring[serial_head] = byte;
            serial_head = next;
        }
    }
    // The end of interrupt with interrupts disabled, which they stay until
    // the entry's return from the interrupt: the line's next interrupt waits
    // for that return instead of nesting here, a frame of the routine's
    // stack deeper for each byte of a line as fast as the routine.
    pc::disable_interrupts();
    pc::port_out(pic::command, pic::end_of_interrupt);
}

int16_t serial_read_byte() {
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
    return byte;
}

int16_t serial_read() {
    const int16_t byte = serial_read_byte();
    return byte == 0 ? int16_t{-1} : byte;
}

uint16_t serial_take_overruns() { return take(serial_overruns); }
uint16_t serial_take_line_errors() { return take(serial_line_errors); }

int16_t serial_write(int16_t value) {
    const uint16_t base = serial_base();
    while ((pc::port_in(static_cast<uint16_t>(base + uart::line_status)) & uart::lsr_thr_empty) == 0) {
    }
    pc::port_out(static_cast<uint16_t>(base + uart::data), static_cast<uint8_t>(value & 0xFF));
    return value;
}
