// IEEE 754 single and double precision arithmetic on integer words, for the
// DOS build, whose processor has no floating-point unit: the operations
// clang's code calls through the runtime's helpers (float_helpers.cpp),
// each on the values' bit patterns. Round to nearest, ties to even;
// subnormals, infinities and NaNs as the x86's SSE unit gives them:
// - an operation with a NaN operand returns the first NaN operand, made
//   quiet; an invalid one (inf - inf, 0 * inf, 0 / 0, inf / inf) returns the
//   default NaN, negative and quiet (FFC00000h, FFF8000000000000h);
// - a conversion to an integer truncates towards zero; a NaN or a value out
//   of the integer's range gives the x86's "integer indefinite": the lowest
//   value of a signed type, all ones for an unsigned one.
// Portable C++: the Linux unit tests compare it with the host's unit.
#pragma once

#include <cstdint>

namespace soft_float {

uint32_t add32(uint32_t a, uint32_t b);
uint32_t sub32(uint32_t a, uint32_t b);
uint32_t mul32(uint32_t a, uint32_t b);
uint32_t div32(uint32_t a, uint32_t b);
uint64_t add64(uint64_t a, uint64_t b);
uint64_t sub64(uint64_t a, uint64_t b);
uint64_t mul64(uint64_t a, uint64_t b);
uint64_t div64(uint64_t a, uint64_t b);

// -1, 0 or 1 as a is below, equal to or above b (-0 equals +0); 1 when
// either is a NaN.
int16_t compare32(uint32_t a, uint32_t b);
int16_t compare64(uint64_t a, uint64_t b);
bool unordered32(uint32_t a, uint32_t b);
bool unordered64(uint64_t a, uint64_t b);

uint64_t widen(uint32_t a);   // float to double, exact
uint32_t narrow(uint64_t a);  // double to float, rounded

uint32_t from_int32(int32_t v);
uint32_t from_uint32(uint32_t v);
uint32_t from_int64(int64_t v);
uint32_t from_uint64(uint64_t v);
uint64_t double_from_int32(int32_t v);
uint64_t double_from_uint32(uint32_t v);
uint64_t double_from_int64(int64_t v);
uint64_t double_from_uint64(uint64_t v);

int32_t to_int32(uint32_t a);
uint32_t to_uint32(uint32_t a);
int64_t to_int64(uint32_t a);
uint64_t to_uint64(uint32_t a);
int32_t double_to_int32(uint64_t a);
uint32_t double_to_uint32(uint64_t a);
int64_t double_to_int64(uint64_t a);
uint64_t double_to_uint64(uint64_t a);

}  // namespace soft_float
