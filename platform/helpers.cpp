#include "platform/helpers.h"

#include "platform/pc.h"

namespace {

// The output of the formatting under way: the next free byte and the byte
// kept for the terminating zero. Module-level rather than a record passed
// around, which makes smaller real-mode code; formatting is never entered
// twice at once (no interrupt routine formats).
char* out_next;
char* out_last;

void put(char c) {
    if (out_next < out_last) *out_next++ = c;
}

void put_unsigned(uint32_t value, uint8_t base) {
    const uint32_t higher = value / base;
    const auto d = static_cast<uint8_t>(value % base);
    if (higher != 0) put_unsigned(higher, base);
    put(hex_digit(d, 'a'));
}

}  // namespace

void reset_helpers_state() {
    out_next = nullptr;
    out_last = nullptr;
}

int16_t format_text_v(char* buffer, uint16_t size, const char* format, va_list args) {
    if (buffer == nullptr) return 0;
    out_next = buffer;
    out_last = size != 0 ? buffer + size - 1 : buffer;
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        char c = *p;
        if (c == '%') {
            c = *++p;
            if (c == '\0') break;  // a lone % at the end is dropped
            if (c == 'd' || c == 'u' || c == 'x') {
                uint32_t value;
                if (c == 'd') {
                    const int v = va_arg(args, int);
                    value = static_cast<uint32_t>(v);
                    if (v < 0) {
                        put('-');
                        value = 0U - value;
                    }
                } else {
                    value = va_arg(args, unsigned);
                }
                put_unsigned(value, c == 'x' ? 16 : 10);
                continue;
            }
            if (c == 's') {
                for (const char* s = va_arg(args, const char*); s != nullptr && *s != '\0'; ++s) put(*s);
                continue;
            }
            if (c == 'c')
                c = static_cast<char>(va_arg(args, int));
            else if (c != '%')
                put('%');  // unknown conversion: shown as it stands
        }
        put(c);
    }
    if (size != 0) *out_next = '\0';
    return static_cast<int16_t>(out_next - buffer);
}

int16_t format_text(char* buffer, uint16_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int16_t n = format_text_v(buffer, size, format, args);
    va_end(args);
    return n;
}

uint8_t to_upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32U) : ch; }

void console_put(uint8_t ch) {
    RegisterBlock r{};
    r.set_ah(0x06);
    r.set_dl(ch);
    pc::firmware_interrupt(0x21, r, r);
}

uint16_t text_length(const char* text) {
    uint16_t n = 0;
    while (text != nullptr && text[n] != '\0' && n != 0xFFFFU) ++n;
    return n;
}

void write_text_to(uint16_t handle, const char* text) {
    // Runs of ordinary characters go out in one call; each "\n" as CR LF.
    if (text == nullptr) return;
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            if (p != run) pc::dos_write(handle, run, static_cast<uint16_t>(p - run));
            if (*p == '\0') break;
            pc::dos_write(handle, "\r\n", 2);
            run = p + 1;
        }
    }
}

void write_text(const char* text) { write_text_to(dos_stdout, text); }

void write_raw(const char* text) { pc::dos_write_text(text); }

namespace {

void print_text_v(uint16_t handle, const char* format, va_list args) {
    char line[256];
    format_text_v(line, sizeof line, format, args);
    write_text_to(handle, line);
}

}  // namespace

void print_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    print_text_v(dos_stdout, format, args);
    va_end(args);
}

void print_text_to(uint16_t handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    print_text_v(handle, format, args);
    va_end(args);
}
