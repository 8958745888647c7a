// lower_diff (LOWDIFF.COM): integer arithmetic the compilers must agree on,
// one result per line. The Linux build and the DOS build print the same
// bytes (tests/dosbox/test_lower_diff.sh compares them), so every function
// here is written for both data models: 16-bit int on DOS, 32-bit on
// Linux. Arithmetic that would overflow an int is done in unsigned types
// of a fixed width; a signed result is the unsigned one converted (modulo,
// as C++20 defines it). The inputs come from volatile tables and every
// operation is a function of its own that is not inlined, so the compiler
// computes nothing ahead.
#include "platform/helpers.h"
#include "platform/pc.h"

#include <cstdarg>
#include <cstdint>

namespace {

// ------------------------------------------------------------ inputs
volatile uint16_t inputs16[] = {0x0000, 0x0001, 0x0007, 0x7FFF, 0x8000,
                                0xFFFF, 0x1234, 0x00FF, 0x0080, 0xFFFE};
// Must be at least as long as inputs16: the 16-bit and carry_join loops index both tables with one
// counter.
volatile uint32_t inputs32[] = {0x00000000, 0x00000001, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                0x0000FFFF, 0x00010000, 0x12345678, 0xFFFF0000, 0x00000007};
constexpr int count16 = sizeof inputs16 / sizeof inputs16[0];
constexpr int count32 = sizeof inputs32 / sizeof inputs32[0];

// The volatile read makes each call a real load, so the value stays unknown to the compiler.
uint16_t in16(int i) { return inputs16[i]; }
uint32_t in32(int i) { return inputs32[i]; }

// A running check of everything printed, printed last.
uint16_t check = 0;

// hi and lo cut a 32-bit value into halves that fit an unsigned on both targets, so one %x format
// serves both.
unsigned hi(uint32_t v) { return static_cast<unsigned>(v >> 16); }
unsigned lo(uint32_t v) { return static_cast<unsigned>(v & 0xFFFFU); }

// Only the result enters the check, not the name or the operands. Multiplying by 31 before the XOR
// makes the order of results count: check 1 and result 7 give 1Fh ^ 7 = 18h. The inner cast drops
// the bits that a 32-bit unsigned would keep.
void show16(const char* what, uint16_t a, uint16_t b, uint16_t r) {
    check = static_cast<uint16_t>(static_cast<uint16_t>(check * 31U) ^ r);
    print_text("%s %x %x %x\n", what, static_cast<unsigned>(a), static_cast<unsigned>(b),
               static_cast<unsigned>(r));
}

// Both halves of the result are folded in, so a result with equal halves adds nothing beyond the
// multiplication. The halves print without leading zeros: 00010000h appears as 1:0.
void show32(const char* what, uint32_t a, uint32_t b, uint32_t r) {
    check = static_cast<uint16_t>(static_cast<uint16_t>(check * 31U) ^ lo(r) ^ hi(r));
    print_text("%s %x:%x %x:%x %x:%x\n", what, hi(a), lo(a), hi(b), lo(b), hi(r), lo(r));
}

// -------------------------------------------------- 16-bit arithmetic
[[gnu::noinline]] uint16_t add_u16(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a + b); }
[[gnu::noinline]] uint16_t sub_u16(uint16_t a, uint16_t b) { return static_cast<uint16_t>(a - b); }
// Without the casts a 32-bit int would overflow on FFFFh * FFFFh, since uint16_t promotes to int
// there. In unsigned the product's low word is 0001h on both targets.
[[gnu::noinline]] uint16_t mul_u16(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(static_cast<unsigned>(a) * static_cast<unsigned>(b));
}
// The tables contain 0, and a division by zero is undefined and traps on the 8086, so a fixed
// marker stands in for the quotient.
[[gnu::noinline]] uint16_t div_u16(uint16_t a, uint16_t b) {
    return b == 0 ? 0xDEADU : static_cast<uint16_t>(a / b);
}
[[gnu::noinline]] uint16_t rem_u16(uint16_t a, uint16_t b) {
    return b == 0 ? 0xDEADU : static_cast<uint16_t>(a % b);
}
// Wraps at the top: 7FFFh + 1 gives 8000h, which converts to -32768.
[[gnu::noinline]] int16_t add_s16(int16_t a, int16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
// Subtracting from 0 in unsigned keeps -32768 defined: 8000h negates to itself.
[[gnu::noinline]] int16_t neg_s16(int16_t a) {
    return static_cast<int16_t>(static_cast<uint16_t>(0U - static_cast<uint16_t>(a)));
}
// Besides zero, -32768 / -1 is held back: 32768 does not fit a 16-bit int. Other quotients
// truncate towards zero, so 8000h / 7 is -4681.
[[gnu::noinline]] int16_t div_s16(int16_t a, int16_t b) {
    if (b == 0 || (a == INT16_MIN && b == -1)) return 0x5EED;
    return static_cast<int16_t>(a / b);
}
// The remainder takes the dividend's sign: -32768 % 7 is -1, matching the quotient -4681. The
// guard is that of div_s16, because the division instruction behind both fails on the same
// operands.
[[gnu::noinline]] int16_t rem_s16(int16_t a, int16_t b) {
    if (b == 0 || (a == INT16_MIN && b == -1)) return 0x5EED;
    return static_cast<int16_t>(a % b);
}
// The low word of a product is the same for signed and unsigned factors, so FFFFh * FFFFh gives 1,
// as -1 * -1 should.
[[gnu::noinline]] int16_t mul_s16(int16_t a, int16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(static_cast<uint16_t>(a)) *
                                                      static_cast<unsigned>(static_cast<uint16_t>(b))));
}

// Comparisons: each relation one bit.
[[gnu::noinline]] uint16_t compare_u16(uint16_t a, uint16_t b) {
    // Just three values are possible: 23h for less, 1Ah for equal, 2Ch for greater. Any other
    // value means that two relations contradict each other.
    return static_cast<uint16_t>((a < b ? 1U : 0U) | (a <= b ? 2U : 0U) | (a > b ? 4U : 0U) |
                                 (a >= b ? 8U : 0U) | (a == b ? 16U : 0U) | (a != b ? 32U : 0U));
}
// Same bits as compare_u16 but in signed order: 8000h against 7FFFh gives 23h here and 2Ch there.
[[gnu::noinline]] uint16_t compare_s16(int16_t a, int16_t b) {
    return static_cast<uint16_t>((a < b ? 1U : 0U) | (a <= b ? 2U : 0U) | (a > b ? 4U : 0U) |
                                 (a >= b ? 8U : 0U) | (a == b ? 16U : 0U) | (a != b ? 32U : 0U));
}
// The run passes the low bytes of the words it prints, so 8000h against 0000h counts as equal and
// gives 10h.
[[gnu::noinline]] uint16_t compare_u8(uint8_t a, uint8_t b) {
    return static_cast<uint16_t>((a < b ? 1U : 0U) | (a > b ? 4U : 0U) | (a == b ? 16U : 0U));
}
[[gnu::noinline]] uint16_t compare_s8(int8_t a, int8_t b) {
    return static_cast<uint16_t>((a < b ? 1U : 0U) | (a > b ? 4U : 0U) | (a == b ? 16U : 0U));
}

// Constant shifts (the route inlines them; there is no shift helper).
template <int N>
[[gnu::noinline]] uint16_t shl_u16(uint16_t a) {
    // N must stay below 16, the width of unsigned on DOS; a larger count would be undefined there.
    return static_cast<uint16_t>(static_cast<unsigned>(a) << N);
}
template <int N>
[[gnu::noinline]] uint16_t shr_u16(uint16_t a) {
    // The promoted value is never negative, so zeros come in from the left on both targets: FFFFh
    // >> 9 is 7Fh.
    return static_cast<uint16_t>(a >> N);
}
// Copies of the sign bit come in from the left: 8000h >> 8 is FF80h, and a shift by 15 leaves 0 or
// FFFFh.
template <int N>
[[gnu::noinline]] int16_t sar_s16(int16_t a) {
    return static_cast<int16_t>(a >> N);
}

// -------------------------------------------------- 32-bit arithmetic
[[gnu::noinline]] uint32_t add_u32(uint32_t a, uint32_t b) { return a + b; }
[[gnu::noinline]] uint32_t sub_u32(uint32_t a, uint32_t b) { return a - b; }
// Keeps the product modulo 2^32: FFFFFFFFh squared gives 1.
[[gnu::noinline]] uint32_t mul_u32(uint32_t a, uint32_t b) { return a * b; }
// The marker widens without a sign, so a zero divisor prints as 0:dead on both targets.
[[gnu::noinline]] uint32_t div_u32(uint32_t a, uint32_t b) { return b == 0 ? 0xDEADU : a / b; }
[[gnu::noinline]] uint32_t rem_u32(uint32_t a, uint32_t b) { return b == 0 ? 0xDEADU : a % b; }
// Same two exclusions as div_s16, at 32 bits: zero, and the lowest value divided by -1, whose
// quotient does not fit.
[[gnu::noinline]] int32_t div_s32(int32_t a, int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return 0x5EED;
    return a / b;
}
[[gnu::noinline]] int32_t rem_s32(int32_t a, int32_t b) {
    if (b == 0 || (a == INT32_MIN && b == -1)) return 0x5EED;
    return a % b;
}
// Packs the unsigned relations, the signed ones and equality into nine bits. 80000000h against
// 7FFFFFFFh is greater unsigned (0Ch) and less signed (30h), so 3Ch; equal operands give 1AAh.
[[gnu::noinline]] uint32_t compare_32(uint32_t a, uint32_t b) {
    const auto sa = static_cast<int32_t>(a);
    const auto sb = static_cast<int32_t>(b);
    return (a < b ? 1U : 0U) | (a <= b ? 2U : 0U) | (a > b ? 4U : 0U) | (a >= b ? 8U : 0U) |
           (sa < sb ? 16U : 0U) | (sa <= sb ? 32U : 0U) | (sa > sb ? 64U : 0U) | (sa >= sb ? 128U : 0U) |
           (a == b ? 256U : 0U);
}
template <int N>
[[gnu::noinline]] uint32_t shl_u32(uint32_t a) {
    return a << N;
}
template <int N>
[[gnu::noinline]] uint32_t shr_u32(uint32_t a) {
    return a >> N;
}
// A count above 16 moves the high word entirely into the low one and fills the rest with the sign:
// 80000000h >> 17 is FFFFC000h.
template <int N>
[[gnu::noinline]] int32_t sar_s32(int32_t a) {
    return a >> N;
}

// ----------------------------------------------- bytes and extension
uint8_t bytes[16];
// Holds the low bytes again as signed values, so that reading one back has to extend the sign.
int8_t signed_bytes[16];

// Stores low byte first whatever the machine's byte order; the mask wraps slot 16 to 0. With v
// 1234h and at 6, slot 6 gets 34h and slot 7 gets 12h.
[[gnu::noinline]] void store_bytes(uint16_t v, uint8_t at) {
    bytes[at & 15U] = static_cast<uint8_t>(v);
    bytes[(at + 1U) & 15U] = static_cast<uint8_t>(v >> 8);
    signed_bytes[at & 15U] = static_cast<int8_t>(v);
}
// In a 16-bit int a high byte from 80h up makes the shifted value negative, but the cast returns
// the same bit pattern.
[[gnu::noinline]] uint16_t load_bytes(uint8_t at) {
    return static_cast<uint16_t>(bytes[at & 15U] | (bytes[(at + 1U) & 15U] << 8));
}
// A stored 80h comes back as FF80h.
[[gnu::noinline]] int16_t extend_s8(uint8_t at) { return signed_bytes[at & 15U]; }
[[gnu::noinline]] int32_t extend_s8_32(int8_t v) { return v; }
[[gnu::noinline]] int32_t extend_s16_32(int16_t v) { return v; }
[[gnu::noinline]] uint32_t extend_u8_32(uint8_t v) { return v; }
// The carry out of the low byte must vanish: FFFFh plus 3 returns 02h, not 0102h or 0002h with a
// stray high byte in the widened result.
[[gnu::noinline]] uint8_t low_byte_plus(uint16_t v, uint8_t k) { return static_cast<uint8_t>(v + k); }
// -128 has no positive counterpart in a byte, so 80h comes back as 80h.
[[gnu::noinline]] int8_t byte_negate(int8_t v) { return static_cast<int8_t>(-v); }

// The low byte of a wider value loaded before a loop, chosen against 0 by a
// condition after it, kept as a byte and widened: the whole word must not
// come through.
volatile uint16_t loop_step = 3;
// The pointer itself is volatile, not what it points at. It must be set before chosen_byte runs,
// which reads through it without a test for null.
const uint32_t* volatile chosen_byte_source = nullptr;
uint8_t chosen_byte_kept = 0;
uint32_t chosen_byte_result = 0;
// With a step of 3 the loop leaves i at 12. The run passes a & 12, so the byte is chosen only when
// bits 2 and 3 of a are both set; for 00FFh with 12345678h the result is 78h, for 0080h it is 0.
[[gnu::noinline]] void chosen_byte(uint16_t limit) {
    const uint32_t wide = *chosen_byte_source;
    uint16_t i = 0;
    do i = static_cast<uint16_t>(i + loop_step);
    while (i < 10U);
    const auto byte = static_cast<uint8_t>(wide);
    const uint8_t chosen = limit == i ? byte : 0U;
    chosen_byte_kept = chosen;
    // Widened from the byte, so the upper 24 bits must be zero. The run prints the kept byte
    // beside this value, and the two have to agree.
    chosen_byte_result = chosen;
}

// Two paths that set the flags differently (a compare, a bit test) and meet
// where the result is read from them.
volatile int16_t join_va = 0;
// A divisor in carry_join, so it must never be 0.
volatile int8_t join_d = 1;
volatile uint16_t join_k = 0;
volatile int32_t join_sel = 0;
volatile int32_t join_g = 0;
// Only low-word bits of join_sel pick the path; of the ten 32-bit inputs, five take each. The
// first path compares a 0-or-1 value with join_k, so it is true when join_k is 0, or is 1 with
// join_va at most 0. On the second, join_k 1 with divisor 127 tests quotient F5h and gives 1,
// while divisor 1 tests 7A00h and gives 0.
[[gnu::noinline]] void carry_join() {
    if (join_sel & 0xF4DC)
        join_g = (join_va <= 0) >= join_k;
    else
        join_g = (join_k & (0x7A00UL / static_cast<uint32_t>(join_d))) != 0;
}

// -------------------------------------------------- structs
struct Record {
    // Padding between the fields may differ between the targets, so results are drawn from the
    // fields and never from the raw bytes.
    int16_t a;
    uint32_t b;
    uint8_t c[7];
    int8_t d;
};

// Gives the fields distinct contents so that a misplaced one shows in the sum. For x 1234h the
// bytes of c run 34h, 37h, 3Ah and so on; d keeps bits 3 to 10 of y, so it can be negative.
[[gnu::noinline]] Record make_record(uint16_t x, uint32_t y) {
    Record r{};
    r.a = static_cast<int16_t>(x);
    r.b = y ^ 0x5A5A5A5AU;
    for (uint8_t i = 0; i < 7; ++i) r.c[i] = static_cast<uint8_t>(x + i * 3U);
    r.d = static_cast<int8_t>(y >> 3);
    return r;
}

// Takes the record by value and uses every field. Tripling the sum before each byte makes the
// order of c count, and d is added with its sign extended: -1 adds FFFFh.
[[gnu::noinline]] uint16_t sum_record(Record r) {
    uint16_t s = static_cast<uint16_t>(r.a);
    s = static_cast<uint16_t>(s + lo(r.b) + hi(r.b));
    for (uint8_t v : r.c) s = static_cast<uint16_t>(s * 3U + v);
    return static_cast<uint16_t>(s + static_cast<uint16_t>(r.d));
}

Record records[3];

// Whole-structure assignment between two slots; both indexes must be 0 to 2, as nothing checks
// them.
[[gnu::noinline]] void copy_record(int from, int to) { records[to] = records[from]; }

// --------------------------------------- pointers, switch, recursion
using BinaryOp = uint16_t (*)(uint16_t, uint16_t);
// The order must match names16 in the run, which labels the results by the same index.
const BinaryOp operations[] = {add_u16, sub_u16, mul_u16, div_u16, rem_u16};

// Calls through the table so that the target is known only at run time; which must be 0 to 4.
[[gnu::noinline]] uint16_t apply(int which, uint16_t a, uint16_t b) { return operations[which](a, b); }

// The case values are sparse and lie on both sides of 8000h, so the selection must compare them as
// unsigned. Nine of the ten inputs have a case; 1234h alone reaches the default and gives 0325h.
[[gnu::noinline]] uint16_t classify(uint16_t v) {
    switch (v) {
        case 0: return 11;
        case 1: return 22;
        case 7: return 33;
        case 0x80: return 44;
        case 0xFF: return 55;
        case 0x7FFF: return 66;
        case 0x8000: return 77;
        case 0xFFFE: return 88;
        case 0xFFFF: return 99;
        default: return static_cast<uint16_t>(v ^ 0x1111U);
    }
}

// The multiplication is done in 32 bits because the recursive result is. 12! is 1C8CFC00h; 13!
// would no longer fit, which is why the run stops at 12.
[[gnu::noinline]] uint32_t factorial(uint16_t n) {
    return n <= 1 ? 1U : n * factorial(static_cast<uint16_t>(n - 1));
}

// The first call's result has to survive the second call. The largest argument in the run, 18,
// gives 2584, or A18h.
[[gnu::noinline]] uint16_t fibonacci(uint16_t n) {
    return n < 2 ? n
                 : static_cast<uint16_t>(fibonacci(static_cast<uint16_t>(n - 1)) +
                                         fibonacci(static_cast<uint16_t>(n - 2)));
}

// Varargs: count ints, then an int32_t.
[[gnu::noinline]] uint32_t sum_args(int count, ...) {
    // The types read here must match those passed exactly: on DOS an int takes two bytes of the
    // argument list and an int32_t four, so a wrong type would shift everything after it.
    va_list args;
    va_start(args, count);
    uint32_t s = 0;
    // The cast to uint16_t removes the difference between an FFFFh that arrives as -1 on DOS and
    // as 65535 on Linux.
    for (int i = 0; i < count; ++i)
        s = s * 7U + static_cast<uint32_t>(static_cast<uint16_t>(va_arg(args, int)));
    s += static_cast<uint32_t>(va_arg(args, int32_t));
    va_end(args);
    return s;
}

// Enough values live at once that some go to the stack.
[[gnu::noinline]] uint16_t many_live(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    // Unsigned factors keep the intermediate products from overflowing a signed int; the casts
    // then cut each value to 16 bits, as a DOS register would.
    const uint16_t v1 = static_cast<uint16_t>(a * 3U + b);
    const uint16_t v2 = static_cast<uint16_t>(b ^ c);
    const uint16_t v3 = static_cast<uint16_t>(c + d * 5U);
    const uint16_t v4 = static_cast<uint16_t>(d - a);
    const uint16_t v5 = static_cast<uint16_t>(v1 | v3);
    const uint16_t v6 = static_cast<uint16_t>(v2 & v4);
    const uint16_t v7 = static_cast<uint16_t>(v1 + v2 + v3);
    const uint16_t v8 = static_cast<uint16_t>(v4 * 7U + v5);
    const uint16_t v9 = static_cast<uint16_t>(v6 ^ v7 ^ a);
    const uint16_t v10 = static_cast<uint16_t>(v8 + b * 11U);
    const uint16_t v11 = static_cast<uint16_t>(v9 - c);
    const uint16_t v12 = static_cast<uint16_t>(v10 ^ d);
    // Every value is needed here, so none can be dropped early. The different weights expose a
    // mix-up: exchanging v1 and v2 changes the sum by their difference.
    return static_cast<uint16_t>(v1 + v2 * 2U + v3 * 3U + v4 * 4U + v5 * 5U + v6 * 6U + v7 * 7U + v8 * 8U +
                                 v9 * 9U + v10 * 10U + v11 * 11U + v12 * 12U);
}

// Six 32-bit values take twelve words on DOS, more than the 8086 has registers, so some must be
// kept in memory here too.
[[gnu::noinline]] uint32_t many_live32(uint32_t a, uint32_t b, uint32_t c) {
    const uint32_t v1 = a + b;
    const uint32_t v2 = b ^ c;
    const uint32_t v3 = c - a;
    const uint32_t v4 = v1 * 3U;
    const uint32_t v5 = v2 | v3;
    const uint32_t v6 = v4 ^ (v1 >> 3);
    return v1 + v2 * 2U + v3 * 3U + v4 * 5U + v5 * 7U + v6 * 11U;
}

// ------------------------------------------- side effects kept
// A comparison of two std::nullptr_t values evaluates its operands, the
// increment in the left one included, even where the value of the whole
// expression is known when it compiles.
uint16_t bumps = 0;
[[gnu::noinline]] unsigned as_number(bool v) { return v ? 3U : 9U; }
[[gnu::noinline]] uint16_t null_compare() {
    // The comparison is false, so as_number returns 9 and below is false, yet bumps must still go
    // up. The first call therefore returns 2; a lost increment would give 0.
    const bool below = as_number((((++bumps), nullptr) != nullptr) && 0) < 8U;
    return static_cast<uint16_t>(bumps * 2U + (below ? 1U : 0U));
}

// ------------------------------------------------------------ the run
int lower_diff_main() {
    // Labels for the entries of operations, in the same order.
    static const char* const names16[] = {"add_u16", "sub_u16", "mul_u16", "div_u16", "rem_u16"};
    for (int i = 0; i < count16; ++i) {
        for (int j = 0; j < count16; ++j) {
            const uint16_t a = in16(i);
            const uint16_t b = in16(j);
            for (int k = 0; k < 5; ++k) show16(names16[k], a, b, apply(k, a, b));
            // The signed functions get the same bit patterns, and their results are printed as
            // words, so signed and unsigned lines can be compared directly.
            const auto sa = static_cast<int16_t>(a);
            const auto sb = static_cast<int16_t>(b);
            show16("add_s16", a, b, static_cast<uint16_t>(add_s16(sa, sb)));
            show16("mul_s16", a, b, static_cast<uint16_t>(mul_s16(sa, sb)));
            show16("div_s16", a, b, static_cast<uint16_t>(div_s16(sa, sb)));
            show16("rem_s16", a, b, static_cast<uint16_t>(rem_s16(sa, sb)));
            show16("cmp_u16", a, b, compare_u16(a, b));
            show16("cmp_s16", a, b, compare_s16(sa, sb));
            show16("cmp_u8", a, b, compare_u8(static_cast<uint8_t>(a), static_cast<uint8_t>(b)));
            show16("cmp_s8", a, b, compare_s8(static_cast<int8_t>(a), static_cast<int8_t>(b)));
        }
        const uint16_t a = in16(i);
        const auto sa = static_cast<int16_t>(a);
        show16("neg_s16", a, 0, static_cast<uint16_t>(neg_s16(sa)));
        show16("shl1", a, 1, shl_u16<1>(a));
        show16("shl4", a, 4, shl_u16<4>(a));
        show16("shl8", a, 8, shl_u16<8>(a));
        show16("shl15", a, 15, shl_u16<15>(a));
        show16("shr1", a, 1, shr_u16<1>(a));
        show16("shr7", a, 7, shr_u16<7>(a));
        show16("shr9", a, 9, shr_u16<9>(a));
        show16("sar1", a, 1, static_cast<uint16_t>(sar_s16<1>(sa)));
        show16("sar8", a, 8, static_cast<uint16_t>(sar_s16<8>(sa)));
        show16("sar15", a, 15, static_cast<uint16_t>(sar_s16<15>(sa)));
        // Has to come before the two reads below and in the same pass: the next pass writes slot i
        // + 1 and so overwrites the high byte stored here.
        store_bytes(a, static_cast<uint8_t>(i));
        show16("bytes", a, static_cast<uint16_t>(i), load_bytes(static_cast<uint8_t>(i)));
        show16("ext8", a, 0, static_cast<uint16_t>(extend_s8(static_cast<uint8_t>(i))));
        show32("ext8_32", a, 0, static_cast<uint32_t>(extend_s8_32(static_cast<int8_t>(a))));
        show32("ext16_32", a, 0, static_cast<uint32_t>(extend_s16_32(sa)));
        show32("extu8_32", a, 0, extend_u8_32(static_cast<uint8_t>(a)));
        show16("lowbyte", a, 3, low_byte_plus(a, 3));
        // Going through uint8_t first stops the sign from filling the upper byte: the negated 1
        // prints as ff, not ffff.
        show16("negbyte", a, 0,
               static_cast<uint16_t>(static_cast<uint8_t>(byte_negate(static_cast<int8_t>(a)))));
        show16("switch", a, 0, classify(a));
        const uint32_t wide = in32(i);
        // wide lives only for this pass, so the pointer is set afresh each time and used at once.
        chosen_byte_source = &wide;
        chosen_byte(static_cast<uint16_t>(a & 12U));
        show32("chosen_byte", wide, chosen_byte_kept, chosen_byte_result);
        const Record r = make_record(a, in32(i));
        show16("record", a, static_cast<uint16_t>(i), sum_record(r));
        // The record goes through one slot and is copied to the next, so the copy line must show
        // the same sum as the record line above it.
        records[i % 3] = r;
        copy_record(i % 3, (i + 1) % 3);
        show16("copy", a, static_cast<uint16_t>(i), sum_record(records[(i + 1) % 3]));
        // The indexes wrap at the table's end, giving four neighbouring inputs; only the first and
        // the last of them are printed.
        show16("many", a, in16((i + 3) % count16),
               many_live(a, in16((i + 1) % count16), in16((i + 2) % count16), in16((i + 3) % count16)));
    }
    static const char* const names32[] = {"add_u32", "sub_u32", "mul_u32", "div_u32",
                                          "rem_u32", "div_s32", "rem_s32", "cmp_32"};
    for (int i = 0; i < count32; ++i) {
        for (int j = 0; j < count32; ++j) {
            const uint32_t a = in32(i);
            const uint32_t b = in32(j);
            // A braced list is evaluated from left to right, and its order must be that of
            // names32.
            const uint32_t results[] = {
                add_u32(a, b),
                sub_u32(a, b),
                mul_u32(a, b),
                div_u32(a, b),
                rem_u32(a, b),
                static_cast<uint32_t>(div_s32(static_cast<int32_t>(a), static_cast<int32_t>(b))),
                static_cast<uint32_t>(rem_s32(static_cast<int32_t>(a), static_cast<int32_t>(b))),
                compare_32(a, b)};
            for (int k = 0; k < 8; ++k) show32(names32[k], a, b, results[k]);
        }
        const uint32_t a = in32(i);
        const auto sa = static_cast<int32_t>(a);
        show32("shl1_32", a, 1, shl_u32<1>(a));
        show32("shl8_32", a, 8, shl_u32<8>(a));
        show32("shl16_32", a, 16, shl_u32<16>(a));
        show32("shl31_32", a, 31, shl_u32<31>(a));
        show32("shr1_32", a, 1, shr_u32<1>(a));
        show32("shr12_32", a, 12, shr_u32<12>(a));
        show32("shr31_32", a, 31, shr_u32<31>(a));
        show32("sar1_32", a, 1, static_cast<uint32_t>(sar_s32<1>(sa)));
        show32("sar17_32", a, 17, static_cast<uint32_t>(sar_s32<17>(sa)));
        show32("many32", a, in32((i + 1) % count32),
               many_live32(a, in32((i + 1) % count32), in32((i + 2) % count32)));
    }
    // Zero is left out because these become divisors. -1 and -128 turn into huge unsigned values
    // in carry_join, where the quotient is then 0.
    static const int8_t divisors[] = {1, -1, 3, 127, -128};
    for (int i = 0; i < count16; ++i) {
        for (const int8_t d : divisors) {
            // The four inputs travel through globals, so they must be set before the call; the
            // result comes back in join_g.
            join_va = static_cast<int16_t>(in16(i));
            join_d = d;
            join_k = in16((i + 1) % count16);
            join_sel = static_cast<int32_t>(in32(i));
            carry_join();
            // The divisor is shown as a word, so -1 appears as 0:ffff.
            show32("carry_join", in16(i), static_cast<uint16_t>(d), static_cast<uint32_t>(join_g));
        }
    }
    for (uint16_t n = 0; n < 13; ++n) show32("factorial", n, 0, factorial(n));
    for (uint16_t n = 0; n < 20; n = static_cast<uint16_t>(n + 3)) show16("fibonacci", n, 0, fibonacci(n));
    // The casts fix the argument types that sum_args reads. The running sum goes 1, 32774, 234078,
    // and adding 12345678h gives 1237E8D6h.
    show32("varargs", 3, 0,
           sum_args(3, static_cast<int>(in16(1)), static_cast<int>(in16(3)), static_cast<int>(in16(6)),
                    static_cast<int32_t>(in32(7))));
    // With a count of 0 the loop reads nothing and the int32_t is the first variable argument, so
    // 80000000h comes back unchanged.
    show32("varargs", 0, 0, sum_args(0, static_cast<int32_t>(in32(3))));
    show16("nullcmp", 0, 0, null_compare());
    print_text("check %x\n", static_cast<unsigned>(check));
    // The exit value says nothing about the results; a difference shows only when the two outputs
    // are compared.
    return 0;
}

}  // namespace

PC_PROGRAM(lower_diff_main, "lower_diff",
           "Usage: lower_diff\n"
           "Prints integer results (8-, 16- and 32-bit, signed and unsigned, at their\n"
           "boundaries) one per line, to compare the builds of the two targets.\n")
