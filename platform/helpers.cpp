#include "platform/helpers.h"

#include "platform/pc.h"
#include "platform/screen.h"

namespace {

// The module's state: the output of the formatting under way, the next free
// byte and the byte kept for the terminating zero. Module-level rather than
// a record passed around, which makes smaller real-mode code; formatting is
// never entered twice at once (no interrupt routine formats).
struct State {
    char* out_next = nullptr;
    char* out_last = nullptr;
};
constinit State state;

void put(char c) {
    if (state.out_next < state.out_last) *state.out_next++ = c;
}

// The bytes from first to last in one buffer, as an unsigned difference of
// addresses: 32,768 bytes and more are a difference that a 16-bit ptrdiff_t
// does not hold.
uint16_t bytes_between(const char* first, const char* last) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(last) - reinterpret_cast<uintptr_t>(first));
}

// unsigned long: 32 bits on DOS (every %d, %u, %x and their l forms), 64 on
// Linux (where %lu may be given an unsigned long of more than 32 bits).
void put_unsigned(unsigned long value, uint8_t base) {
    const unsigned long higher = value / base;
    const auto d = static_cast<uint8_t>(value % base);
    if (higher != 0) put_unsigned(higher, base);
    put(hex_digit(d, 'a'));
}

}  // namespace

void reset_helpers_state() { state = State{}; }

uint16_t format_text_v(char* buffer, uint16_t size, const char* format, va_list args) {
    if (buffer == nullptr) return 0;
    state.out_next = buffer;
    state.out_last = size != 0 ? buffer + size - 1 : buffer;
    for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
        char c = *p;
        if (c == '%') {
            c = *++p;
            if (c == '\0') break;  // a lone % at the end is dropped
            // l before d, u or x: a long or an unsigned long. Elsewhere the
            // l is an unknown conversion, shown as it stands.
            bool long_value = false;
            if (c == 'l' && (p[1] == 'd' || p[1] == 'u' || p[1] == 'x')) {
                long_value = true;
                c = *++p;
            }
            if (c == 'd' || c == 'u' || c == 'x') {
                // Each read as the type it was passed as; a signed value is
                // shown from its two's complement.
                unsigned long value;
                if (long_value)
                    value = c == 'd' ? static_cast<unsigned long>(va_arg(args, long))
                                     : va_arg(args, unsigned long);
                else
                    value = c == 'd' ? static_cast<unsigned long>(long{va_arg(args, int)})
                                     : va_arg(args, unsigned);
                if (c == 'd' && static_cast<long>(value) < 0) {
                    put('-');
                    value = 0UL - value;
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
    if (size != 0) *state.out_next = '\0';
    return bytes_between(buffer, state.out_next);
}

uint16_t format_text(char* buffer, uint16_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const uint16_t n = format_text_v(buffer, size, format, args);
    va_end(args);
    return n;
}

uint8_t to_upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32U) : ch; }

void console_put(uint8_t ch) {
    scr_place_cursor();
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
    scr_place_cursor();
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == '\0') {
            if (p != run) pc::dos_write(handle, run, bytes_between(run, p));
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

uint32_t read_tick_count() {
    constexpr uint16_t bios_data_segment = 0x40;
    constexpr uint16_t tick_count_low = 0x6C;
    constexpr uint16_t tick_count_high = 0x6E;
    uint16_t high = pc::peek_word(bios_data_segment, tick_count_high);
    for (;;) {
        const uint16_t low = pc::peek_word(bios_data_segment, tick_count_low);
        const uint16_t again = pc::peek_word(bios_data_segment, tick_count_high);
        if (again == high) return (static_cast<uint32_t>(high) << 16U) | low;
        high = again;
    }
}

uint32_t ticks_since(uint32_t then, uint32_t now) {
    constexpr uint32_t ticks_per_day = 0x1800B0;
    return now >= then ? now - then : now + ticks_per_day - then;
}
