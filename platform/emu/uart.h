// An 8250-style UART (no FIFO) as the PC's serial ports carry it: registers
// at base + 0 to 7, the divisor latch behind bit 7 of the line control
// register, and an interrupt output that reaches the interrupt controller
// only while OUT2 (bit 3 of the modem control register) is set.
#pragma once

#include "platform/pc_ports.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace emu {

// The far end of a serial line: where received bytes come from and sent
// bytes go (a socket, a file, a test).
class SerialLink {
  public:
    SerialLink() = default;
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;
    virtual ~SerialLink() = default;
    // A byte that has arrived on the line by now, if any. bits_per_second
    // and bits_per_byte describe the line as the program has set it up.
    virtual std::optional<uint8_t> receive(uint32_t bits_per_second, int bits_per_byte) = 0;
    virtual void send(uint8_t byte) = 0;
    // True (sockets, files): the far end holds its next byte back while the
    // receiver still holds one, so nothing is lost however slowly the program
    // reads. False: a real line, whose bytes come when they are due; one that
    // comes before the last was read overruns the receiver.
    [[nodiscard]] virtual bool waits_for_receiver() const { return true; }
    // For a program that waits with nothing to do (Machine::idle_wait),
    // asked right before the wait while the port could take a byte: a
    // descriptor that turns readable when bytes come in (-1: none), and how
    // long until a byte that is here already is due (none here: nullopt).
    struct Readiness {
        int descriptor = -1;
        std::optional<std::chrono::nanoseconds> next_due;
    };
    virtual Readiness readiness(uint32_t /*bits_per_second*/, int /*bits_per_byte*/) { return {}; }
};

class Uart {
  public:
    // The registers and their bits are named in platform/pc_ports.h
    // (namespace uart); what the line status reports of a received byte:
    static constexpr uint8_t lsr_errors = uart::lsr_byte_errors | uart::lsr_break;

    Uart(uint16_t base, int irq) : base_(base), irq_(irq) {}

    [[nodiscard]] uint16_t base() const { return base_; }
    [[nodiscard]] int irq() const { return irq_; }
    [[nodiscard]] bool owns(uint16_t port) const { return port >= base_ && port < base_ + 8; }

    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);

    // A byte comes in from the line now, with the line errors it met
    // (lsr_parity_error, lsr_framing_error, lsr_break). If the receiver still
    // holds an unread byte, that one is lost: overwritten, the overrun bit
    // set, as on the chip. Reading the line status clears the error bits.
    void receive(uint8_t byte, uint8_t errors = 0);
    [[nodiscard]] bool holds_byte() const { return (lsr_ & uart::lsr_data_ready) != 0; }

    // The interrupt request line as the interrupt controller sees it.
    [[nodiscard]] bool irq_line() const;

    [[nodiscard]] uint16_t divisor() const { return divisor_; }
    [[nodiscard]] uint32_t bits_per_second() const {
        return divisor_ == 0 ? 0 : uart::clock_bits_per_second / divisor_;
    }
    [[nodiscard]] int bits_per_byte() const;  // start, data, parity and stop bits
    [[nodiscard]] uint8_t ier() const { return ier_; }
    [[nodiscard]] uint8_t mcr() const { return mcr_; }
    [[nodiscard]] uint8_t lcr() const { return lcr_; }

    SerialLink* link = nullptr;  // the far end, if connected
    std::vector<uint8_t> sent;   // every byte written to the transmitter, while record_sent
    bool record_sent = false;
    int overruns = 0;  // bytes lost in the receiver

  private:
    [[nodiscard]] uint8_t pending_cause() const;

    uint16_t base_;
    int irq_;
    uint8_t rbr_ = 0;
    uint8_t ier_ = 0;
    uint8_t lcr_ = 0x03;  // 8 data bits, no parity, 1 stop bit
    uint8_t mcr_ = 0;
    uint8_t lsr_ = uart::lsr_thr_empty | uart::lsr_transmitter_empty;
    uint8_t scr_ = 0;
    uint16_t divisor_ = 12;       // 9600 bits per second
    bool thr_interrupt_ = false;  // transmitter-empty interrupt pending
};

}  // namespace emu
