// The floating-point helpers clang's MSP430 code calls (the MSP430 EABI's
// __mspabi_* names, and __unordsf2, __unorddf2 for the unordered test), over
// soft_float.h. A float is passed and returned as its 32 bits, a double as
// its 64 (the convention of registers.S: a float as a 32-bit integer, a
// double as four words). The EABI passes the operands of the binary double
// operations in r8-r11 and r12-r15: float_calls.S takes those and calls the
// __msp_*d routines here, whose operands come in the usual way.
//
// The comparisons __mspabi_cmpf and __mspabi_cmpd return -1, 0 or 1; the
// compiler tests that one value against 0 for every ordered comparison, so
// no value is right for all of them with a NaN operand: 1, which makes ==,
// <, <= false and != true, but > and >= true (the EABI leaves it undefined).
#include "platform/dos/soft_float.h"

using namespace soft_float;

extern "C" {

uint32_t __mspabi_addf(uint32_t a, uint32_t b) { return add32(a, b); }
uint32_t __mspabi_subf(uint32_t a, uint32_t b) { return sub32(a, b); }
uint32_t __mspabi_mpyf(uint32_t a, uint32_t b) { return mul32(a, b); }
uint32_t __mspabi_divf(uint32_t a, uint32_t b) { return div32(a, b); }
int16_t __mspabi_cmpf(uint32_t a, uint32_t b) { return compare32(a, b); }
int16_t __unordsf2(uint32_t a, uint32_t b) { return unordered32(a, b) ? 1 : 0; }

uint64_t __msp_addd(uint64_t a, uint64_t b) { return add64(a, b); }
uint64_t __msp_subd(uint64_t a, uint64_t b) { return sub64(a, b); }
uint64_t __msp_mpyd(uint64_t a, uint64_t b) { return mul64(a, b); }
uint64_t __msp_divd(uint64_t a, uint64_t b) { return div64(a, b); }
int16_t __msp_cmpd(uint64_t a, uint64_t b) { return compare64(a, b); }
int16_t __unorddf2(uint64_t a, uint64_t b) { return unordered64(a, b) ? 1 : 0; }

uint64_t __mspabi_cvtfd(uint32_t a) { return widen(a); }
uint32_t __mspabi_cvtdf(uint64_t a) { return narrow(a); }

uint32_t __mspabi_fltlif(int32_t v) { return from_int32(v); }
uint32_t __mspabi_fltulf(uint32_t v) { return from_uint32(v); }
uint32_t __mspabi_fltllif(int64_t v) { return from_int64(v); }
uint32_t __mspabi_fltullf(uint64_t v) { return from_uint64(v); }
uint64_t __mspabi_fltlid(int32_t v) { return double_from_int32(v); }
uint64_t __mspabi_fltuld(uint32_t v) { return double_from_uint32(v); }
uint64_t __mspabi_fltllid(int64_t v) { return double_from_int64(v); }
uint64_t __mspabi_fltulld(uint64_t v) { return double_from_uint64(v); }

int32_t __mspabi_fixfli(uint32_t a) { return to_int32(a); }
uint32_t __mspabi_fixful(uint32_t a) { return to_uint32(a); }
int64_t __mspabi_fixflli(uint32_t a) { return to_int64(a); }
uint64_t __mspabi_fixfull(uint32_t a) { return to_uint64(a); }
int32_t __mspabi_fixdli(uint64_t a) { return double_to_int32(a); }
uint32_t __mspabi_fixdul(uint64_t a) { return double_to_uint32(a); }
int64_t __mspabi_fixdlli(uint64_t a) { return double_to_int64(a); }
uint64_t __mspabi_fixdull(uint64_t a) { return double_to_uint64(a); }

}  // extern "C"
