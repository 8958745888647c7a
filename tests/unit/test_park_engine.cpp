#include "fixture.h"
#include "park/engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(Cylinder, DecodeAndEncodeExamples) {
    struct Case {
        uint16_t cx;
        uint16_t cylinder;
    };
    // Decoding drops the sector bits, so these are one-way.
    for (const Case& c : std::vector<Case>{{0x0000, 0}, {0x2B41, 299}, {0x66D1, 870}, {0xFFFF, 1023}}) {
        SCOPED_TRACE(c.cx);
        EXPECT_EQ(decode_cylinder(c.cx), c.cylinder);
    }
    for (const Case& c : std::vector<Case>{{0x0000, 0}, {0x2C40, 300}, {0x6780, 615}, {0xFFC0, 1023}}) {
        SCOPED_TRACE(c.cylinder);
        EXPECT_EQ(encode_cylinder(c.cylinder), c.cx);
    }
}

TEST(Cylinder, RoundTripOverTheTenBitField) {
    for (uint16_t c = 0; c <= 1023; ++c) {
        ASSERT_EQ(decode_cylinder(encode_cylinder(c)), c);
        ASSERT_EQ(encode_cylinder(c) & 0x3F, 0) << "sector bits must be zero for " << c;
    }
    EXPECT_EQ(encode_cylinder(1024), 0x0000) << "bits above 9 are not carried over";
}

class ParkEngineTest : public MachineTest {
  protected:
    // Runs the whole sequence and lists its events.
    std::vector<ParkEvent> run() {
        std::vector<ParkEvent> events;
        park_sequence(park_state, [&events](ParkEvent e) { events.push_back(e); });
        return events;
    }
    static emu::Config disks(std::vector<emu::Disk> d) {
        emu::Config c;
        c.disks = std::move(d);
        return c;
    }
};

TEST_F(ParkEngineTest, InitialStateAsLoaded) {
    const ParkState s{};
    EXPECT_EQ(s.drive, 0x80);
    EXPECT_EQ(s.drive_count, 0);
    EXPECT_EQ(s.cylinder, 0);
    EXPECT_EQ(s.report_row, 3);
    EXPECT_EQ(s.report_column, 1);
    EXPECT_EQ(cx_cylinder_mask, 0x00C0);
    EXPECT_EQ(cylinder_high_mask, 0x0300);
}

TEST_F(ParkEngineTest, RegistersHandedToTheFirmware) {
    boot(disks({{615, 4, 17}, {820, 6, 26}}));
    run();
    const std::vector<emu::CallRecord> calls = m().calls_to(0x13);
    ASSERT_EQ(calls.size(), 4U);

    // The first query: AH=08h, DL=80h, zero in every other byte.
    EXPECT_EQ(calls[0].in.ax, 0x0800);
    EXPECT_EQ(calls[0].in.bx, 0);
    EXPECT_EQ(calls[0].in.cx, 0);
    EXPECT_EQ(calls[0].in.dx, 0x0080);
    EXPECT_EQ(calls[0].in.si, 0);
    EXPECT_EQ(calls[0].in.di, 0);

    // Each seek: AH=0Ch, DL=drive, CX=park cylinder, and the DH, AL, BX, SI,
    // DI of the parameters reply before it.
    for (size_t i : {1U, 3U}) {
        SCOPED_TRACE(testing::Message() << "reply " << calls[i - 1] << ", seek " << calls[i]);
        const RegisterBlock& reply = calls[i - 1].out;
        const RegisterBlock& seek = calls[i].in;
        EXPECT_EQ(seek.ah(), 0x0C);
        EXPECT_EQ(seek.dl(), i == 1 ? 0x80 : 0x81);
        EXPECT_EQ(seek.cx, encode_cylinder(static_cast<uint16_t>(decode_cylinder(reply.cx) + 1)));
        EXPECT_EQ(seek.dh(), reply.dh());
        EXPECT_EQ(seek.al(), reply.al());
        EXPECT_EQ(seek.bx, reply.bx);
        EXPECT_EQ(seek.si, reply.si);
        EXPECT_EQ(seek.di, reply.di);
    }
    // The second query carries the first seek's reply in every byte but AH, DL.
    EXPECT_EQ(calls[2].in.ax, static_cast<uint16_t>(0x0800 | calls[1].out.al()));
    EXPECT_EQ(calls[2].in.cx, calls[1].out.cx);
    EXPECT_EQ(calls[2].in.dh(), calls[1].out.dh());
    EXPECT_EQ(calls[2].in.dl(), 0x81);

    // The heads are one beyond the highest cylinder, at the highest head.
    EXPECT_EQ(m().disks[0].head_cylinder, 615);
    EXPECT_EQ(m().disks[0].head, 3);
    EXPECT_EQ(m().disks[1].head_cylinder, 820);
    EXPECT_EQ(m().disks[1].head, 5);
}

TEST_F(ParkEngineTest, EventsByDriveCountAndReply) {
    using E = ParkEvent;
    struct Case {
        const char* what;
        std::vector<emu::Disk> disks;
        std::vector<ParkEvent> events;
        size_t disk_calls;
        emu::Firmware firmware = emu::Firmware::strict;
        std::optional<uint8_t> disk_error = {};
        uint8_t bios_disk_count = 0;  // written to 0040:0075 after boot when not 0
    };
    const std::vector<Case> cases{
        {"one drive", {{615, 4, 17}}, {E::queried, E::parked, E::one_drive}, 2},
        {"two drives",
         {{615, 4, 17}, {820, 6, 26}},
         {E::queried, E::parked, E::next_drive, E::queried, E::parked},
         4},
        // Three drives: the first two are parked and no one-drive notice.
        {"three drives",
         {{615, 4, 17}, {820, 6, 26}, {306, 4, 17}},
         {E::queried, E::parked, E::next_drive, E::queried, E::parked},
         4},
        // No drive answers: nothing is reported or sought.
        {"no drive", {}, {E::no_drive}, 1},
        {"no drive, real firmware", {}, {E::no_drive}, 1, emu::Firmware::seabios},
        // A seek the firmware refuses is not a park; the sequence goes on.
        {"seeks refused",
         {{615, 4, 17}, {820, 6, 26}},
         {E::queried, E::not_parked, E::next_drive, E::queried, E::not_parked},
         4,
         emu::Firmware::dosbox},
        // Every call fails with AH=80h (time-out) but returns good registers:
        // the parameters are taken as they stand, the seeks are not parks.
        {"carry with good registers",
         {{615, 4, 17}, {820, 6, 26}},
         {E::queried, E::not_parked, E::next_drive, E::queried, E::not_parked},
         4,
         emu::Firmware::strict,
         0x80},
        // Two drives reported, the second silent: not sought.
        {"second drive silent",
         {{615, 4, 17}},
         {E::queried, E::parked, E::next_drive, E::no_answer},
         3,
         emu::Firmware::bochs,
         {},
         2},
        {"second drive silent, strict",
         {{615, 4, 17}},
         {E::queried, E::parked, E::next_drive, E::no_answer},
         3,
         emu::Firmware::strict,
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::Config config = disks(c.disks);
        config.firmware = c.firmware;
        config.disk_error = c.disk_error;
        boot(config);
        if (c.bios_disk_count != 0) m().write8(0x475, c.bios_disk_count);
        EXPECT_EQ(run(), c.events);
        EXPECT_EQ(m().calls_to(0x13).size(), c.disk_calls);
        if (c.disk_calls == 3) {
            EXPECT_EQ(m().calls_to(0x13)[2].in.dl(), 0x81);
        }
    }
}

TEST_F(ParkEngineTest, EachReportSeesItsStepOnTheStateGiven) {
    boot(disks({{615, 4, 17}, {820, 6, 26}}));
    ParkState a{};
    struct Seen {
        ParkEvent event;
        uint16_t drive;
        uint16_t cylinder;
    };
    std::vector<Seen> seen;
    park_sequence(a, [&](ParkEvent e) { seen.push_back({e, a.drive, a.cylinder}); });
    using E = ParkEvent;
    const std::vector<Seen> expected{{E::queried, 0x80, 614},
                                     {E::parked, 0x80, 615},
                                     {E::next_drive, 0x81, 615},
                                     {E::queried, 0x81, 819},
                                     {E::parked, 0x81, 820}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].event, expected[i].event);
        EXPECT_EQ(seen[i].drive, expected[i].drive);
        EXPECT_EQ(seen[i].cylinder, expected[i].cylinder);
    }
    // The program's own state is left alone; the firmware saw the two
    // drives queried and sought in turn.
    EXPECT_EQ(park_state.drive, 0x80);
    EXPECT_EQ(park_state.cylinder, 0);
    std::vector<uint16_t> calls;
    for (const emu::CallRecord& c : m().calls_to(0x13))
        calls.push_back(static_cast<uint16_t>((c.in.ax & 0xFF00U) | c.in.dl()));
    EXPECT_EQ(calls, (std::vector<uint16_t>{0x0880, 0x0C80, 0x0881, 0x0C81}));
}

TEST_F(ParkEngineTest, LastEncodableCylinderIsNotWrappedToZero) {
    // Highest cylinder 1023: one beyond does not fit the 10-bit field, and
    // cylinder 0 holds the partition table. The heads go to 1023.
    boot(disks({{1024, 16, 63}}));
    run();
    const std::vector<emu::CallRecord> calls = m().calls_to(0x13);
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(decode_cylinder(calls[0].out.cx), 1023);
    EXPECT_EQ(calls[1].in.cx, 0xFFC0);
    EXPECT_EQ(park_state.cylinder, 1023);
    EXPECT_EQ(m().disks[0].head_cylinder, 1023);
}
