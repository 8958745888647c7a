// The 8259A interrupt controller of the PC at ports 20h and 21h: eight
// edge-triggered request lines (IRQ0 highest priority), a mask register
// (F8h at boot: only the timer, keyboard and cascade lines open), and the
// in-service register that an end-of-interrupt command clears.
#pragma once

#include <cstdint>

namespace emu {

class Pic {
  public:
    static constexpr uint8_t boot_mask = 0xF8;

    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);

    // A device drives its request line; a rising edge latches a request.
    // A line that falls before the request was taken withdraws it.
    void set_line(int irq, bool level);

    // The line the processor would be interrupted for now (interrupts
    // enabled), or -1: requested, not masked, and no line of equal or higher
    // priority in service.
    [[nodiscard]] int next_request() const;
    // False in the common case: no request that the mask lets through.
    [[nodiscard]] bool any_request() const { return (irr_ & static_cast<uint8_t>(~imr_)) != 0; }
    // The processor takes the interrupt: request to in-service.
    void acknowledge(int irq);
    [[nodiscard]] uint8_t vector_for(int irq) const { return static_cast<uint8_t>(vector_base_ + irq); }

    [[nodiscard]] uint8_t mask() const { return imr_; }
    [[nodiscard]] uint8_t in_service() const { return isr_; }
    [[nodiscard]] uint8_t requests() const { return irr_; }
    int end_of_interrupts = 0;  // EOI commands received

  private:
    void end_of_interrupt(int irq);  // -1: the highest-priority one in service

    uint8_t imr_ = boot_mask;
    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    uint8_t lines_ = 0;
    uint8_t vector_base_ = 0x08;
    bool read_isr_ = false;  // OCW3: port 20h reads the in-service register
    int init_step_ = 0;      // initialisation words still expected at 21h
    bool expect_icw4_ = false;
    bool single_ = true;
};

}  // namespace emu
