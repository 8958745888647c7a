/*
 * Runs the entry functions of both parking programs with various command tails and checks the text
 * written, the status returned and, for a usage request or a refused argument, that neither disks
 * nor screen were reached. run boots a machine, places the tail and calls the entry, in that
 * order; expect_untouched then reads the calls recorded during that same run.
 */
#include "fixture.h"
#include "park/engine.h"
#include "park/park_console.h"
#include "park/park_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Program {
    const char* name;
    int (*entry)();
};
const Program programs[] = {{"PARKCON", park_console_main}, {"PARKSCR", park_screen_main}};

class ParkCommandLine : public MachineTest {
  protected:
    int run(const Program& p, const std::string& tail, int length = -1) {
        boot();
        put_command_tail(tail, length);
        return p.entry();
    }
    // Neither the disks nor the screen were touched: no INT 10h or 13h call,
    // every cell as at start.
    void expect_untouched(const std::vector<uint8_t>& screen_before) {
        for (const emu::CallRecord& c : m().calls) {
            EXPECT_NE(c.number, 0x13) << "a fixed-disk call";
            EXPECT_NE(c.number, 0x10) << "a video call";
        }
        EXPECT_EQ(m().screen_dump(), screen_before);
    }
};

}  // namespace

TEST_F(ParkCommandLine, SlashQuestionMarkShowsTheUsageAndSeeksNothing) {
    for (const Program& p : programs) {
        for (const char* tail : {" /?", "/?", "\t/?  ", " /? /X"}) {
            SCOPED_TRACE(std::string(p.name) + " tail '" + tail + "'");
            // Taken from a separate machine at its start, because run boots its own and leaves no
            // moment to copy the screen before the program begins.
            const std::vector<uint8_t> screen = emu::Machine().screen_dump();
            EXPECT_EQ(run(p, tail), 0);
            const std::string& out = m().standard_output;
            EXPECT_EQ(out.rfind("Parks the heads of the fixed disks", 0), 0U) << out;
            EXPECT_NE(out.find(std::string("\r\n") + p.name + " [/?]\r\n"), std::string::npos) << out;
            EXPECT_NE(out.find("Errorlevel 0"), std::string::npos) << out;
            // DOS lines: CR LF ends, at most 79 columns.
            size_t start = 0;
            // For "ab\r\n" lf is 3 and start is 0, so lf - 1 - start gives 2 columns, the CR left
            // out. start reaches the text's size only when the last byte is an LF.
            for (size_t lf = out.find('\n'); lf != std::string::npos; lf = out.find('\n', start)) {
                EXPECT_TRUE(lf > 0 && out[lf - 1] == '\r') << "bare LF at " << lf;
                EXPECT_LE(lf - 1 - start, 79U) << out.substr(start, lf - start);
                start = lf + 1;
            }
            EXPECT_EQ(start, out.size()) << "the text ends with a line end";
            expect_untouched(screen);
        }
    }
}

TEST_F(ParkCommandLine, AnyOtherArgumentIsRefusedByNameAndSeeksNothing) {
    struct Case {
        std::string tail;
        int length;
        std::string named;
    };
    // With the blank before it, this fills the 127 bytes that follow the length byte of the tail,
    // so the Bs lie past the prefix and must not show up in the message.
    const std::string long_word(126, 'A');
    const std::vector<Case> cases{
        {" /X", -1, "/X"},
        {" /x /?", -1, "/x"},
        {" /??", -1, "/??"},
        {" C:", -1, "C:"},
        {"\t-h", -1, "-h"},
        {" /", -1, "/"},
        // A tail that runs on past the prefix without its CR is read no
        // further than the prefix's last byte.
        {" " + long_word + "BBBBBBBBBB", 200, long_word},
    };
    for (const Program& p : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " tail '" + c.tail + "'");
            const std::vector<uint8_t> screen = emu::Machine().screen_dump();
            EXPECT_EQ(run(p, c.tail, c.length), 1);
            EXPECT_EQ(m().standard_output, "Invalid argument - " + c.named + "\r\n");
            expect_untouched(screen);
        }
    }
}

TEST_F(ParkCommandLine, BlanksOnlyParkAsWithoutArguments) {
    run(programs[0], "");
    // A copy, because the runs in the loop boot again and m() then holds their output.
    const std::string bare = m().standard_output;
    for (const char* tail : {" ", " \t  "}) {
        SCOPED_TRACE(std::string("tail '") + tail + "'");
        EXPECT_EQ(run(programs[0], tail), 0);
        EXPECT_EQ(m().standard_output, bare);
        EXPECT_NE(bare.find("Parked at track"), std::string::npos);
    }
}
