#include "platform/helpers.h"

#include "platform/pc.h"

namespace {

// Appends to a bounded buffer; keeps one byte for the terminating zero.
struct Output {
    char* buffer;
    uint16_t size;
    uint16_t length = 0;

    void put(char c) {
        if (size != 0 && length + 1U < size) buffer[length++] = c;
    }
};

void put_unsigned(Output& out, uint32_t value, uint32_t base) {
    char digits[12];
    int n = 0;
    do {
        const uint32_t d = value % base;
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        value /= base;
    } while (value != 0);
    while (n > 0) out.put(digits[--n]);
}

}  // namespace

int16_t format_text_v(char* buffer, uint16_t size, const char* format, va_list args) {
    Output out{buffer, size};
    if (buffer == nullptr) return 0;
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        switch (*++p) {
            case 'd': {
                const int v = va_arg(args, int);
                if (v < 0) {
                    out.put('-');
                    put_unsigned(out, 0U - static_cast<uint32_t>(v), 10);
                } else {
                    put_unsigned(out, static_cast<uint32_t>(v), 10);
                }
                break;
            }
            case 'u': put_unsigned(out, va_arg(args, unsigned), 10); break;
            case 'x': put_unsigned(out, va_arg(args, unsigned), 16); break;
            case 'c': out.put(static_cast<char>(va_arg(args, int))); break;
            case 's': {
                const char* s = va_arg(args, const char*);
                for (; s != nullptr && *s != '\0'; ++s) out.put(*s);
                break;
            }
            case '%': out.put('%'); break;
            case '\0': --p; break;  // a lone % at the end is dropped
            default:                // unknown conversion: shown as it stands
                out.put('%');
                out.put(*p);
                break;
        }
    }
    if (size != 0) buffer[out.length] = '\0';
    return static_cast<int16_t>(out.length);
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

void write_text(const char* text) {
    // Runs of ordinary characters go out in one call; each "\n" as CR LF.
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            if (p != run) pc::dos_write(1, run, static_cast<uint16_t>(p - run));
            if (*p == '\0') break;
            pc::dos_write(1, "\r\n", 2);
            run = p + 1;
        }
    }
}

void print_text(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    format_text_v(line, sizeof line, format, args);
    va_end(args);
    write_text(line);
}
