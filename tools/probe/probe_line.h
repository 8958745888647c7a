// One output line of the probe tools, built piece by piece: texts, fixed-width
// hexadecimal numbers and register sets, then written to standard output.
#pragma once

#include "platform/helpers.h"
#include "platform/pc.h"

#include <cstdint>

struct ProbeLine {
    char text[160];
    uint16_t length = 0;

    void add(const char* s) {
        while (*s != '\0' && length + 1U < sizeof text) text[length++] = *s++;
        text[length] = '\0';
    }
    void add_hex(uint16_t value, int digits) {
        char d[5];
        for (int i = digits - 1; i >= 0; --i) {
            d[i] = hex_digit(value & 0xFU);
            value = static_cast<uint16_t>(value >> 4U);
        }
        d[digits] = '\0';
        add(d);
    }
    void add_bytes(const uint8_t* bytes, uint16_t count) {
        for (uint16_t i = 0; i < count; ++i) {
            add(" ");
            add_hex(bytes[i], 2);
        }
    }
    void add_registers(const RegisterBlock& r) {
        static const char* const names[] = {"AX=", " BX=", " CX=", " DX=", " SI=", " DI="};
        const uint16_t words[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di};
        for (int i = 0; i < 6; ++i) {
            add(names[i]);
            add_hex(words[i], 4);
        }
    }
    // Ends the line (CR LF) and writes it.
    void write() {
        add("\n");
        write_text(text);
        length = 0;
        text[0] = '\0';
    }
};

// "PIC MASK xx": the interrupt controller's mask register.
inline void write_pic_mask() {
    ProbeLine line;
    line.add("PIC MASK ");
    line.add_hex(pc::port_in(0x21), 2);
    line.write();
}
