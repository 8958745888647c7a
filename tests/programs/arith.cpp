// A test program for the arithmetic of the DOS build: multiplies, divides,
// takes remainders and shifts 16-, 32- and 64-bit values, signed and
// unsigned, at their boundaries, one line each on standard output. On DOS
// each of these is a call of the runtime's helpers (platform/dos/arith.S and
// arith64.S, with MUL and DIV);
// the Linux program computes the same with the host's instructions, so the
// two outputs must be equal (tests/dosbox/test_arith.sh). The operands are
// volatile, so that the compiler folds nothing, and each remainder reads
// them again: computed with its quotient, it would come from the quotient.
#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

volatile int16_t s16[] = {0, 1, -1, 2, -2, 7, -7, 10, -10, 255, -256, 32767, -32767, -32768};
volatile uint16_t u16[] = {0, 1, 2, 3, 7, 10, 255, 256, 1000, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF};
volatile int32_t s32[] = {0,      1,       -1,         3,           -3,
                          10,     -10,     65535,      65536,       -65536,
                          100000, -100000, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF - 1};
volatile uint32_t u32[] = {0,      1,          3,          10,         0xFFFF,     0x10000,
                           100000, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
volatile uint8_t counts[] = {0, 1, 7, 8, 15, 16, 17, 31};
volatile uint64_t u64[] = {0,
                           1,
                           3,
                           10,
                           0xFFFF,
                           0x10000,
                           0xFFFFFFFF,
                           0x100000000,
                           0x123456789ABCDEF0,
                           0x0000FFFFFFFFFFFF,
                           0x7FFFFFFFFFFFFFFF,
                           0x8000000000000000,
                           0xFFFFFFFF00000000,
                           0xFFFFFFFFFFFFFFFE,
                           0xFFFFFFFFFFFFFFFF};
// As signed values: 0, 1, 3, 10, ..., INT64_MAX, INT64_MIN, -2^32, -2, -1;
// and a few of their own.
volatile int64_t s64_extra[] = {-3, -10, -65536, -0x123456789, 0x7FFFFFFF80000000};
volatile uint8_t counts64[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 48, 63};

uint32_t bits(int32_t v) { return static_cast<uint32_t>(v); }

// A 64-bit value as its high and low 32 bits in hexadecimal, HIGH:LOW.
void print64(const char* before, uint64_t v) {
    print_text("%s%" FORMAT_X32 ":%" FORMAT_X32, before, static_cast<uint32_t>(v >> 32),
               static_cast<uint32_t>(v));
}

// One pair of 64-bit values: product, and quotients and remainders both
// unsigned and signed.
void pair64(uint64_t x, uint64_t y) {
    constexpr uint64_t min64 = 0x8000000000000000;
    const volatile uint64_t vx = x;
    const volatile uint64_t vy = y;
    print64("u64 ", x);
    print64(" * ", y);
    print64(" = ", vx * vy);
    if (y != 0) {
        print64(", / ", vx / vy);
        print64(", % ", vx % vy);
        const volatile int64_t sx = static_cast<int64_t>(x);
        const volatile int64_t sy = static_cast<int64_t>(y);
        // The quotient of INT64_MIN by -1 does not fit.
        if (!(x == min64 && y == ~uint64_t{0})) {
            print64(", signed / ", static_cast<uint64_t>(sx / sy));
            print64(", % ", static_cast<uint64_t>(sx % sy));
        }
    }
    print_text("\n");
}

void table64() {
    uint64_t values[sizeof u64 / sizeof u64[0] + sizeof s64_extra / sizeof s64_extra[0]];
    unsigned n = 0;
    for (const volatile uint64_t& v : u64) values[n++] = v;
    for (const volatile int64_t& v : s64_extra) values[n++] = static_cast<uint64_t>(v);
    for (const uint64_t x : values) {
        for (const uint64_t y : values) pair64(x, y);
        for (const volatile uint8_t& vn : counts64) {
            const unsigned c = vn;
            const volatile int64_t sx = static_cast<int64_t>(x);
            print64("u64 ", x);
            print_text(" << %u", c);
            print64(" = ", x << c);
            print64(", >> ", x >> c);
            print64(", signed >> ", static_cast<uint64_t>(sx >> c));
            print_text("\n");
        }
    }
    // Pairs of every length of divisor and dividend, from a xorshift
    // generator (shifts and XOR only: none of the helpers under test).
    uint64_t state = 0x9E3779B97F4A7C15;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (unsigned i = 0; i < 200; ++i) {
        const uint64_t x = next();
        const uint64_t y = next();
        const uint64_t a = x >> (x & 63);
        const uint64_t b = y >> (y & 63);
        // Either operand negative now and then, as a signed value.
        pair64((x & 64) != 0 ? 0 - a : a, (y & 64) != 0 ? 0 - b : b);
    }
}

int arith_main() {
    for (const volatile int16_t& vx : s16) {
        const int16_t x = vx;
        for (const volatile int16_t& vy : s16) {
            const int16_t y = vy;
            // Products in unsigned arithmetic: a signed one may overflow.
            const auto product = static_cast<unsigned>(static_cast<uint16_t>(x)) * static_cast<uint16_t>(y);
            print_text("s16 %d * %d = %d", x, y, static_cast<int16_t>(product));
            // The quotient of -32768 by -1 does not fit.
            if (y != 0 && !(x == -32768 && y == -1))
                print_text(", / %d, %% %d", static_cast<int16_t>(x / y), static_cast<int16_t>(vx % vy));
            print_text("\n");
        }
    }
    for (const volatile uint16_t& vx : u16) {
        const uint16_t x = vx;
        for (const volatile uint16_t& vy : u16) {
            const uint16_t y = vy;
            const unsigned a = x;
            const unsigned b = y;
            print_text("u16 %u * %u = %u", a, b, static_cast<uint16_t>(a * b));
            if (b != 0) print_text(", / %u, %% %u", a / b, static_cast<unsigned>(vx) % vy);
            print_text("\n");
        }
    }
    for (const volatile int32_t& vx : s32) {
        const int32_t x = vx;
        for (const volatile int32_t& vy : s32) {
            const int32_t y = vy;
            print_text("s32 %" FORMAT_X32 " * %" FORMAT_X32 " = %" FORMAT_X32, bits(x), bits(y),
                       bits(x) * bits(y));
            if (y != 0 && !(x == -0x7FFFFFFF - 1 && y == -1))
                print_text(", / %" FORMAT_X32 ", %% %" FORMAT_X32, bits(x / y), bits(vx % vy));
            print_text("\n");
        }
    }
    for (const volatile uint32_t& vx : u32) {
        const uint32_t x = vx;
        for (const volatile uint32_t& vy : u32) {
            const uint32_t y = vy;
            print_text("u32 %" FORMAT_X32 " * %" FORMAT_X32 " = %" FORMAT_X32, x, y,
                       static_cast<uint32_t>(x * y));
            if (y != 0)
                print_text(", / %" FORMAT_X32 ", %% %" FORMAT_X32, x / y, static_cast<uint32_t>(vx % vy));
            print_text("\n");
        }
        for (const uint8_t n : counts) {
            const auto sx = static_cast<int32_t>(x);
            print_text("u32 %" FORMAT_X32 " << %u = %" FORMAT_X32 ", >> %" FORMAT_X32
                       ", signed >> %" FORMAT_X32 "\n",
                       x, static_cast<unsigned>(n), static_cast<uint32_t>(x << n), x >> n, bits(sx >> n));
        }
    }
    table64();
    return 0;
}

}  // namespace

PC_PROGRAM(arith_main, "arith")
