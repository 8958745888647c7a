/*
 * Keeps the registers of one serial port and passes bytes between the program and the line. A data
 * write goes to link, or in loopback straight into receive, and a received byte waits in rbr_ for
 * the program to read it. The interrupt output is not stored but worked out from the registers at
 * each irq_line call, so a read that clears a cause shows there without further signalling.
 */
#include "platform/emu/uart.h"

namespace emu {

using namespace ::uart;  // the register offsets and bits

// LCR 03h gives 1 + 8 + 0 + 1 = 10 bits, 1Fh gives 1 + 8 + 1 + 2 = 12.
int Uart::bits_per_byte() const {
    const int data_bits = 5 + (lcr_ & 0x03);
    const int parity = (lcr_ & 0x08U) != 0 ? 1 : 0;
    const int stop = (lcr_ & 0x04U) != 0 ? 2 : 1;
    return 1 + data_bits + parity + stop;
}

// Interrupt identification, highest priority first: line status, received
// data, transmitter empty; 01h when nothing is pending.
uint8_t Uart::pending_cause() const {
    if ((ier_ & 0x04U) != 0 && (lsr_ & lsr_errors) != 0) return 0x06;
    if ((ier_ & 0x01U) != 0 && (lsr_ & lsr_data_ready) != 0) return 0x04;
    if ((ier_ & 0x02U) != 0 && thr_interrupt_) return 0x02;
    return 0x01;
}

bool Uart::irq_line() const { return (mcr_ & mcr_out2) != 0 && pending_cause() != 0x01; }

uint8_t Uart::read(uint16_t port) {
    const bool dlab = (lcr_ & lcr_dlab) != 0;
    switch (port - base_) {
        case data:
            if (dlab) return static_cast<uint8_t>(divisor_ & 0xFFU);
            // rbr_ keeps its value, so a second read gives the same byte; with the bit left set,
            // the next byte would count as an overrun.
            lsr_ &= static_cast<uint8_t>(~lsr_data_ready);
            return rbr_;
        case interrupt_enable: return dlab ? static_cast<uint8_t>(divisor_ >> 8U) : ier_;
        case interrupt_id: {
            const uint8_t cause = pending_cause();
            // While a higher cause hides it, the transmitter interrupt stays pending for a later
            // read.
            if (cause == 0x02) thr_interrupt_ = false;  // reading the cause clears it
            return cause;
        }
        case line_control: return lcr_;
        case modem_control: return mcr_;
        case line_status: {
            const uint8_t v = lsr_;
            lsr_ &= static_cast<uint8_t>(~lsr_errors);
            return v;
        }
        case modem_status:
            // In loopback an MCR of 1Bh reads back as 20h + 10h + 80h = B0h.
            if ((mcr_ & mcr_loopback) != 0) {
                // DTR->DSR, RTS->CTS, OUT1->RI, OUT2->DCD
                return static_cast<uint8_t>(((mcr_ & 0x01U) << 5U) | ((mcr_ & 0x02U) << 3U) |
                                            ((mcr_ & 0x04U) << 4U) | ((mcr_ & 0x08U) << 4U));
            }
            return link != nullptr ? 0xB0 : 0x00;  // CTS, DSR, DCD while connected
        default: return scr_;
    }
}

void Uart::write(uint16_t port, uint8_t value) {
    const bool dlab = (lcr_ & lcr_dlab) != 0;
    switch (port - base_) {
        case data:
            if (dlab) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00U) | value);
                return;
            }
            if (record_sent) sent.push_back(value);
            if ((mcr_ & mcr_loopback) != 0)
                receive(value);
            else if (link != nullptr)
                link->send(value);
            // The byte leaves at once: the holding register is empty again.
            thr_interrupt_ = true;
            return;
        case interrupt_enable:
            if (dlab) {
                divisor_ = static_cast<uint16_t>((divisor_ & 0x00FFU) | (value << 8U));
                return;
            }
            // Only the change from off to on raises it, so a program can start sending from its
            // interrupt routine; writing the same enable again raises nothing.
            if ((value & 0x02U) != 0 && (ier_ & 0x02U) == 0) thr_interrupt_ = true;
            ier_ = value & 0x0FU;
            return;
        case interrupt_id: return;  // no FIFO on this chip
        case line_control: lcr_ = value; return;
        case modem_control: mcr_ = value & 0x1FU; return;
        case line_status:
        case modem_status: return;  // read-only
        default: scr_ = value; return;
    }
}

void Uart::receive(uint8_t byte, uint8_t errors) {
    if ((lsr_ & lsr_data_ready) != 0) {
        lsr_ |= lsr_overrun;
        ++overruns;
    }
    rbr_ = byte;
    // Errors add to those not yet read, so a bit may belong to an overwritten byte; the mask keeps
    // a caller from setting other status bits.
    lsr_ |=
        static_cast<uint8_t>(lsr_data_ready | (errors & (lsr_parity_error | lsr_framing_error | lsr_break)));
}

}  // namespace emu
