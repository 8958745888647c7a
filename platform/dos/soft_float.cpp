// IEEE 754 arithmetic on integer words (soft_float.h). A finite value is
// worked on unpacked: its sign, its biased exponent and a significand with
// three bits below the last place (the guard, round and sticky bits: the
// sticky bit is the OR of every bit shifted out below it), normalised so that
// its leading 1 is at bit M + 3 (M: the stored fraction's bits), where the
// value is sig * 2^(exponent - bias - M - 3). round_pack rounds such a value
// to the nearest (ties to even) and packs it, subnormal, infinite or zero as
// it comes out. Shifts by one place in loops where the count is small: on
// the 8086 a 64-bit shift by one is four instructions.
#include "platform/dos/soft_float.h"

namespace soft_float {
namespace {

// What a value is, worked out once per operation (from its exponent and
// a test of the fraction against zero: cheaper on the 8086 than comparisons
// of whole values).
enum class Kind : uint8_t { zero, finite, infinite, nan };

template <typename Bits, int16_t Fraction, int16_t ExponentBits>
struct Format {
    using U = Bits;
    static constexpr int16_t fraction = Fraction;  // M
    static constexpr int16_t top = Fraction + 3;   // the leading 1's place
    static constexpr int16_t all_ones = (1 << ExponentBits) - 1;
    static constexpr int16_t bias = (1 << (ExponentBits - 1)) - 1;
    static constexpr int16_t width = static_cast<int16_t>(sizeof(Bits) * 8);
    static constexpr U sign_bit = U{1} << (width - 1);
    static constexpr U hidden = U{1} << Fraction;
    static constexpr U fraction_mask = hidden - 1;
    static constexpr U quiet_bit = U{1} << (Fraction - 1);
    static constexpr U infinity = static_cast<U>(static_cast<U>(all_ones) << Fraction);
    static constexpr U default_nan = sign_bit | infinity | quiet_bit;

    static bool negative(U a) { return (a & sign_bit) != 0; }
    static int16_t exponent(U a) { return static_cast<int16_t>((a >> Fraction) & static_cast<U>(all_ones)); }
    [[gnu::noinline]] static Kind kind(U a) {
        const bool fraction_zero = (a & fraction_mask) == 0;
        const int16_t e = exponent(a);
        if (e == all_ones) return fraction_zero ? Kind::infinite : Kind::nan;
        return e == 0 && fraction_zero ? Kind::zero : Kind::finite;
    }
    static bool is_nan(U a) { return kind(a) == Kind::nan; }
    static U sign_of(bool negative) { return negative ? sign_bit : U{0}; }
};
using Single = Format<uint32_t, 23, 8>;
using Double = Format<uint64_t, 52, 11>;

// The unsigned type of 32 or 64 bits that holds both of two types.
template <bool Long>
struct WideOf {
    using T = uint32_t;
};
template <>
struct WideOf<true> {
    using T = uint64_t;
};
template <typename A, typename B>
using Wide = typename WideOf<(sizeof(A) > 4 || sizeof(B) > 4)>::T;

template <typename U>
U shift_right_sticky(U v, uint16_t n) {
    constexpr uint16_t width = sizeof(U) * 8;
    if (n == 0) return v;
    if (n >= width) return v != 0 ? 1 : 0;
    return (v >> n) | ((v << (width - n)) != 0 ? 1 : 0);
}

// A finite, non-zero value, unpacked and normalised.
template <typename F>
struct Unpacked {
    bool negative;
    int16_t exponent;
    typename F::U sig;
};

template <typename F>
Unpacked<F> unpack(typename F::U a) {
    using U = typename F::U;
    Unpacked<F> u{F::negative(a), F::exponent(a), static_cast<U>((a & F::fraction_mask) << 3)};
    if (u.exponent == 0) {
        u.exponent = 1;  // a subnormal: the same scale as the smallest normal
        while ((u.sig >> F::top) == 0) {
            u.sig <<= 1;
            --u.exponent;
        }
    } else {
        u.sig |= F::hidden << 3;
    }
    return u;
}

template <typename F>
typename F::U round_pack(bool negative, int16_t exponent, typename F::U sig) {
    using U = typename F::U;
    if (exponent <= 0) {
        // Below the normal range: to the scale of the subnormals.
        sig = shift_right_sticky(sig, static_cast<uint16_t>(1 - exponent));
        exponent = 1;
    }
    const auto low = static_cast<uint16_t>(sig & 7);
    sig >>= 3;
    if (low > 4 || (low == 4 && (sig & 1) != 0)) ++sig;
    if ((sig >> (F::fraction + 1)) != 0) {  // rounded up to the next power of two
        sig >>= 1;
        ++exponent;
    }
    if (exponent >= F::all_ones) return F::sign_of(negative) | F::infinity;
    if (sig < F::hidden) exponent = 0;  // subnormal (or zero)
    return F::sign_of(negative) | (static_cast<U>(exponent) << F::fraction) | (sig & F::fraction_mask);
}

template <typename F>
typename F::U normalise_pack(bool negative, int16_t exponent, typename F::U sig) {
    while ((sig >> F::top) == 0) {
        sig <<= 1;
        --exponent;
    }
    return round_pack<F>(negative, exponent, sig);
}

// The NaN an operation with a NaN operand returns: the first one, quiet.
template <typename F>
bool nan_result(typename F::U a, Kind ka, typename F::U b, Kind kb, typename F::U& result) {
    if (ka == Kind::nan) {
        result = a | F::quiet_bit;
        return true;
    }
    if (kb == Kind::nan) {
        result = b | F::quiet_bit;
        return true;
    }
    return false;
}

template <typename F>
typename F::U add(typename F::U a, typename F::U b, bool subtract) {
    using U = typename F::U;
    U result;
    const Kind ka = F::kind(a);
    const Kind kb = F::kind(b);
    if (nan_result<F>(a, ka, b, kb, result)) return result;
    if (subtract) b ^= F::sign_bit;
    if (ka == Kind::infinite)
        return kb == Kind::infinite && F::negative(a) != F::negative(b) ? F::default_nan : a;
    if (kb == Kind::infinite) return b;
    if (kb == Kind::zero) return ka == Kind::zero ? (a & b) : a;  // -0 only from -0 + -0
    if (ka == Kind::zero) return b;
    Unpacked<F> x = unpack<F>(a);
    Unpacked<F> y = unpack<F>(b);
    if (y.exponent > x.exponent || (y.exponent == x.exponent && y.sig > x.sig)) {
        const Unpacked<F> t = x;
        x = y;
        y = t;
    }
    y.sig = shift_right_sticky(y.sig, static_cast<uint16_t>(x.exponent - y.exponent));
    if (x.negative == y.negative) {
        U sig = x.sig + y.sig;
        if ((sig >> (F::top + 1)) != 0) {
            sig = shift_right_sticky(sig, 1);
            ++x.exponent;
        }
        return round_pack<F>(x.negative, x.exponent, sig);
    }
    const U sig = x.sig - y.sig;
    if (sig == 0) return 0;  // x - x is +0 when rounding to nearest
    return normalise_pack<F>(x.negative, x.exponent, sig);
}

// The product of two significands with their leading 1 at bit M (the guard
// bits dropped), shifted right by M - 3 with the sticky bit.
uint32_t product_sig(uint32_t a, uint32_t b) {
    const uint64_t p = static_cast<uint64_t>(a) * b;
    return static_cast<uint32_t>(shift_right_sticky(p, Single::fraction - 3));
}

uint64_t product_sig(uint64_t a, uint64_t b) {
    // 106 bits, 16 at a time (the 8086 multiplies 16 bits by 16): the
    // product's words, low word first.
    uint16_t x[4];
    uint16_t y[4];
    for (uint16_t i = 0; i < 4; ++i) {
        x[i] = static_cast<uint16_t>(a >> (16 * i));
        y[i] = static_cast<uint16_t>(b >> (16 * i));
    }
    uint16_t p[8] = {};
    for (uint16_t i = 0; i < 4; ++i) {
        uint32_t carry = 0;
        for (uint16_t j = 0; j < 4; ++j) {
            carry += static_cast<uint32_t>(x[i]) * y[j] + p[i + j];
            p[i + j] = static_cast<uint16_t>(carry);
            carry >>= 16;
        }
        p[i + 4] = static_cast<uint16_t>(carry);
    }
    // Shifted right by M - 3 = 49: words 3 to 6 (word 7 is 0) by one place,
    // word 3's low bit and words 0 to 2 into the sticky bit.
    uint64_t sig = 0;
    for (uint16_t i = 6; i >= 3; --i) sig = (sig << 16) | p[i];
    const bool sticky = (p[0] | p[1] | p[2] | (p[3] & 1U)) != 0;
    return (sig >> 1) | (sticky ? 1 : 0);
}

template <typename F>
typename F::U multiply(typename F::U a, typename F::U b) {
    using U = typename F::U;
    U result;
    const Kind ka = F::kind(a);
    const Kind kb = F::kind(b);
    if (nan_result<F>(a, ka, b, kb, result)) return result;
    const bool negative = F::negative(a) != F::negative(b);
    if (ka == Kind::infinite || kb == Kind::infinite)
        return ka == Kind::zero || kb == Kind::zero ? F::default_nan : F::sign_of(negative) | F::infinity;
    if (ka == Kind::zero || kb == Kind::zero) return F::sign_of(negative);
    const Unpacked<F> x = unpack<F>(a);
    const Unpacked<F> y = unpack<F>(b);
    U sig = product_sig(static_cast<U>(x.sig >> 3), static_cast<U>(y.sig >> 3));
    auto exponent = static_cast<int16_t>(x.exponent + y.exponent - F::bias);
    if ((sig >> (F::top + 1)) != 0) {
        sig = shift_right_sticky(sig, 1);
        ++exponent;
    }
    return round_pack<F>(negative, exponent, sig);
}

template <typename F>
typename F::U divide(typename F::U a, typename F::U b) {
    using U = typename F::U;
    U result;
    const Kind ka = F::kind(a);
    const Kind kb = F::kind(b);
    if (nan_result<F>(a, ka, b, kb, result)) return result;
    const bool negative = F::negative(a) != F::negative(b);
    if (ka == Kind::infinite)
        return kb == Kind::infinite ? F::default_nan : F::sign_of(negative) | F::infinity;
    if (kb == Kind::infinite) return F::sign_of(negative);
    if (kb == Kind::zero) return ka == Kind::zero ? F::default_nan : F::sign_of(negative) | F::infinity;
    if (ka == Kind::zero) return F::sign_of(negative);
    const Unpacked<F> x = unpack<F>(a);
    const Unpacked<F> y = unpack<F>(b);
    auto exponent = static_cast<int16_t>(x.exponent - y.exponent + F::bias);
    U rest = x.sig;
    if (rest < y.sig) {
        rest <<= 1;
        --exponent;
    }
    // One quotient bit a step, M + 4 of them: the leading 1 at bit M + 3.
    U quotient = 0;
    // Both below 2^(M + 5): rest < y.sig exactly when the difference is
    // negative, a test of one bit.
    for (int16_t i = 0; i <= F::top; ++i) {
        quotient <<= 1;
        const U difference = rest - y.sig;
        if ((difference & F::sign_bit) == 0) {
            rest = difference;
            quotient |= 1;
        }
        rest <<= 1;
    }
    if (rest != 0) quotient |= 1;
    return round_pack<F>(negative, exponent, quotient);
}

template <typename F>
int16_t compare(typename F::U a, typename F::U b) {
    const Kind ka = F::kind(a);
    const Kind kb = F::kind(b);
    if (ka == Kind::nan || kb == Kind::nan) return 1;
    if (ka == Kind::zero && kb == Kind::zero) return 0;
    if (a == b) return 0;
    const bool negative = F::negative(a);
    if (negative != F::negative(b)) return negative ? -1 : 1;
    const bool below = (a & ~F::sign_bit) < (b & ~F::sign_bit);
    return below != negative ? -1 : 1;
}

// An integer's magnitude v (of type W, at least as wide as F's words) as a
// value of format F.
template <typename F, typename W>
typename F::U from_integer(bool negative, W v) {
    using U = typename F::U;
    if (v == 0) return 0;
    int16_t exponent = F::bias + F::top;  // v * 2^0
    for (W t = v >> (F::top + 1); t != 0; t >>= 1) ++exponent;
    v = shift_right_sticky(v, static_cast<uint16_t>(exponent - (F::bias + F::top)));
    return normalise_pack<F>(negative, exponent, static_cast<U>(v));
}

template <typename F, typename I>
I to_integer(typename F::U a) {
    using U = typename F::U;
    constexpr bool is_signed = static_cast<I>(-1) < 0;
    // The x86's integer indefinite: the lowest signed value, or all ones.
    constexpr I indefinite = is_signed ? static_cast<I>(I{1} << (sizeof(I) * 8 - 1)) : static_cast<I>(~I{0});
    if (F::is_nan(a)) return indefinite;
    const int16_t scale = F::exponent(a) - F::bias;  // of the leading 1
    if (F::exponent(a) == 0 || scale < 0) return 0;
    if (scale >= static_cast<int16_t>(sizeof(I) * 8)) return indefinite;
    const U sig = (a & F::fraction_mask) | F::hidden;
    using W = Wide<U, I>;
    auto magnitude = static_cast<W>(sig);
    if (scale >= F::fraction)
        magnitude <<= (scale - F::fraction);
    else
        magnitude >>= (F::fraction - scale);
    const bool negative = F::negative(a);
    if (!is_signed) return negative ? indefinite : static_cast<I>(magnitude);
    const W limit = W{1} << (sizeof(I) * 8 - 1);
    if (negative) return magnitude > limit ? indefinite : static_cast<I>(W{0} - magnitude);
    return magnitude >= limit ? indefinite : static_cast<I>(magnitude);
}

template <typename I>
Wide<I, I> magnitude_of(I v) {
    const auto u = static_cast<Wide<I, I>>(v);
    return v < 0 ? static_cast<Wide<I, I>>(0 - u) : u;
}

}  // namespace

uint32_t add32(uint32_t a, uint32_t b) { return add<Single>(a, b, false); }
uint32_t sub32(uint32_t a, uint32_t b) { return add<Single>(a, b, true); }
uint32_t mul32(uint32_t a, uint32_t b) { return multiply<Single>(a, b); }
uint32_t div32(uint32_t a, uint32_t b) { return divide<Single>(a, b); }
uint64_t add64(uint64_t a, uint64_t b) { return add<Double>(a, b, false); }
uint64_t sub64(uint64_t a, uint64_t b) { return add<Double>(a, b, true); }
uint64_t mul64(uint64_t a, uint64_t b) { return multiply<Double>(a, b); }
uint64_t div64(uint64_t a, uint64_t b) { return divide<Double>(a, b); }

int16_t compare32(uint32_t a, uint32_t b) { return compare<Single>(a, b); }
int16_t compare64(uint64_t a, uint64_t b) { return compare<Double>(a, b); }
bool unordered32(uint32_t a, uint32_t b) { return Single::is_nan(a) || Single::is_nan(b); }
bool unordered64(uint64_t a, uint64_t b) { return Double::is_nan(a) || Double::is_nan(b); }

uint64_t widen(uint32_t a) {
    const bool negative = Single::negative(a);
    const uint64_t fraction = a & Single::fraction_mask;
    constexpr int16_t extra = Double::fraction - Single::fraction;
    const Kind k = Single::kind(a);
    if (k == Kind::nan)
        return Double::sign_of(negative) | Double::infinity | Double::quiet_bit | (fraction << extra);
    if (k == Kind::infinite) return Double::sign_of(negative) | Double::infinity;
    if (k == Kind::zero) return Double::sign_of(negative);
    const Unpacked<Single> u = unpack<Single>(a);
    return round_pack<Double>(negative, static_cast<int16_t>(u.exponent - Single::bias + Double::bias),
                              static_cast<uint64_t>(u.sig) << extra);
}

uint32_t narrow(uint64_t a) {
    const bool negative = Double::negative(a);
    constexpr int16_t extra = Double::fraction - Single::fraction;
    const Kind k = Double::kind(a);
    if (k == Kind::nan)
        return Single::sign_of(negative) | Single::infinity | Single::quiet_bit |
               static_cast<uint32_t>((a & Double::fraction_mask) >> extra);
    if (k == Kind::infinite) return Single::sign_of(negative) | Single::infinity;
    if (k == Kind::zero) return Single::sign_of(negative);
    const Unpacked<Double> u = unpack<Double>(a);
    return round_pack<Single>(negative, static_cast<int16_t>(u.exponent - Double::bias + Single::bias),
                              static_cast<uint32_t>(shift_right_sticky(u.sig, extra)));
}

uint32_t from_int32(int32_t v) { return from_integer<Single>(v < 0, magnitude_of(v)); }
uint32_t from_uint32(uint32_t v) { return from_integer<Single>(false, v); }
uint32_t from_int64(int64_t v) { return from_integer<Single>(v < 0, magnitude_of(v)); }
uint32_t from_uint64(uint64_t v) { return from_integer<Single>(false, v); }
uint64_t double_from_int32(int32_t v) { return from_integer<Double>(v < 0, uint64_t{magnitude_of(v)}); }
uint64_t double_from_uint32(uint32_t v) { return from_integer<Double>(false, uint64_t{v}); }
uint64_t double_from_int64(int64_t v) { return from_integer<Double>(v < 0, magnitude_of(v)); }
uint64_t double_from_uint64(uint64_t v) { return from_integer<Double>(false, v); }

int32_t to_int32(uint32_t a) { return to_integer<Single, int32_t>(a); }
uint32_t to_uint32(uint32_t a) { return to_integer<Single, uint32_t>(a); }
int64_t to_int64(uint32_t a) { return to_integer<Single, int64_t>(a); }
uint64_t to_uint64(uint32_t a) { return to_integer<Single, uint64_t>(a); }
int32_t double_to_int32(uint64_t a) { return to_integer<Double, int32_t>(a); }
uint32_t double_to_uint32(uint64_t a) { return to_integer<Double, uint32_t>(a); }
int64_t double_to_int64(uint64_t a) { return to_integer<Double, int64_t>(a); }
uint64_t double_to_uint64(uint64_t a) { return to_integer<Double, uint64_t>(a); }

}  // namespace soft_float
