// Block copies of the emulated PC as a byte-wise string move makes them:
// offsets wrap inside their segment, addresses at 1 MiB, a move upwards onto
// its own source repeats bytes, and reading the tick count brings it up to
// date. Each case runs on a patterned memory image and is compared with the
// byte-wise move done on a copy of that image.
#include "fixture.h"
#include "platform/emu/zero_pages.h"
#include "platform/helpers.h"
#include "platform/pc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

enum class Copy : uint8_t { far_copy, from_far, to_far };

struct Case {
    const char* what;
    Copy copy;
    uint16_t from_segment, from_offset;
    uint16_t to_segment, to_offset;
    uint16_t count;
};

class EmulatedMemory : public MachineTest {
  protected:
    // Every byte of the image but the BIOS data area carries its own
    // address, so that a byte from the wrong place shows.
    void pattern() {
        emu::ZeroPageBytes& mem = m().memory();
        for (uint32_t a = 0; a < emu::Machine::memory_size; ++a)
            if (a < 0x400 || a >= 0x500) mem[a] = static_cast<uint8_t>((a ^ (a >> 8U) ^ (a >> 16U)) & 0xFFU);
    }
};

TEST_F(EmulatedMemory, BlockCopiesMoveBytesAsAByteWiseStringMove) {
    const Case cases[] = {
        {"one stretch", Copy::far_copy, 0x2000, 0x0010, 0x3000, 0x0100, 4000},
        {"wraps at the end of the source segment", Copy::far_copy, 0x2000, 0xFFF0, 0x3000, 0x0000, 0x40},
        {"wraps at the end of the target segment", Copy::far_copy, 0x2000, 0x0000, 0x3000, 0xFFE0, 0x40},
        {"wraps at 1 MiB", Copy::far_copy, 0xFFFF, 0x0000, 0x2000, 0x0000, 0x40},
        {"upwards onto its own source", Copy::far_copy, 0x2000, 0x0000, 0x2000, 0x0003, 0x100},
        {"downwards onto its own source", Copy::far_copy, 0x2000, 0x0003, 0x2000, 0x0000, 0x100},
        {"the same place", Copy::far_copy, 0x2000, 0x0000, 0x2000, 0x0000, 0x100},
        {"reads the tick count", Copy::far_copy, 0x0040, 0x0060, 0x2000, 0x0000, 0x20},
        {"nothing", Copy::far_copy, 0x2000, 0x0000, 0x3000, 0x0000, 0},
        {"into the program: one stretch", Copy::from_far, 0xB800, 0x0000, 0, 0, 4000},
        {"into the program: wraps in its segment", Copy::from_far, 0xB800, 0xFF00, 0, 0, 0x200},
        {"into the program: wraps at 1 MiB", Copy::from_far, 0xFFFF, 0x0008, 0, 0, 0x20},
        {"into the program: the tick count", Copy::from_far, 0x0000, 0x0468, 0, 0, 0x10},
        {"from the program: one stretch", Copy::to_far, 0, 0, 0xB800, 0x0000, 4000},
        {"from the program: wraps in its segment", Copy::to_far, 0, 0, 0xB800, 0xFFF0, 0x20},
        {"from the program: wraps at 1 MiB", Copy::to_far, 0, 0, 0xFFFF, 0x0000, 0x20},
    };
    constexpr double noon = 12 * 3600.0;
    constexpr uint32_t tick_area = 0x46C, tick_area_end = 0x471;  // tick count, midnight flag
    emu::Machine clock_reader;
    clock_reader.set_clock_fixed(noon);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        m().set_clock_fixed(noon);
        pattern();
        std::vector<uint8_t> program(c.count + 16U, 0xA5);
        for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(3 * i + 1);

        // The byte-wise move on a copy of the image, the tick count as the
        // clock gives it.
        emu::ZeroPageBytes want = m().memory();
        for (uint32_t a = tick_area; a < tick_area_end; ++a) want[a] = clock_reader.read8(a);
        std::vector<uint8_t> want_program = program;
        for (uint16_t i = 0; i < c.count; ++i) {
            const uint32_t from =
                emu::Machine::linear(c.from_segment, static_cast<uint16_t>(c.from_offset + i));
            const uint32_t to = emu::Machine::linear(c.to_segment, static_cast<uint16_t>(c.to_offset + i));
            switch (c.copy) {
                case Copy::far_copy: want[to] = want[from]; break;
                case Copy::from_far: want_program[i] = want[from]; break;
                case Copy::to_far: want[to] = program[i]; break;
            }
        }

        switch (c.copy) {
            case Copy::far_copy:
                far_copy(c.from_segment, c.from_offset, c.to_segment, c.to_offset, c.count);
                break;
            case Copy::from_far:
                pc::copy_from_far(program.data(), c.from_segment, c.from_offset, c.count);
                break;
            case Copy::to_far: pc::copy_to_far(c.to_segment, c.to_offset, program.data(), c.count); break;
        }
        // The tick area of the image itself is whatever the last read left.
        for (uint32_t a = tick_area; a < tick_area_end; ++a) want[a] = m().memory()[a];
        EXPECT_TRUE(m().memory() == want);
        EXPECT_EQ(program, want_program);  // beyond count: untouched
    }
}

}  // namespace

namespace {

TEST(EmulatedPcDeathTest, PcLayerWithoutAMachineStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(pc::peek_byte(0x40, 0x10), "no emulated PC is attached");
}

}  // namespace

namespace {

// The image under the machine's memory: zero at the start, a copy its own
// bytes, a move handing over the mapping and leaving the source empty.
TEST(ZeroPageBytes, StartsZeroCopiesOwnTheirBytesMovesHandOverThePages) {
    emu::ZeroPageBytes a(size_t{3} * emu::Machine::page_size);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint8_t b) { return b == 0; }));
    a[5] = 7;
    a[a.size() - 1] = 9;
    emu::ZeroPageBytes b = a;
    EXPECT_TRUE(b == a);
    b[5] = 1;
    EXPECT_EQ(a[5], 7);
    EXPECT_FALSE(a == b);
    const uint8_t* pages = a.data();
    emu::ZeroPageBytes c = std::move(a);
    EXPECT_EQ(c.data(), pages);
    EXPECT_EQ(c[c.size() - 1], 9);
    EXPECT_EQ(a.size(), 0U);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    c = b;
    EXPECT_TRUE(c == b);
    EXPECT_NE(c.data(), b.data());
}

}  // namespace
