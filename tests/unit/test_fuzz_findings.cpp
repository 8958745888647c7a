// Faults the fuzz targets found, each kept as the observable case it broke.
#include "fixture.h"
#include "platform/host/options.h"
#include "platform/screen.h"

#include <string>
#include <vector>

namespace {

class FuzzFindingsTest : public MachineTest {};

// A mode the adapter does not have: the services must write where the
// display shows text, whatever mode was asked for, and the cursor is at the
// top left as the services have it, also where the BIOS refused the mode and
// left the cursor alone.
TEST_F(FuzzFindingsTest, TextAfterAModeSetGoesWhereTheDisplayShowsIt) {
    struct Case {
        emu::Display display;
        int16_t mode;
    };
    for (const Case& c : std::vector<Case>{{emu::Display::mda, 3},
                                           {emu::Display::hercules, 0x83},
                                           {emu::Display::cga, 7},
                                           {emu::Display::vga, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.display) * 1000 + c.mode);
        emu::Config config;
        config.display = c.display;
        boot(config);
        scr_set_text_position(5, 10);
        scr_set_video_mode(c.mode);
        EXPECT_EQ(m().cursor_row(), 1);
        EXPECT_EQ(m().cursor_column(), 1);
        scr_out_text("Z");
        EXPECT_EQ(scr_video_segment(), m().text_segment());
        EXPECT_EQ(m().char_at(1, 1), 'Z');
    }
}

// What the user typed is echoed in the error with its control bytes shown as
// \xNN: the message stays one line and sends the terminal no escape codes.
TEST(FuzzFindings, OptionErrorsShowControlBytes) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{{"----\n"}, "----\\x0A: unknown option"},
                                           {{"--display", "vga\x1b[2J"}, "--display vga\\x1B[2J:"},
                                           {{"--keys", "{A\n}"}, "{A\\x0A}"}}) {
        SCOPED_TRACE(c.shown);
        std::string error;
        EXPECT_FALSE(host::parse_options(c.args, error));
        EXPECT_NE(error.find(c.shown), std::string::npos) << error;
        for (const char ch : error) EXPECT_GE(static_cast<unsigned char>(ch), 0x20);
    }
}

}  // namespace
