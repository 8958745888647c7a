// A test program for the floating-point arithmetic of the DOS build: adds,
// subtracts, multiplies, divides and compares float and double values at
// their edges (zeros of both signs, the smallest and largest subnormal and
// normal values, infinities, quiet and signalling NaNs, ties of rounding,
// integers at 2^24 and 2^53 and their neighbours), and converts them to and
// from 16-, 32- and 64-bit integers and between float and double, one line
// of bit patterns each on standard output. On DOS each operation is a call
// of the runtime's helpers (platform/dos/soft_float.cpp); the Linux program
// computes the same with the host's SSE unit, so the two outputs must be
// equal bit for bit (tests/dosbox/test_arith.sh). The operands are volatile
// so that the compiler folds nothing.
//
// Each pair is compared in all fourteen ways C++ can ask (the ordered and
// the unordered forms of each relation), NaNs included, and each value also
// against the constant 1 on either side, which the compiler's code treats
// apart (cmake/dos-float-compare.cmake).
//
// Left out, as C++ leaves them undefined: conversions of values out of the
// integer's range. Where both operands are NaNs, which one the result
// carries depends on the operand order the compiler chose, so such a result
// shows as "nan".
#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

volatile uint32_t single_values[] = {0x00000000, 0x80000000,  // +0, -0
                                     0x00000001, 0x80000001,  // the smallest subnormal
                                     0x00400000, 0x007FFFFF,  // subnormals, the largest
                                     0x00800000, 0x80800001,  // the smallest normal, its neighbour
                                     0x7F7FFFFF, 0xFF7FFFFF, 0x7F000000,  // the largest, 2^127
                                     0x7F800000, 0xFF800000,              // infinities
                                     0x7FC00000, 0xFFC00000, 0x7FC12345,  // quiet NaNs
                                     0x7F800001,                          // a signalling NaN
                                     0x3F800000, 0xBF800000, 0x3F800001,  // 1, -1, 1 + 2^-23
                                     0x3F7FFFFF, 0x3F000000, 0x40400000,  // 1 - 2^-24, 0.5, 3
                                     0x33800000, 0x34000000, 0x3DCCCCCD,  // 2^-24 (1 + it ties), 2^-23, 0.1
                                     0x4B7FFFFF, 0x4B800000, 0x4B800001,  // 2^24 - 1, 2^24, 2^24 + 2
                                     0xCB800000, 0x0C000000};             // -2^24, 2^-103
volatile uint64_t double_values[] = {
    0x0000000000000000, 0x8000000000000000,                       // +0, -0
    0x0000000000000001, 0x8000000000000001,                       // the smallest subnormal
    0x0008000000000000, 0x000FFFFFFFFFFFFF,                       // subnormals, the largest
    0x0010000000000000, 0x8010000000000001,                       // the smallest normal
    0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF, 0x7FE0000000000000,   // the largest, 2^1023
    0x7FF0000000000000, 0xFFF0000000000000,                       // infinities
    0x7FF8000000000000, 0xFFF8000000000000, 0x7FF8000012345678,   // quiet NaNs
    0x7FF0000000000001,                                           // a signalling NaN
    0x3FF0000000000000, 0xBFF0000000000000, 0x3FF0000000000001,   // 1, -1, 1 + 2^-52
    0x3FEFFFFFFFFFFFFF, 0x3FE0000000000000, 0x4008000000000000,   // 1 - 2^-53, 0.5, 3
    0x3CA0000000000000, 0x3CB0000000000000, 0x3FB999999999999A,   // 2^-53, 2^-52, 0.1
    0x433FFFFFFFFFFFFF, 0x4340000000000000, 0x4340000000000001,   // 2^53 - 1, 2^53, 2^53 + 2
    0x4170000010000000, 0x36A0000000000000,                       // 2^24 + 2^-4, 2^-405
    0x47EFFFFFE0000000, 0x47EFFFFFF0000000, 0x3690000000000000};  // float max and its tie; 2^-406
volatile uint64_t integers[] = {0,
                                1,
                                0xFFFFFFFFFFFFFFFF,  // -1
                                0x7FFF,
                                0xFFFFFFFFFFFF8000,  // -32768
                                0xFFFF,
                                0xFFFFFF,
                                0x1000000,
                                0x1000001,  // 2^24 + 1: a tie
                                0x1000003,
                                0xFFFFFFFFFEFFFFFF,  // -(2^24 + 1)
                                0x7FFFFFBF,
                                0x7FFFFFC0,  // a tie
                                0x7FFFFFFF,
                                0xFFFFFFFF80000000,  // INT32_MIN
                                0xFFFFFFFF,
                                0x1FFFFFFFFFFFFF,
                                0x20000000000000,
                                0x20000000000001,  // 2^53 + 1: a tie
                                0x20000000000003,
                                0x7FFFFFFFFFFFFDFF,
                                0x7FFFFFFFFFFFFFFF,
                                0x8000000000000000,  // INT64_MIN
                                0xFFFFFFFFFFFFF7FF,
                                0xFFFFFFFFFFFFFFFE};

float to_single(uint32_t bits) { return __builtin_bit_cast(float, bits); }
double to_double(uint64_t bits) { return __builtin_bit_cast(double, bits); }
uint32_t bits_of(float f) { return __builtin_bit_cast(uint32_t, f); }
uint64_t bits_of(double d) { return __builtin_bit_cast(uint64_t, d); }
bool is_nan(float f) { return f != f; }
bool is_nan(double d) { return d != d; }

void put32(const char* before, uint32_t v) { print_text("%s%" FORMAT_X32, before, v); }
void put64(const char* before, uint64_t v) {
    print_text("%s%" FORMAT_X32 ":%" FORMAT_X32, before, static_cast<uint32_t>(v >> 32),
               static_cast<uint32_t>(v));
}
void put_value(const char* before, float f) { put32(before, bits_of(f)); }
void put_value(const char* before, double d) { put64(before, bits_of(d)); }
void put_result(const char* before, float f, bool both_nan) {
    if (both_nan)
        print_text("%snan", before);
    else
        put_value(before, f);
}
void put_result(const char* before, double d, bool both_nan) {
    if (both_nan)
        print_text("%snan", before);
    else
        put_value(before, d);
}

// The comparisons of a and b as 0 and 1: ==, !=, <, <=, >, >=, the
// negations of the last four (true when either is a NaN), "less or
// greater" and its negation, unordered and ordered. A volatile operand is
// read anew for each, so that each is a comparison of its own (a negation
// not the inverse of another's result); inlined, so that a constant operand
// reaches the comparisons as a constant.
template <typename A, typename B>
[[gnu::always_inline]] inline void put_comparisons(const char* before, A& a, B& b) {
    print_text("%s", before);
    print_text("%d", a == b ? 1 : 0);
    print_text("%d", a != b ? 1 : 0);
    print_text("%d", a < b ? 1 : 0);
    print_text("%d", a <= b ? 1 : 0);
    print_text("%d", a > b ? 1 : 0);
    print_text("%d", a >= b ? 1 : 0);
    print_text("%d", !(a < b) ? 1 : 0);
    print_text("%d", !(a <= b) ? 1 : 0);
    print_text("%d", !(a > b) ? 1 : 0);
    print_text("%d", !(a >= b) ? 1 : 0);
    print_text("%d", __builtin_islessgreater(a, b) ? 1 : 0);
    print_text("%d", __builtin_islessgreater(a, b) ? 0 : 1);
    print_text("%d", __builtin_isunordered(a, b) ? 1 : 0);
    print_text("%d", __builtin_isunordered(a, b) ? 0 : 1);
}

// Each pair of values: the four operations, then the comparisons.
template <typename T>
void pairs(const char* name, const T* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        for (unsigned j = 0; j < count; ++j) {
            const volatile T a = values[i];
            const volatile T b = values[j];
            const bool both_nan = is_nan(values[i]) && is_nan(values[j]);
            print_text("%s", name);
            put_value(" ", values[i]);
            put_value(" ", values[j]);
            put_result(": + ", a + b, both_nan);
            put_result(" - ", a - b, both_nan);
            put_result(" * ", a * b, both_nan);
            put_result(" / ", a / b, both_nan);
            put_comparisons(" cmp ", a, b);
            print_text("\n");
        }
    }
}

// A value converted to each integer type whose range holds its integer part,
// and to the other format.
template <typename T>
void to_integers(const char* name, T v) {
    const volatile T x = v;
    print_text("%s", name);
    put_value(" ", v);
    if (is_nan(v)) {
        print_text("\n");
        return;
    }
    if (v > T(-32769) && v < T(32768)) print_text(" i16 %d", static_cast<int16_t>(x));
    if (v > T(-1) && v < T(65536)) print_text(" u16 %u", static_cast<uint16_t>(x));
    if (v >= T(-2147483648.0) && v < T(2147483648.0))
        put32(" i32 ", static_cast<uint32_t>(static_cast<int32_t>(x)));
    if (v > T(-1) && v < T(4294967296.0)) put32(" u32 ", static_cast<uint32_t>(x));
    if (v >= T(-9223372036854775808.0) && v < T(9223372036854775808.0))
        put64(" i64 ", static_cast<uint64_t>(static_cast<int64_t>(x)));
    if (v > T(-1) && v < T(18446744073709551616.0)) put64(" u64 ", static_cast<uint64_t>(x));
    print_text("\n");
}

// An integer converted to float and to double.
template <typename I>
void put_from(const char* name, I v) {
    const volatile I x = v;
    put_value(name, static_cast<float>(x));
    put_value(" ", static_cast<double>(x));
}

int floats_main() {
    constexpr unsigned singles = sizeof single_values / sizeof single_values[0];
    constexpr unsigned doubles = sizeof double_values / sizeof double_values[0];
    float f[singles];
    double d[doubles];
    for (unsigned i = 0; i < singles; ++i) f[i] = to_single(single_values[i]);
    for (unsigned i = 0; i < doubles; ++i) d[i] = to_double(double_values[i]);
    pairs("f", f, singles);
    pairs("d", d, doubles);
    for (const float v : f) {
        const volatile float x = v;
        to_integers("f", v);
        put_value("f ", v);
        put_value(" to double ", static_cast<double>(x));
        const float one = 1;
        put_comparisons(" against 1 ", x, one);
        put_comparisons(" ", one, x);
        print_text("\n");
    }
    for (const double v : d) {
        const volatile double x = v;
        to_integers("d", v);
        put_value("d ", v);
        put_value(" to float ", static_cast<float>(x));
        const double one = 1;
        put_comparisons(" against 1 ", x, one);
        put_comparisons(" ", one, x);
        print_text("\n");
    }
    for (const volatile uint64_t& vi : integers) {
        const uint64_t u = vi;
        const auto s = static_cast<int64_t>(u);
        put64("integer ", u);
        if (s >= -32768 && s <= 32767) put_from(" i16 ", static_cast<int16_t>(s));
        if (u <= 0xFFFF) put_from(" u16 ", static_cast<uint16_t>(u));
        if (s >= -0x7FFFFFFF - 1 && s <= 0x7FFFFFFF) put_from(" i32 ", static_cast<int32_t>(s));
        if (u <= 0xFFFFFFFF) put_from(" u32 ", static_cast<uint32_t>(u));
        put_from(" i64 ", s);
        put_from(" u64 ", u);
        print_text("\n");
    }
    return 0;
}

}  // namespace

PC_PROGRAM(floats_main, "floats")
