/*
 * Runs the keyboard and Ctrl-Break routines against an emulated PC and checks both what they
 * return and which INT 21h calls they made to get it. Keys are queued with type() before the call,
 * and keys_read then shows how many were taken. Tables call boot() for each row, so call counts
 * and flags start afresh.
 */
#include "fixture.h"
#include "services/keyboard.h"

#include <string>

namespace {

using Keyboard = MachineTest;

// Two calls from both starting values tell setting from toggling: from false, a toggle run twice
// would end at false, yet off then on must end at true.
TEST_F(Keyboard, BreakOnAndOffSetTheDosFlagOutright) {
    struct Case {
        bool before;
        void (*first)();
        void (*second)();
        bool after;
    };
    const Case cases[] = {
        {false, break_off, break_on, true},
        {true, break_off, break_on, true},
        {true, break_on, break_off, false},
        {false, break_off, break_off, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " after " << c.after);
        boot();
        m().break_checking = c.before;
        c.first();
        c.second();
        EXPECT_EQ(m().break_checking, c.after);
        const auto calls = m().calls_to(0x21);
        ASSERT_EQ(calls.size(), 2U);
        for (const emu::CallRecord& call : calls) EXPECT_EQ(call.in.ax, 0x3301) << call;
        EXPECT_EQ(calls[1].in.dl(), c.after ? 1 : 0);
    }
}

TEST_F(Keyboard, PollKeyWithNothingWaitingReturnsAtOnceAndConsumesNothing) {
    EXPECT_EQ(poll_key(), -1);
    EXPECT_EQ(m().keys_read, 0);
    const auto calls = m().calls_to(0x21);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].in.ah(), 0x06);
    EXPECT_EQ(calls[0].in.dl(), 0xFF);
}

TEST_F(Keyboard, ExtendedKeyComesAsZeroThenItsCode) {
    struct Case {
        const char* name;
        int16_t (*first)();
        int16_t (*second)();
    };
    const Case cases[] = {
        {"poll, poll", poll_key, poll_key},
        {"poll, read", poll_key, read_key},
        {"read, read", read_key, read_key},
        {"read, poll", read_key, poll_key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        // The length 2 is needed: built from the bare literal, the string would end at its leading
        // zero and be empty.
        m().type(std::string("\0H", 2) + "x");  // Up, then x
        EXPECT_EQ(c.first(), 0);
        EXPECT_EQ(c.second(), 72);
        EXPECT_EQ(m().keys_read, 2);
        ASSERT_EQ(m().keys.size(), 1U);  // the x is left for the next reader
        EXPECT_EQ(m().calls_to(0x21).size(), 2U);
    }
}

TEST_F(Keyboard, EveryByteComesBackAsZeroTo255) {
    const unsigned char bytes[] = {0x00, 0x0D, 0x1B, 0x7F, 0x80, 0xFE, 0xFF};
    for (const unsigned char b : bytes) {
        SCOPED_TRACE(static_cast<int>(b));
        boot();
        m().type(std::string(2, static_cast<char>(b)));
        // FFh has to arrive as 255; sign-extended it would be -1, which poll_key returns for no
        // key.
        EXPECT_EQ(read_key(), b);
        EXPECT_EQ(poll_key(), b);
        const auto calls = m().calls_to(0x21);
        ASSERT_EQ(calls.size(), 2U);
        EXPECT_EQ(calls[0].in.ah(), 0x07);
        EXPECT_EQ(calls[1].in.ah(), 0x06);
    }
}

}  // namespace
