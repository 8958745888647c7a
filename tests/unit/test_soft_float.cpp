// The DOS build's floating-point arithmetic (platform/dos/soft_float.cpp)
// against the host's SSE unit, bit for bit: every pair of the edge values
// and a few hundred thousand random operands weighted towards the cases
// that are hard to get right (subnormals, near ties, cancellation, values
// close to each other). tests/dosbox/test_arith.sh runs the same helpers on
// DOS; this covers far more operands than a DOS table can.
#include "platform/dos/soft_float.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace sf = soft_float;

namespace {

float single(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
double dbl(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
uint64_t bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

const std::vector<uint32_t> single_edges{
    0x00000000, 0x80000000, 0x00000001, 0x80000001, 0x00400000, 0x007FFFFF, 0x00800000, 0x00800001,
    0x7F7FFFFF, 0xFF7FFFFF, 0x7F000000, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7FA00001,
    0x3F800000, 0xBF800000, 0x3F800001, 0x3F7FFFFF, 0x3F000000, 0x3FC00000, 0x40000000, 0x33800000,
    0x34000000, 0x4B7FFFFF, 0x4B800000, 0x4B800001, 0x3DCCCCCD, 0x0C000000, 0x73800000};
const std::vector<uint64_t> double_edges{
    0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x8000000000000001, 0x0008000000000000,
    0x000FFFFFFFFFFFFF, 0x0010000000000000, 0x0010000000000001, 0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF,
    0x7FE0000000000000, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000, 0xFFF8000000000000,
    0x7FF4000000000001, 0x3FF0000000000000, 0xBFF0000000000000, 0x3FF0000000000001, 0x3FEFFFFFFFFFFFFF,
    0x3FE0000000000000, 0x4000000000000000, 0x3CA0000000000000, 0x3CB0000000000000, 0x433FFFFFFFFFFFFF,
    0x4340000000000000, 0x4340000000000001, 0x3FB999999999999A, 0x36A0000000000000, 0x47EFFFFFF0000000,
    0x47EFFFFFE0000000, 0x3690000000000000, 0x380FFFFFF0000000, 0x36A0000010000000};

// Operands for the random part: edge values, values near 1, tiny ones, any
// bit pattern, and a second operand near the first (ties and cancellation).
struct Operands {
    std::mt19937_64 random{20270104};

    uint32_t single_value() {
        const uint64_t r = random();
        switch (r % 6) {
            case 0: return single_edges[(r >> 8) % single_edges.size()];
            case 1: return static_cast<uint32_t>(r >> 32) & 0x80FFFFFFU;                  // subnormal or tiny
            case 2: return (static_cast<uint32_t>(r >> 32) & 0x807FFFFFU) | 0x3F000000U;  // near 1
            default: return static_cast<uint32_t>(r >> 32);
        }
    }
    uint64_t double_value() {
        const uint64_t r = random();
        switch (r % 6) {
            case 0: return double_edges[(r >> 8) % double_edges.size()];
            case 1: return random() & 0x801FFFFFFFFFFFFFU;
            case 2: return (random() & 0x801FFFFFFFFFFFFFU) | 0x3FE0000000000000U;
            default: return random();
        }
    }
    template <typename U>
    U near(U a) {
        const uint64_t r = random();
        const U sign = static_cast<U>(U{1} << (sizeof(U) * 8 - 1));
        return static_cast<U>(a + (r % 5) - 2) ^ ((r & 8) != 0 ? sign : U{0});
    }
};

bool nan32(uint32_t a) { return (a & 0x7FFFFFFFU) > 0x7F800000U; }
bool nan64(uint64_t a) { return (a & 0x7FFFFFFFFFFFFFFFU) > 0x7FF0000000000000U; }

template <typename T>
int16_t host_compare(T a, T b) {
    return a < b ? -1 : a == b ? 0 : 1;
}

// The four operations and the comparison of one pair, against the host's.
// Where both are NaNs the host's result depends on the operand order its
// compiler chose: left out.
void check_singles(uint32_t a, uint32_t b) {
    const volatile float x = single(a);
    const volatile float y = single(b);
    if (!(nan32(a) && nan32(b))) {
        ASSERT_EQ(sf::add32(a, b), bits(x + y)) << std::hex << a << " + " << b;
        ASSERT_EQ(sf::sub32(a, b), bits(x - y)) << std::hex << a << " - " << b;
        ASSERT_EQ(sf::mul32(a, b), bits(x * y)) << std::hex << a << " * " << b;
        ASSERT_EQ(sf::div32(a, b), bits(x / y)) << std::hex << a << " / " << b;
    }
    ASSERT_EQ(sf::unordered32(a, b), nan32(a) || nan32(b));
    if (!nan32(a) && !nan32(b)) {
        ASSERT_EQ(sf::compare32(a, b), host_compare<float>(x, y)) << std::hex << a << " " << b;
    }
}

void check_doubles(uint64_t a, uint64_t b) {
    const volatile double x = dbl(a);
    const volatile double y = dbl(b);
    if (!(nan64(a) && nan64(b))) {
        ASSERT_EQ(sf::add64(a, b), bits(x + y)) << std::hex << a << " + " << b;
        ASSERT_EQ(sf::sub64(a, b), bits(x - y)) << std::hex << a << " - " << b;
        ASSERT_EQ(sf::mul64(a, b), bits(x * y)) << std::hex << a << " * " << b;
        ASSERT_EQ(sf::div64(a, b), bits(x / y)) << std::hex << a << " / " << b;
    }
    ASSERT_EQ(sf::unordered64(a, b), nan64(a) || nan64(b));
    if (!nan64(a) && !nan64(b)) {
        ASSERT_EQ(sf::compare64(a, b), host_compare<double>(x, y)) << std::hex << a << " " << b;
    }
}

// One value's conversions: to the other format, and to each integer type
// whose range holds it (the rest is undefined in C++).
void check_single_conversions(uint32_t a) {
    const volatile float x = single(a);
    ASSERT_EQ(sf::widen(a), bits(static_cast<double>(x))) << std::hex << a;
    if (nan32(a)) return;
    if (x >= -2147483648.0F && x < 2147483648.0F) {
        ASSERT_EQ(sf::to_int32(a), static_cast<int32_t>(x)) << std::hex << a;
    }
    if (x > -1.0F && x < 4294967296.0F) {
        ASSERT_EQ(sf::to_uint32(a), static_cast<uint32_t>(x)) << std::hex << a;
    }
    if (x >= -9223372036854775808.0F && x < 9223372036854775808.0F) {
        ASSERT_EQ(sf::to_int64(a), static_cast<int64_t>(x)) << std::hex << a;
    }
    if (x > -1.0F && x < 18446744073709551616.0F) {
        ASSERT_EQ(sf::to_uint64(a), static_cast<uint64_t>(x)) << std::hex << a;
    }
}

void check_double_conversions(uint64_t a) {
    const volatile double x = dbl(a);
    ASSERT_EQ(sf::narrow(a), bits(static_cast<float>(x))) << std::hex << a;
    if (nan64(a)) return;
    if (x >= -2147483648.0 && x < 2147483648.0) {
        ASSERT_EQ(sf::double_to_int32(a), static_cast<int32_t>(x)) << std::hex << a;
    }
    if (x > -1.0 && x < 4294967296.0) {
        ASSERT_EQ(sf::double_to_uint32(a), static_cast<uint32_t>(x)) << std::hex << a;
    }
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) {
        ASSERT_EQ(sf::double_to_int64(a), static_cast<int64_t>(x)) << std::hex << a;
    }
    if (x > -1.0 && x < 18446744073709551616.0) {
        ASSERT_EQ(sf::double_to_uint64(a), static_cast<uint64_t>(x)) << std::hex << a;
    }
}

void check_integer(uint64_t u) {
    const volatile uint64_t vu = u;
    const volatile auto vs = static_cast<int64_t>(u);
    const volatile auto u32 = static_cast<uint32_t>(u);
    const volatile auto s32 = static_cast<int32_t>(u);
    ASSERT_EQ(sf::from_uint64(u), bits(static_cast<float>(vu))) << std::hex << u;
    ASSERT_EQ(sf::from_int64(vs), bits(static_cast<float>(vs))) << std::hex << u;
    ASSERT_EQ(sf::from_uint32(u32), bits(static_cast<float>(u32))) << std::hex << u;
    ASSERT_EQ(sf::from_int32(s32), bits(static_cast<float>(s32))) << std::hex << u;
    ASSERT_EQ(sf::double_from_uint64(u), bits(static_cast<double>(vu))) << std::hex << u;
    ASSERT_EQ(sf::double_from_int64(vs), bits(static_cast<double>(vs))) << std::hex << u;
    ASSERT_EQ(sf::double_from_uint32(u32), bits(static_cast<double>(u32))) << std::hex << u;
    ASSERT_EQ(sf::double_from_int32(s32), bits(static_cast<double>(s32))) << std::hex << u;
}

constexpr int random_rounds = 300000;

}  // namespace

TEST(SoftFloat, SinglePairs) {
    for (const uint32_t a : single_edges)
        for (const uint32_t b : single_edges) ASSERT_NO_FATAL_FAILURE(check_singles(a, b));
    Operands o;
    for (int i = 0; i < random_rounds; ++i) {
        const uint32_t a = o.single_value();
        ASSERT_NO_FATAL_FAILURE(check_singles(a, i % 2 == 0 ? o.single_value() : o.near(a)));
    }
}

TEST(SoftFloat, DoublePairs) {
    for (const uint64_t a : double_edges)
        for (const uint64_t b : double_edges) ASSERT_NO_FATAL_FAILURE(check_doubles(a, b));
    Operands o;
    for (int i = 0; i < random_rounds; ++i) {
        const uint64_t a = o.double_value();
        ASSERT_NO_FATAL_FAILURE(check_doubles(a, i % 2 == 0 ? o.double_value() : o.near(a)));
    }
}

TEST(SoftFloat, Conversions) {
    for (const uint32_t a : single_edges) ASSERT_NO_FATAL_FAILURE(check_single_conversions(a));
    for (const uint64_t a : double_edges) ASSERT_NO_FATAL_FAILURE(check_double_conversions(a));
    Operands o;
    for (int i = 0; i < random_rounds; ++i) {
        ASSERT_NO_FATAL_FAILURE(check_single_conversions(o.single_value()));
        ASSERT_NO_FATAL_FAILURE(check_double_conversions(o.double_value()));
        // Integers of every length, and those at 2^24 and 2^53 with their
        // neighbours (ties of rounding among them).
        const uint64_t r = o.random();
        ASSERT_NO_FATAL_FAILURE(check_integer(r >> (r % 64)));
        const uint64_t edge = (uint64_t{1} << (i % 2 == 0 ? 24 : 53)) + (r % 9) - 4;
        ASSERT_NO_FATAL_FAILURE(check_integer((r & 64) != 0 ? 0 - edge : edge));
    }
}

// What the x86 gives where C++ does not say: the default NaN of an invalid
// operation, the first NaN operand made quiet, the integer indefinite.
TEST(SoftFloat, NansAndIndefinites) {
    EXPECT_EQ(sf::sub32(0x7F800000, 0x7F800000), 0xFFC00000U);
    EXPECT_EQ(sf::mul64(0, 0xFFF0000000000000), 0xFFF8000000000000U);
    EXPECT_EQ(sf::add32(0x7F800001, 0xFFC00001), 0x7FC00001U);
    EXPECT_EQ(sf::div64(0x7FF8000000000000, 0xFFF0000000000001), 0x7FF8000000000000U);
    EXPECT_EQ(sf::to_int32(0x7FC00000), INT32_MIN);
    EXPECT_EQ(sf::double_to_int64(0x43E0000000000000), INT64_MIN);     // 2^63
    EXPECT_EQ(sf::double_to_uint32(0xBFF0000000000000), 0xFFFFFFFFU);  // -1
    EXPECT_EQ(sf::compare32(0x7FC00000, 0), 1);
}
