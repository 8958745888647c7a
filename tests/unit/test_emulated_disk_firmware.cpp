// The emulated fixed-disk firmware (INT 13h) under each firmware profile:
// the replies a program sees, register by register.
#include "fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu::Firmware;

// Only the disk error test loops over this list, and the other tests name their profiles case by
// case. A new profile has to be added here by hand to be covered.
constexpr Firmware all[] = {Firmware::strict, Firmware::dosbox, Firmware::seabios, Firmware::bochs,
                            Firmware::xtbios};

}  // namespace

class DiskFirmware : public MachineTest {
  protected:
    // Builds a new machine through the fixture's boot(), so heads, registers and program state
    // from the previous case do not carry over. An empty error leaves the profile to give its own
    // reply; a value becomes the status set in disk_error.
    void boot_with(Firmware f, std::vector<emu::Disk> disks, std::optional<uint8_t> error = {}) {
        emu::Config c;
        c.firmware = f;
        c.disks = std::move(disks);
        c.disk_error = error;
        boot(c);
    }
    // BX, SI and DI carry arbitrary marker values, so a test can tell a register that was kept
    // from one that was cleared. The block out starts as a copy of in for the same reason. The
    // call reaches whichever machine is attached, so boot_with() has to come first.
    static RegisterBlock call13(uint16_t ax, uint16_t cx, uint16_t dx) {
        const RegisterBlock in{ax, 0xB6C7, cx, dx, 0x5151, 0xD1D1, 0};
        RegisterBlock out = in;
        pc::firmware_interrupt(0x13, in, out);
        return out;
    }
};

TEST_F(DiskFirmware, ParametersReplyOfOneDisk) {
    struct Case {
        emu::Disk disk;
        Firmware firmware;
        // The reply packs the highest cylinder into CX: CH holds its low 8 bits, CL bits 7-6 its
        // high 2 bits and CL bits 5-0 the sectors per track. DH is the highest head and DL the
        // number of disks. For 306/4/17 the highest cylinder is 305 = 131h, giving CX 3151h and DX
        // 0301h; SeaBIOS reports one cylinder less, 3051h.
        uint16_t cx, dx;
    };
    const std::vector<Case> cases{
        {{306, 4, 17}, Firmware::strict, 0x3151, 0x0301},
        {{306, 4, 17}, Firmware::dosbox, 0x3151, 0x0301},
        {{306, 4, 17}, Firmware::seabios, 0x3051, 0x0301},
        {{306, 4, 17}, Firmware::bochs, 0x3151, 0x0301},
        {{615, 4, 17}, Firmware::seabios, 0x6591, 0x0301},
        {{615, 4, 17}, Firmware::bochs, 0x6691, 0x0301},
        {{820, 6, 26}, Firmware::seabios, 0x32DA, 0x0501},
        {{820, 6, 26}, Firmware::bochs, 0x33DA, 0x0501},
        {{1023, 16, 63}, Firmware::seabios, 0xFDFF, 0x0F01},
        {{1023, 16, 63}, Firmware::bochs, 0xFEFF, 0x0F01},
        {{1024, 16, 63}, Firmware::strict, 0xFFFF, 0x0F01},
        {{1024, 16, 63}, Firmware::dosbox, 0xFFFF, 0x0F01},
        {{1024, 16, 63}, Firmware::seabios, 0xFEFF, 0x0F01},
        {{1024, 16, 63}, Firmware::bochs, 0xFFFF, 0x0F01},
        // Above 1024 cylinders: the real firmwares report the translated
        // geometry (heads doubled), DOSBox takes the count modulo 1024, the
        // strict profile reports 1023 of the physical heads.
        {{4096, 16, 63}, Firmware::strict, 0xFFFF, 0x0F01},
        {{4096, 16, 63}, Firmware::seabios, 0xFEFF, 0x3F01},
        {{4096, 16, 63}, Firmware::bochs, 0xFFFF, 0x3F01},
        {{2000, 16, 63}, Firmware::dosbox, 0xCFFF, 0x0F01},  // highest 975
        {{2000, 16, 63}, Firmware::strict, 0xFFFF, 0x0F01},
        {{2000, 16, 63}, Firmware::bochs, 0xE7FF, 0x1F01},    // 1000 x 32 heads: 999
        {{65535, 255, 63}, Firmware::bochs, 0xFFFF, 0xFE01},  // heads cannot double
        // The XT-IDE option ROM keeps the last cylinder back and translates
        // as SeaBIOS does.
        {{615, 4, 17}, Firmware::xtbios, 0x6591, 0x0301},
        {{1024, 16, 63}, Firmware::xtbios, 0xFEFF, 0x0F01},
        {{4096, 16, 63}, Firmware::xtbios, 0xFEFF, 0x3F01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firmware << " " << c.disk.cylinders << "/" << c.disk.heads);
        boot_with(c.firmware, {c.disk});
        // AL, CX and DH go in with junk, so a register that the reply should set cannot pass by
        // already holding the right value. DL 80h is the first fixed disk.
        const RegisterBlock r = call13(0x08A5, 0xD8E9, 0xFA80);
        EXPECT_EQ(r.carry, 0);
        EXPECT_EQ(r.ax, c.firmware == Firmware::xtbios ? 0x00A5 : 0x0000);  // the XT-IDE ROM keeps AL
        EXPECT_EQ(r.cx, c.cx);
        EXPECT_EQ(r.dx, c.dx);
        // These three profiles leave BX alone. The other two clear BL and keep BH, so B6C7h comes
        // back as B600h.
        const bool keeps_bx = c.firmware == Firmware::seabios || c.firmware == Firmware::bochs ||
                              c.firmware == Firmware::xtbios;
        EXPECT_EQ(r.bx, keeps_bx ? 0xB6C7 : 0xB600);
        EXPECT_EQ(r.si, 0x5151);
        EXPECT_EQ(r.di, 0xD1D1);
    }
}

TEST_F(DiskFirmware, MissingDriveAndDiskCount) {
    struct Case {
        Firmware firmware;
        uint8_t missing_status;
        // DOSBox shows 2 here whatever is attached, so this byte cannot be used to count disks
        // under that profile.
        uint8_t bda_one, bda_none;  // 0040:0075 with one disk, with none
    };
    const Case cases[] = {{Firmware::strict, 0x07, 1, 0},
                          {Firmware::dosbox, 0x07, 2, 2},
                          {Firmware::seabios, 0x01, 1, 0},
                          {Firmware::bochs, 0x01, 1, 0},
                          {Firmware::xtbios, 0x01, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        boot_with(c.firmware, {{615, 4, 17}});
        EXPECT_EQ(pc::peek_byte(0x40, 0x75), c.bda_one);
        // Drive 81h is not there: AH and the carry, every other register as it was.
        RegisterBlock r = call13(0x08A5, 0xD8E9, 0xFA81);
        EXPECT_EQ(r.carry, 1);
        EXPECT_EQ(r.ax, static_cast<uint16_t>(c.missing_status << 8U | 0xA5));
        EXPECT_EQ(r.bx, 0xB6C7);
        EXPECT_EQ(r.cx, 0xD8E9);
        EXPECT_EQ(r.dx, 0xFA81);
        boot_with(c.firmware, {});
        EXPECT_EQ(pc::peek_byte(0x40, 0x75), c.bda_none);
        // With no disks at all even 80h is missing, and DX must come back untouched rather than
        // with a count of zero.
        r = call13(0x08A5, 0xD8E9, 0xFA80);
        EXPECT_EQ(r.carry, 1);
        EXPECT_EQ(r.dx, 0xFA80);
        // Two disks: DL counts them.
        boot_with(c.firmware, {{615, 4, 17}, {820, 6, 26}});
        // The request names 81h, so DH is the second disk's highest head (6 heads, 5), while DL
        // counts both disks.
        EXPECT_EQ(call13(0x0800, 0, 0x0081).dx, 0x0502);
    }
}

TEST_F(DiskFirmware, SeekReplies) {
    // A 615-cylinder disk: highest+1 is the landing cylinder, 1023 lies
    // beyond what the drive reaches.
    struct Case {
        uint16_t cylinder;
        Firmware firmware;
        uint16_t ax;
        uint16_t carry;
        uint16_t heads_at;  // where the heads are afterwards
    };
    // Only the strict profile moves the heads, and only to 615; at 1023 it fails with status 40h.
    // The SeaBIOS, Bochs and XT-IDE profiles report success for both cylinders yet leave the heads
    // at 0. DOSBox refuses even cylinder 0.
    const std::vector<Case> cases{
        {615, Firmware::strict, 0x0000, 0, 615}, {1023, Firmware::strict, 0x4000, 1, 0},
        {615, Firmware::dosbox, 0xFF00, 1, 0},   {0, Firmware::dosbox, 0xFF00, 1, 0},
        {615, Firmware::seabios, 0x0000, 0, 0},  {1023, Firmware::seabios, 0x0000, 0, 0},
        {615, Firmware::bochs, 0x0000, 0, 0},    {1023, Firmware::bochs, 0x0000, 0, 0},
        {615, Firmware::xtbios, 0x0000, 0, 0},   {1023, Firmware::xtbios, 0x0000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firmware << " to " << c.cylinder);
        boot_with(c.firmware, {{615, 4, 17}});
        // Packs the cylinder as INT 13h takes it, with the sector bits left at 0. For 615 = 267h,
        // the high bits 200h shift down to 80h and the low byte 67h goes to CH, giving 6780h.
        const auto cx = static_cast<uint16_t>(((c.cylinder & 0x300U) >> 2U) | ((c.cylinder & 0xFFU) << 8U));
        const RegisterBlock r = call13(0x0C00, cx, 0x0380);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.carry, c.carry);
        EXPECT_EQ(r.bx, 0xB6C7);
        EXPECT_EQ(r.cx, cx);
        EXPECT_EQ(r.dx, 0x0380);
        // The reply alone cannot show whether a seek took place, so the drive's own head position
        // is checked too.
        EXPECT_EQ(m().disks[0].head_cylinder, c.heads_at);
    }
}

TEST_F(DiskFirmware, DiskTypeOfTheRealFirmwares) {
    struct Case {
        emu::Disk disk;
        Firmware firmware;
        // On success CX:DX is one 32-bit sector count, high word in CX: 614 x 4 x 17 = 41752 =
        // A318h fits in DX alone, while 1023 x 64 x 63 = 4124736 = 3EF040h needs both.
        uint16_t ax, cx, dx;
        uint16_t carry;
    };
    const std::vector<Case> cases{
        {{615, 4, 17}, Firmware::seabios, 0x03A5, 0x0000, 0xA318, 0},  // 614 x 4 x 17
        {{4096, 16, 63}, Firmware::bochs, 0x03A5, 0x003E, 0xF040, 0},  // 1023 x 64 x 63
        {{615, 4, 17}, Firmware::dosbox, 0xFFA5, 0xD8E9, 0xFA80, 1},   // not implemented
        {{615, 4, 17}, Firmware::strict, 0x01A5, 0xD8E9, 0xFA80, 1},   // refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        boot_with(c.firmware, {c.disk});
        const RegisterBlock r = call13(0x15A5, 0xD8E9, 0xFA80);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.cx, c.cx);
        EXPECT_EQ(r.dx, c.dx);
        EXPECT_EQ(r.carry, c.carry);
        // The carry doubles as the expected number of records: 0 when the call is answered, 1 when
        // it is not.
        EXPECT_EQ(m().unimplemented.size(), c.carry);  // the two that have no answer
        // Without this, the fixture would fail the test at the next boot() or at teardown for
        // calls made here on purpose.
        m().unimplemented.clear();
    }
}

TEST_F(DiskFirmware, DiskErrorOverridesEveryProfile) {
    for (const Firmware f : all) {
        SCOPED_TRACE(f);
        boot_with(f, {{615, 4, 17}}, 0x40);
        RegisterBlock r = call13(0x0800, 0, 0x0080);
        EXPECT_EQ(r.carry, 1);
        EXPECT_EQ(r.ah(), 0x40);
        EXPECT_EQ(r.dl(), 1);  // the reply's registers stay good
        // CX 6780h is cylinder 615, a seek that without the forced error succeeds under strict and
        // gets status FFh under DOSBox. Here every profile must give 40h instead.
        r = call13(0x0C00, 0x6780, 0x0380);
        EXPECT_EQ(r.carry, 1);
        EXPECT_EQ(r.ah(), 0x40);
    }
}
