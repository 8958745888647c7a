#include "demo/demo_serial.h"

#include "platform/helpers.h"
#include "platform/pc.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "services/serial.h"
#include "toolkit/colours.h"
#include "toolkit/message_box.h"
#include "toolkit/snapshot.h"
#include "toolkit/window.h"

namespace {

using uart::interrupt_enable, uart::interrupt_id, uart::line_control, uart::modem_control, uart::line_status;
constexpr int16_t terminal_width = 67;
constexpr int16_t ready_mark = '>';

// What serial_open found, to be put back.
struct Saved {
    bool open;
    int16_t selector;
    uint16_t base;
    uint8_t vector_number;
    uint8_t mask_bit;
    pc::FarPointer vector;
    uint8_t ier;
    uint8_t mcr;
    uint8_t lcr;
    uint8_t divisor_low;
    uint8_t divisor_high;
    uint8_t mask;
};
Saved saved;

uint16_t port(uint16_t offset) { return static_cast<uint16_t>(saved.base + offset); }

// The ticks since count then.
uint32_t ticks_from(uint32_t then) { return ticks_since(then, read_tick_count()); }

}  // namespace

void reset_demo_serial_state() { saved = Saved{}; }

bool serial_open(int16_t which, uint32_t bits_per_second) {
    if (saved.open) serial_close();
    saved.selector = serial_port;
    serial_port = which == 1 ? 1 : 2;
    saved.base = serial_base();
    saved.vector_number = which == 1 ? uart::com1_vector : uart::com2_vector;
    saved.mask_bit = which == 1 ? uart::com1_mask_bit : uart::com2_mask_bit;
    saved.vector = pc::get_interrupt_vector(saved.vector_number);
    // The divisor latch off first: with it selected, port 1 is the
    // divisor's high byte, not the interrupt enable register. Then the
    // interrupts of whoever used the port before off, before anything else
    // changes: receive interrupts only from here, which the driver alone
    // tells apart.
    saved.lcr = pc::port_in(port(line_control));
    pc::port_out(port(line_control), static_cast<uint8_t>(saved.lcr & ~uart::lcr_dlab));
    saved.ier = pc::port_in(port(interrupt_enable));
    pc::port_out(port(interrupt_enable), 0);
    saved.mcr = pc::port_in(port(modem_control));
    pc::port_out(port(line_control), static_cast<uint8_t>(saved.lcr | uart::lcr_dlab));
    saved.divisor_low = pc::port_in(port(uart::divisor_low));
    saved.divisor_high = pc::port_in(port(uart::divisor_high));
    saved.mask = pc::port_in(pic::mask);
    saved.open = true;  // from here serial_close puts everything back

    if (bits_per_second < 2) bits_per_second = 2;
    if (bits_per_second > uart::clock_bits_per_second) bits_per_second = uart::clock_bits_per_second;
    const auto divisor = static_cast<uint16_t>(uart::clock_bits_per_second / bits_per_second);
    pc::port_out(port(line_control), uart::lcr_dlab);
    pc::port_out(port(uart::divisor_low), static_cast<uint8_t>(divisor & 0xFF));
    pc::port_out(port(uart::divisor_high), static_cast<uint8_t>(divisor >> 8));
    pc::port_out(port(line_control), uart::lcr_8n1);
    pc::port_out(port(uart::fifo_control), 0x00);  // no FIFO: one byte per interrupt
    pc::port_in(port(line_status));                // clear what is pending
    pc::port_in(port(uart::modem_status));
    pc::port_in(port(uart::data));
    pc::port_in(port(interrupt_id));
    serial_head = 0;
    serial_tail = 0;
    if (!pc::set_interrupt_routine(saved.vector_number, serial_receive_isr)) {
        serial_close();  // every entry taken: the port as it was
        return false;
    }
    pc::port_out(port(interrupt_enable), uart::ier_received);
    pc::port_out(pic::mask, static_cast<uint8_t>(pc::port_in(pic::mask) & ~saved.mask_bit));
    // Last, DTR and RTS tell the far end that the port is ready, and OUT2
    // lets the interrupt through.
    pc::port_out(port(modem_control), uart::mcr_dtr | uart::mcr_rts | uart::mcr_out2);
    return true;
}

void serial_close() {
    if (!saved.open) return;
    pc::port_out(port(interrupt_enable), 0);
    // The line's mask bit as it was; the others as they are now.
    const uint8_t mask = pc::port_in(pic::mask);
    pc::port_out(pic::mask, static_cast<uint8_t>((mask & ~saved.mask_bit) | (saved.mask & saved.mask_bit)));
    pc::set_interrupt_vector(saved.vector_number, saved.vector);
    pc::port_out(port(line_control), uart::lcr_dlab);
    pc::port_out(port(uart::divisor_low), saved.divisor_low);
    pc::port_out(port(uart::divisor_high), saved.divisor_high);
    pc::port_out(port(line_control), static_cast<uint8_t>(saved.lcr & ~uart::lcr_dlab));
    pc::port_out(port(modem_control), saved.mcr);
    pc::port_out(port(interrupt_enable), saved.ier);
    pc::port_out(port(line_control), saved.lcr);  // the divisor latch too, if it was selected
    serial_port = saved.selector;
    saved.open = false;
}

int32_t serial_echo(int16_t which, uint32_t bits_per_second, uint16_t count) {
    if (!serial_open(which, bits_per_second)) return -1;
    // Bytes that come while the port is being set up are lost, so the far
    // end is told when to start.
    serial_write(ready_mark);
    // The timer ticks 18.2 times a second.
    constexpr uint16_t wait_ticks = (serial_echo_wait_seconds * 182U + 9U) / 10U;
    uint16_t echoed = 0;
    uint32_t last = read_tick_count();
    while (echoed < count) {
        const int16_t b = serial_read();
        if (b < 0) {
            if (ticks_from(last) > wait_ticks) break;
            const int16_t k = poll_key();
            if (k == key_esc) break;
            if (k == 0) read_key();  // an extended key's code
            continue;
        }
        serial_write(b);
        ++echoed;
        last = read_tick_count();
    }
    // Let the last bytes leave: the transmitter empties, and the line that
    // carries them on gets a few timer ticks.
    const uint32_t start = read_tick_count();
    while ((pc::port_in(port(line_status)) & uart::lsr_transmitter_empty) == 0 && ticks_from(start) < 18) {
    }
    while (ticks_from(start) < 5) {
    }
    serial_close();
    return echoed;
}

void serial_terminal(int16_t which, uint32_t bits_per_second) {
    if (!serial_open(which, bits_per_second)) {
        error_box("No interrupt entry is free for the serial port");
        return;
    }
    save_screen();
    draw_window(1, 2, 15, 3, 5, 22, 75, 0);
    set_colours(14, 1);
    scr_set_text_position(1, 2);
    scr_out_text(which == 1 ? "COM1" : "COM2");
    scr_out_text(" terminal - what arrives is shown and sent back; Esc ends");
    scr_set_text_window(5, 7, 21, 73);
    set_colours(15, 1);
    scr_clear(2);
    scr_set_wrap(1);
    char one[2] = {0, 0};
    for (;;) {
        const int16_t b = serial_read();
        if (b > 0) {
            serial_write(b);
            if (b == key_enter) {
                // Carriage return: blanks to the end of the row; wrapping moves
                // on to the next one and scrolls at the bottom.
                const TextPosition p = scr_get_text_position();
                char blanks[terminal_width + 1];
                int16_t n = 0;
                for (; n <= terminal_width - p.column; ++n) blanks[n] = ' ';
                blanks[n] = '\0';
                scr_out_text(blanks);
            } else if (b != 10) {
                one[0] = static_cast<char>(b);
                scr_out_text(one);
            }
        }
        const int16_t k = poll_key();
        if (k == key_esc) break;
        if (k == 0) {
            read_key();  // an extended key: its code, not sent
        } else if (k > 0) {
            serial_write(k);
        }
    }
    serial_close();
    restore_screen();
}
