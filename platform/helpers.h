// Small helpers shared by every program.
#pragma once

#include <cstdarg>
#include <cstdint>

// The formatter's state as at load (the tests run many programs in one
// process).
void reset_helpers_state();

// Formats into buffer (size bytes, the terminating zero included). The
// conversions, each without flags, width, precision or length:
//   %d  int, in decimal, with a minus sign when negative
//   %u  unsigned, in decimal
//   %x  unsigned, in hexadecimal with lower-case digits
//   %s  a zero-terminated string (a null pointer gives nothing)
//   %c  one character (an int)
//   %%  a percent sign
// Any other character after % is shown with the %; a lone % at the end is
// dropped. The compiler checks the arguments against the format as for
// printf. Never writes past size bytes: the text is cut to fit and always
// ends with a zero when size is at least 1. Returns the number of characters
// stored, the zero not counted.
[[gnu::format(printf, 3, 4)]] int16_t format_text(char* buffer, uint16_t size, const char* format, ...);
[[gnu::format(printf, 3, 0)]] int16_t format_text_v(char* buffer, uint16_t size, const char* format,
                                                    va_list args);

// The hexadecimal digit of value 0 to 15 (and so the digit in any smaller
// base): 0 to 9, then A to F, or a to f when ten is 'a'.
constexpr char hex_digit(unsigned value, char ten = 'A') {
    return static_cast<char>(value < 10 ? '0' + value : ten - 10 + value);
}

// Upper-cases a to z; every other byte comes back unchanged.
uint8_t to_upper(uint8_t ch);

// One character to the console through DOS function 06h; 7 beeps.
void console_put(uint8_t ch);

// Length of a zero-terminated string.
uint16_t text_length(const char* text);

// DOS file handles of standard output and standard error.
inline constexpr uint16_t dos_stdout = 1;
inline constexpr uint16_t dos_stderr = 2;

// Formatted printing (the conversions of format_text) to standard output in
// DOS text mode: every "\n" goes out as carriage return and line feed. A
// line longer than 255 characters is cut.
[[gnu::format(printf, 1, 2)]] void print_text(const char* format, ...);
// The same to a DOS file handle.
[[gnu::format(printf, 2, 3)]] void print_text_to(uint16_t handle, const char* format, ...);
// Writes text to standard output in DOS text mode.
void write_text(const char* text);
// The same to a DOS file handle.
void write_text_to(uint16_t handle, const char* text);
// Writes text to standard output as it stands: the text carries its own
// CR LF line ends.
void write_raw(const char* text);
