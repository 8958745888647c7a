/*
 * Turns level changes on eight request lines into the next interrupt to take, under registers a
 * program sets through two ports. A rising edge in set_line latches a bit in irr_, next_request
 * picks a line without changing anything, and acknowledge moves its bit to isr_, where it holds
 * back that line and those of lower priority until an end-of-interrupt command clears it. After an
 * ICW1, init_step_ tells which word the next write to the other port is, and no request is offered
 * until the sequence ends.
 */
#include "platform/emu/pic.h"

#include "platform/pc_ports.h"

namespace emu {

uint8_t Pic::read(uint16_t port) {
    if (port == pic::mask) return imr_;
    return read_isr_ ? isr_ : irr_;
}

void Pic::write(uint16_t port, uint8_t value) {
    if (port == pic::command) {
        if ((value & 0x10U) != 0) {  // ICW1: start of initialisation
            expect_icw4_ = (value & 0x01U) != 0;
            single_ = (value & 0x02U) != 0;
            init_step_ = 1;
            imr_ = 0;
            isr_ = 0;
            // lines_ is kept: a line that is high now must fall and rise again before it makes a
            // new request.
            irr_ = 0;
            read_isr_ = false;
            return;
        }
        if ((value & 0x08U) != 0) {  // OCW3: register to read
            if ((value & 0x02U) != 0) read_isr_ = (value & 0x01U) != 0;
            return;
        }
        // OCW2: 20h non-specific EOI, 60h+n specific EOI; rotations ignored.
        const uint8_t command = value & 0xE0U;
        if (command == pic::end_of_interrupt) end_of_interrupt(-1);
        if (command == 0x60) end_of_interrupt(value & 0x07);
        return;
    }
    switch (init_step_) {
        case 1:  // ICW2: vector base
            vector_base_ = value & 0xF8U;
            // An ICW1 of 11h takes steps 1, 2, 3, 0; 13h (single) skips the cascade word: 1, 3, 0.
            init_step_ = single_ ? (expect_icw4_ ? 3 : 0) : 2;
            return;
        case 2:  // ICW3: cascade wiring
            init_step_ = expect_icw4_ ? 3 : 0;
            return;
        case 3:  // ICW4: mode
            init_step_ = 0;
            return;
        default:  // OCW1: mask
            imr_ = value;
            return;
    }
}

void Pic::set_line(int irq, bool level) {
    const auto bit = static_cast<uint8_t>(1U << irq);
    const bool was = (lines_ & bit) != 0;
    if (level && !was) irr_ |= bit;
    if (!level) irr_ &= static_cast<uint8_t>(~bit);
    lines_ = level ? static_cast<uint8_t>(lines_ | bit) : static_cast<uint8_t>(lines_ & ~bit);
}

int Pic::next_request() const {
    if (!any_request() || init_step_ != 0) return -1;
    for (int irq = 0; irq < 8; ++irq) {
        const auto bit = static_cast<uint8_t>(1U << irq);
        if ((isr_ & bit) != 0) return -1;  // this or a higher-priority line is in service
        if ((irr_ & bit) != 0 && (imr_ & bit) == 0) return irq;
    }
    return -1;
}

void Pic::acknowledge(int irq) {
    const auto bit = static_cast<uint8_t>(1U << irq);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
}

void Pic::end_of_interrupt(int irq) {
    ++end_of_interrupts;
    if (irq < 0) {
        for (int i = 0; i < 8; ++i) {
            if ((isr_ & (1U << i)) != 0) {
                irq = i;
                break;
            }
        }
        // An EOI with nothing in service changes no register but is counted.
        if (irq < 0) return;
    }
    isr_ &= static_cast<uint8_t>(~(1U << irq));
}

}  // namespace emu
