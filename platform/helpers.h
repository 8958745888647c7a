// Small helpers shared by every program.
#pragma once

#include <cstdarg>
#include <cstdint>

// The formatter's state as at load (the tests run many programs in one
// process).
void reset_helpers_state();

// Formats into buffer (size bytes, the terminating zero included). The
// conversions, each without flags, width or precision:
//   %d  int, in decimal, with a minus sign when negative
//   %u  unsigned, in decimal
//   %x  unsigned, in hexadecimal with lower-case digits
//   %ld, %lu, %lx  the same for a long or an unsigned long
//   %s  a zero-terminated string (a null pointer gives nothing)
//   %c  one character (an int)
//   %%  a percent sign
// Any other character after % (and an l not followed by d, u or x) is shown
// with the %; a lone % at the end is dropped. The compiler checks the
// arguments against the format as for printf. Never writes past size bytes:
// the text is cut to fit and always ends with a zero when size is at least
// 1. Returns the number of characters stored, the zero not counted.
//
// int is 16 bits on DOS and 32 bits on Linux (docs/toolkit.md), so for the
// same text on both:
// - %d takes an int16_t (or int8_t), %u and %x a uint16_t (or uint8_t).
//   Signedness counts, and the compiler does not check it: a uint16_t given
//   to %d goes in as an unsigned int on DOS, where %d shows 32768 to 65535
//   as negative numbers; a negative int16_t given to %u or %x shows as
//   65535 or less on DOS but 4294967295 or less on Linux.
// - int32_t and uint32_t are int and unsigned on Linux but long and unsigned
//   long on DOS: no one conversion fits both. Write their conversions with
//   FORMAT_D32, FORMAT_U32 and FORMAT_X32, as with PRId32 and the like:
//     format_text(line, sizeof line, "%" FORMAT_U32 " KiB", kib);
//   (A uint32_t given to %u on DOS is read as its low 16 bits, and every
//   argument after it is taken from the wrong place.)
[[gnu::format(printf, 3, 4)]] uint16_t format_text(char* buffer, uint16_t size, const char* format, ...);
[[gnu::format(printf, 3, 0)]] uint16_t format_text_v(char* buffer, uint16_t size, const char* format,
                                                     va_list args);

// The length modifier of an int32_t or uint32_t in a format_text format:
// "l" where int is narrower than 32 bits (int32_t is long there), else none.
namespace format_detail {
template <class A, class B>
inline constexpr bool same_type = false;
template <class A>
inline constexpr bool same_type<A, A> = true;
}  // namespace format_detail
#if __SIZEOF_INT__ < 4
#define FORMAT_INT32_LENGTH "l"
static_assert(format_detail::same_type<int32_t, long> && format_detail::same_type<uint32_t, unsigned long>,
              "FORMAT_D32 and the like: int32_t is long, uint32_t unsigned long");
#else
#define FORMAT_INT32_LENGTH ""
static_assert(format_detail::same_type<int32_t, int> && format_detail::same_type<uint32_t, unsigned>,
              "FORMAT_D32 and the like: int32_t is int, uint32_t unsigned");
#endif
#define FORMAT_D32 FORMAT_INT32_LENGTH "d"
#define FORMAT_U32 FORMAT_INT32_LENGTH "u"
#define FORMAT_X32 FORMAT_INT32_LENGTH "x"

// The hexadecimal digit of value 0 to 15 (and so the digit in any smaller
// base): 0 to 9, then A to F, or a to f when ten is 'a'.
constexpr char hex_digit(unsigned value, char ten = 'A') {
    const auto v = static_cast<int>(value);
    return static_cast<char>(v < 10 ? '0' + v : ten - 10 + v);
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
// CR LF line ends. For output before or without the text screen services:
// unlike write_text, it leaves the hardware cursor where it is.
void write_raw(const char* text);

// The BIOS timer tick count at 0040:006Ch (about 18.2 a second since
// midnight, 0 to 1800AFh), its two words read as one: the high word, the
// low word, then the high word again until the two high words agree, so that
// a tick between the reads (the timer interrupt updates the count with
// interrupts enabled here) never pairs a wrapped low word with the old high
// word.
uint32_t read_tick_count();

// The ticks from count then to count now, across midnight, where the count
// goes back to 0.
uint32_t ticks_since(uint32_t then, uint32_t now);
