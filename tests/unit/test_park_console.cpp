/*
 * Boots machines with different disks, firmware and error codes, runs the console parking program
 * on them and compares its standard output byte for byte, along with its status. A last test looks
 * at the order of the recorded interrupt calls instead, to show that the query's text is written
 * before the heads move. A Case carries both the set-up, which run applies, and the expected
 * results, which the caller compares.
 */
#include "fixture.h"
#include "park/engine.h"
#include "park/park_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::vector<emu::Disk> disks;
    // When set, the seeks fail with this code, yet the drive's parameters still come back usable,
    // so the last track is reported ahead of "Not parked".
    std::optional<uint8_t> disk_error;
    std::string output;
    int status = 0;
    emu::Firmware firmware = emu::Firmware::strict;
    // A count above the number of disks gives a drive that is reported but silent, as with one
    // disk and a count of 2.
    uint8_t bios_disk_count = 0;  // written to 0040:0075 after boot when not 0
};

}  // namespace

class ParkConsoleTest : public MachineTest {
  protected:
    int run(const Case& c) {
        emu::Config config;
        config.disks = c.disks;
        config.disk_error = c.disk_error;
        config.firmware = c.firmware;
        boot(config);
        // Segment 0040h times 16 plus 75h is 0x475. The write has to fall between boot and the
        // program's start to be seen by its query.
        if (c.bios_disk_count != 0) m().write8(0x475, c.bios_disk_count);
        return park_console_main();
    }
};

TEST_F(ParkConsoleTest, ReportBytesAndStatus) {
    // A drive of 615 cylinders has 614 as its last track and is parked one beyond, at 615. With
    // 1024 cylinders the last is 1023, the top of the 10-bit field, so the heads go to 1023
    // itself. The seabios profile reports one cylinder fewer, hence 613 and 614. A refused seek
    // makes the status 1, while no drive, or a silent second one by itself, leaves it 0. Of three
    // drives the first two are reported.
    const std::vector<Case> cases{
        {"one drive",
         {{615, 4, 17}},
         {},
         "\r\nLast track on drive No 1 is .. 614 - Parked at track 615\r\n"
         "\r\nOnly one hard drive installed .. \r\n"},
        {"two drives",
         {{615, 4, 17}, {820, 6, 26}},
         {},
         "\r\nLast track on drive No 1 is .. 614 - Parked at track 615\r\n"
         "\r\nLast track on drive No 2 is .. 819 - Parked at track 820\r\n"},
        {"firmware error",
         {{306, 4, 17}},
         0x20,
         "\r\nLast track on drive No 1 is .. 305 - Not parked .. status 20h\r\n"
         "\r\nOnly one hard drive installed .. \r\n",
         1},
        {"seek refused beyond the drive",
         {{615, 4, 17}, {820, 6, 26}},
         0x40,
         "\r\nLast track on drive No 1 is .. 614 - Not parked .. status 40h\r\n"
         "\r\nLast track on drive No 2 is .. 819 - Not parked .. status 40h\r\n",
         1},
        {"dosbox",
         {{615, 4, 17}, {820, 6, 26}},
         {},
         "\r\nLast track on drive No 1 is .. 614 - Not parked .. status FFh\r\n"
         "\r\nLast track on drive No 2 is .. 819 - Not parked .. status FFh\r\n",
         1,
         emu::Firmware::dosbox},
        {"dosbox, no drive", {}, {}, "\r\nNo hard drive installed .. \r\n", 0, emu::Firmware::dosbox},
        {"seabios",
         {{615, 4, 17}},
         {},
         "\r\nLast track on drive No 1 is .. 613 - Parked at track 614\r\n"
         "\r\nOnly one hard drive installed .. \r\n",
         0,
         emu::Firmware::seabios},
        {"bochs, translated",
         {{4096, 16, 63}, {306, 4, 17}},
         {},
         "\r\nLast track on drive No 1 is .. 1023 - Parked at track 1023\r\n"
         "\r\nLast track on drive No 2 is .. 305 - Parked at track 306\r\n",
         0,
         emu::Firmware::bochs},
        {"second drive silent",
         {{615, 4, 17}},
         {},
         "\r\nLast track on drive No 1 is .. 613 - Parked at track 614\r\n"
         "\r\nDrive No 2 does not answer .. \r\n",
         0,
         emu::Firmware::seabios,
         2},
        {"second drive silent, first refused",
         {{615, 4, 17}},
         0x40,
         "\r\nLast track on drive No 1 is .. 614 - Not parked .. status 40h\r\n"
         "\r\nDrive No 2 does not answer .. \r\n",
         1,
         emu::Firmware::strict,
         2},
        {"three drives",
         {{615, 4, 17}, {820, 6, 26}, {306, 4, 17}},
         {},
         "\r\nLast track on drive No 1 is .. 614 - Parked at track 615\r\n"
         "\r\nLast track on drive No 2 is .. 819 - Parked at track 820\r\n"},
        {"no drive", {}, {}, "\r\nNo hard drive installed .. \r\n"},
        {"1024 cylinders",
         {{1024, 16, 63}},
         {},
         "\r\nLast track on drive No 1 is .. 1023 - Parked at track 1023\r\n"
         "\r\nOnly one hard drive installed .. \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c), c.status);
        EXPECT_EQ(m().standard_output, c.output);
        const std::string& out = m().standard_output;
        // Every line end is CR LF; no bare LF.
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i] == '\n') {
                EXPECT_TRUE(i > 0 && out[i - 1] == '\r') << "bare LF at " << i;
            }
        }
    }
}

TEST_F(ParkConsoleTest, QueryTextGoesOutBeforeTheSeek) {
    // The expected output is left empty because run does not compare it; what matters here is the
    // call log left in m().
    run({"one drive", {{615, 4, 17}}, {}, ""});
    // Order of the calls: query (13h), query text (21h/40h), seek (13h), park text.
    std::vector<std::pair<uint8_t, uint8_t>> order;
    for (const emu::CallRecord& c : m().calls) order.emplace_back(c.number, c.in.ah());
    const auto seek = std::find(order.begin(), order.end(), std::make_pair<uint8_t, uint8_t>(0x13, 0x0C));
    ASSERT_NE(seek, order.end());
    const auto first_write =
        std::find(order.begin(), order.end(), std::make_pair<uint8_t, uint8_t>(0x21, 0x40));
    // With no write at all first_write would be end(), which does not come before seek, so this
    // check fails then too.
    EXPECT_LT(first_write, seek);
    // The search starts at the seek, so the query's text cannot satisfy it; a write made
    // afterwards must exist.
    EXPECT_NE(std::find(seek, order.end(), std::make_pair<uint8_t, uint8_t>(0x21, 0x40)), order.end());
}
