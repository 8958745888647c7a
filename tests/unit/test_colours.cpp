/*
 * Checks what colour requests become on colour and monochrome displays, first as the colours in
 * force and finally as attribute bytes in screen cells. Each case starts through use(), which
 * boots a new machine, runs the detection and sets a known pair; the test then makes its request
 * and reads the outcome back. The mapping tests thus depend on the detection that the first test
 * checks.
 */
#include "fixture.h"
#include "toolkit/colours.h"

#include <cstdint>

namespace {

class Colours : public MachineTest {
  protected:
    void use(emu::Display display) {
        // Booting sets the display globals back to zero, so detection has to come after it.
        boot(emu::Config{{}, {}, display, 1, 1});
        detect_display();
        // A known pair in force before each call under test.
        scr_set_text_colour(3);
        scr_set_back_colour(5);
    }
};

TEST_F(Colours, DetectDisplayFollowsTheAdapterTheFirmwareReports) {
    struct Case {
        emu::Display display;
        int16_t kind;
        int16_t mono;
    };
    const Case cases[] = {
        {emu::Display::vga, 2, 0}, {emu::Display::ega, 1, 0},      {emu::Display::cga, 0, 0},
        {emu::Display::mda, 0, 1}, {emu::Display::hercules, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.display));
        // Stale values of an earlier run are overwritten.
        display_kind = 7;
        mono_display = 7;
        use(c.display);
        EXPECT_EQ(display_kind, c.kind);
        EXPECT_EQ(mono_display, c.mono);
    }
}

TEST_F(Colours, SetColoursMapsForMonochromeAndRejectsOutOfRange) {
    struct Case {
        bool mono;
        int16_t text;
        // Wide enough to ask for 65536, which cut to 16 bits would be 0, a valid background.
        int32_t back;
        bool accepted;
        int16_t shown_text;  // when accepted
    };
    // The display decides how text is judged: 40 is refused on a colour display, where 31 is the
    // highest accepted, but shows as 15 on monochrome, like the other values from 8 up. A negative
    // text colour is refused on both.
    const Case cases[] = {
        {false, 7, 8, false, 0},     {true, 7, 8, false, 0},     {false, 7, -1, false, 0},
        {false, 7, 65536, false, 0}, {true, 1, 65536, false, 0}, {false, -1, 0, false, 0},
        {true, -1, 0, false, 0},     {false, 31, 0, true, 31},   {true, 31, 0, true, 15},
        {false, 40, 0, false, 0},    {true, 40, 0, true, 15},    {false, 32, 7, false, 0},
        {true, 0, 7, true, 0},       {true, 1, 2, true, 7},      {false, 1, 2, true, 1},
        {true, 7, 0, true, 7},       {true, 8, 0, true, 15},     {true, 16, 0, true, 15},
        {false, 16, 0, true, 16},    {true, 32767, 0, true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mono " << c.mono << " text " << c.text << " back " << c.back);
        use(c.mono ? emu::Display::mda : emu::Display::vga);
        const int16_t result = set_colours(c.text, c.back);
        if (c.accepted) {
            EXPECT_NE(result, -1);
            EXPECT_EQ(scr_get_text_colour(), c.shown_text);
            EXPECT_EQ(scr_get_back_colour(), c.back);
        } else {
            EXPECT_EQ(result, -1);
            // A refusal leaves both colours alone: text 7 with background 8 must not set the 7
            // before failing.
            EXPECT_EQ(scr_get_text_colour(), 3);
            EXPECT_EQ(scr_get_back_colour(), 5);
        }
    }
}

TEST_F(Colours, SetTextColourMapsOnlyOnMonochromeAndPassesEveryValueOn) {
    struct Case {
        int16_t asked;
        int16_t colour;  // on a colour display every value passes unchanged
        int16_t mono;
    };
    // Nothing is refused here, and on monochrome 16 and above give 30 (16 + 14), where set_colours
    // gives 15.
    const Case cases[] = {
        {-5, -5, -5}, {0, 0, 0},    {1, 1, 7},    {2, 2, 2},    {7, 7, 7},        {8, 8, 15},
        {15, 15, 15}, {16, 16, 30}, {31, 31, 30}, {32, 32, 30}, {1000, 1000, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        use(emu::Display::cga);
        set_text_colour(c.asked);
        EXPECT_EQ(scr_get_text_colour(), c.colour);
        // The new machine puts text colour 3 back, so the result of the colour half cannot pass
        // for this one.
        use(emu::Display::hercules);
        set_text_colour(c.asked);
        EXPECT_EQ(scr_get_text_colour(), c.mono);
        EXPECT_EQ(scr_get_back_colour(), 5);  // never touched
    }
}

TEST_F(Colours, MappedColourReachesTheCells) {
    use(emu::Display::mda);
    set_colours(12, 1);
    scr_set_text_position(3, 4);
    scr_out_text("A");
    // On monochrome 20 becomes 30: the 16 in it turns into attribute bit 7 and 14 stays as the
    // foreground. With background 1 still in force that makes 80h + 10h + 0Eh = 9Eh.
    set_text_colour(20);
    scr_out_text("B");
    EXPECT_EQ(m().text_at(3, 4, 2), "AB");
    EXPECT_EQ(m().attr_at(3, 4), 0x1F);  // 15 on 1
    EXPECT_EQ(m().attr_at(3, 5), 0x9E);  // blinking 14 on 1
}

}  // namespace
