// Compile-time checks of the portable code's integer arithmetic, compiled by
// test_portable_int16.sh for the 16-bit target and for the host: each
// static_assert must hold with a 16-bit int and with a 32-bit one, so both
// builds compute the same bytes. The calls below are only compiled (their
// formats checked by -Wformat), never run.
#include "platform/critical_fail.h"
#include "platform/fixed_disk.h"
#include "platform/helpers.h"
#include "platform/pc.h"

#include <cstdint>

#if defined(PC_TARGET_DOS)
// What the check stands on: the data model of a tiny-model 8086 program.
static_assert(sizeof(int) == 2 && sizeof(long) == 4 && sizeof(void*) == 2,
              "16-bit int and pointers, 32-bit long");
#else
static_assert(sizeof(int) == 4, "32-bit int");
#endif

namespace {

constexpr bool same_text(const char* a, const char* b) {
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}
static_assert(same_text("%" FORMAT_U32, sizeof(int) == 2 ? "%lu" : "%u"));
static_assert(same_text("%" FORMAT_D32 " %" FORMAT_X32, sizeof(int) == 2 ? "%ld %lx" : "%d %x"));

// The high byte of a register from 80h up: the low byte stays.
constexpr RegisterBlock with_high_bytes() {
    RegisterBlock r{0x1234, 0x1234, 0x1234, 0x1234, 0, 0, 0};
    r.set_ah(0x80);
    r.set_bh(0xFF);
    r.set_ch(0xC3);
    r.set_dh(0x7F);
    return r;
}
static_assert(with_high_bytes().ax == 0x8034 && with_high_bytes().bx == 0xFF34 &&
              with_high_bytes().cx == 0xC334 && with_high_bytes().dx == 0x7F34);
static_assert(with_high_bytes().ah() == 0x80 && with_high_bytes().bl() == 0x34);

static_assert(hex_digit(0) == '0' && hex_digit(9) == '9' && hex_digit(10) == 'A' &&
              hex_digit(15, 'a') == 'f');

// The cylinder field at its top: cylinder 1023 is CH FFh, CL C0h.
static_assert(encode_cylinder(1023) == 0xFFC0 && decode_cylinder(0xFFC0 | cx_sector_mask) == 1023);
static_assert(encode_cylinder(0x2FF) == 0xFF80 && decode_cylinder(0xFF80) == 0x2FF);

static_assert(critical_fail_return(0x3900, -1).ax == 0xFFFF && critical_fail_return(0x3900, -1).carry);
static_assert(critical_fail_return(0x36AB, 2).ax == 0x36FF && !critical_fail_return(0x36AB, 2).carry);

}  // namespace

// Every conversion with the types it takes on both targets.
void int16_format_calls(char* line, uint16_t size, int16_t s16, uint16_t u16, uint8_t u8, int32_t s32,
                        uint32_t u32) {
    format_text(line, size, "%d %u %x %u %c %s", s16, u16, u16, u8, 'c', "text");
    format_text(line, size, "%" FORMAT_D32 " %" FORMAT_U32 " %" FORMAT_X32 " %u", s32, u32, u32, u16);
    print_text("%ld %lu %lx\n", long{s16}, static_cast<unsigned long>(u32), static_cast<unsigned long>(u32));
}
