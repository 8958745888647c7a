// Toolkit start-up and shutdown, the calibration of delay_unit and the
// critical-error handler with the fail return, on the emulated PC.
#include "services/toolkit.h"

#include "dialog_fixture.h"
#include "platform/helpers.h"
#include "services/keyboard.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

constexpr double ticks_per_second = 1193180.0 / 65536.0;
constexpr uint32_t ticks_per_day = 0x1800B0;

// A BIOS timer that moves on by one tick every reads_per_tick reads of the
// tick count, starting at first_tick and going back to 0 at midnight. It
// gives up (throws) when the program reads it for longer than a day's worth
// of calibration.
void tick_every(emu::Machine& m, uint32_t first_tick, uint64_t reads_per_tick) {
    auto reads = std::make_shared<uint64_t>(0);
    m.clock = [reads, first_tick, reads_per_tick] {
        const uint64_t n = (*reads)++;
        if (n > 50'000'000) throw std::runtime_error("the tick count is read without end");
        const uint64_t tick = (first_tick + n / reads_per_tick) % ticks_per_day;
        return (static_cast<double>(tick) + 0.5) / ticks_per_second;
    };
}

// Each pass of the calibration reads the count once: the high word, the low
// word and the high word again, three reads of the timer (a word is read at
// once) while no tick comes between them, so a tick lasts reads_per_tick / 3
// passes.
constexpr uint64_t reads_per_count = 3;
uint64_t reads_for_passes_per_tick(double passes) {
    return static_cast<uint64_t>(passes * static_cast<double>(reads_per_count));
}

class ToolkitServices : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        tick_every(m(), 1000, 400);
    }
};

TEST_F(ToolkitServices, StartUpThenShutdownGivesEverythingBack) {
    for (const bool checking_before : {true, false}) {
        SCOPED_TRACE(checking_before);
        emu::Config config;
        config.cursor_row = 5;
        config.cursor_column = 10;
        boot(config);
        start_toolkit();
        tick_every(m(), 1000, 400);
        paint_pattern();
        RegisterBlock r{};
        r.ax = 0x0100;
        r.cx = 0x0E0F;  // an odd cursor shape
        pc::firmware_interrupt(0x10, r, r);
        m().break_checking = checking_before;
        const std::vector<uint8_t> before = m().screen_dump();

        toolkit_open();
        EXPECT_FALSE(m().break_checking);
        EXPECT_EQ(m().vector(0x24).segment, m().critical_entry().segment);
        EXPECT_EQ(m().vector(0x24).offset, m().critical_entry().offset);
        toolkit_close();

        EXPECT_EQ(m().screen_dump(), before);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), 5);
        EXPECT_EQ(m().cursor_column(), 10);
        EXPECT_EQ(m().cursor_shape(), 0x0E0F);
        EXPECT_TRUE(m().break_checking);
        EXPECT_EQ(m().video_mode(), 3);
    }
}

TEST_F(ToolkitServices, ShutdownWithoutStartUpWritesBackTheZeroSnapshot) {
    saved_cursor_shape = 0;  // as at load: nothing read yet
    paint_pattern();
    m().break_checking = false;
    toolkit_close();
    EXPECT_EQ(m().screen_dump(), std::vector<uint8_t>(4000, 0));
    EXPECT_EQ(m().cursor_shape(), 0);
    scr_place_cursor();
    EXPECT_EQ(m().cursor_row(), 1);
    EXPECT_EQ(m().cursor_column(), 1);
    EXPECT_TRUE(m().break_checking);
}

TEST_F(ToolkitServices, StartUpInstallsTheHandlerFirstAndKeepsItAfterShutdown) {
    toolkit_open();
    const auto calls = m().calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].number, 0x21);
    EXPECT_EQ(calls[0].in.ax, 0x2524);
    toolkit_close();
    EXPECT_EQ(m().vector(0x24).offset, m().critical_entry().offset);
}

TEST_F(ToolkitServices, CalibrationCountsThreeTicksAndWrapsItsCounter) {
    struct Case {
        const char* name;
        uint32_t first_tick;
        double passes_per_tick;
        uint16_t expected;
    } cases[] = {
        // 3 ticks of 364 passes: 1092 / 104
        {"slow processor", 5000, 364, 10},
        // 3 ticks of 23596 passes: 70788 passes wrap to 5252, / 104
        {"fast processor, counter wraps", 5000, 23596, 50},
        // the window ends with the high word's carry: ticks FFFFh to 10001h
        {"window over a word boundary", 0xFFFE, 364, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick_every(m(), c.first_tick, reads_for_passes_per_tick(c.passes_per_tick));
        calibrate_delay();
        EXPECT_EQ(delay_unit, c.expected);
    }
}

// The window is set by a read of its own after the edge: when the next tick
// comes between the read that found the edge and that read, the window
// starts one tick later.
TEST_F(ToolkitServices, CalibrationWindowStartsAtTheReadAfterTheEdge) {
    constexpr uint32_t first = 7000;
    constexpr uint64_t passes = 520;
    auto reads = std::make_shared<uint64_t>(0);
    m().clock = [reads] {
        const uint64_t n = (*reads)++;
        if (n > 10'000'000) throw std::runtime_error("the tick count is read without end");
        // start (one count read), the edge (one pass of the wait), then a
        // tick every 520 passes from the read after the edge on.
        constexpr uint64_t r = reads_per_count;
        const uint64_t tick = n < r ? first : n < 2 * r ? first + 1 : first + 2 + (n - 2 * r) / (r * passes);
        return (static_cast<double>(tick) + 0.5) / ticks_per_second;
    };
    calibrate_delay();
    // Window first + 2 to first + 4: 519 + 520 + 520 passes.
    EXPECT_EQ(delay_unit, (3 * passes - 1) / 104);
}

TEST_F(ToolkitServices, CalibrationEndsAtMidnight) {
    struct Case {
        const char* name;
        uint32_t first_tick;
        uint16_t expected;  // passes of the ticks before midnight, / 104
    } cases[] = {
        {"edge on the last tick of the day", 0x1800AE, 7},
        {"edge one tick before", 0x1800AD, 15},
        {"window ends on the last tick", 0x1800AC, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick_every(m(), c.first_tick, reads_for_passes_per_tick(800));
        calibrate_delay();
        EXPECT_EQ(delay_unit, c.expected);
    }
}

// A tick that comes between the reads of the two words, as the low word
// wraps, must not give a count 65,536 ticks out: a window over the wrap
// counts as many passes as one anywhere else, whatever read the tick falls
// on.
TEST_F(ToolkitServices, CalibrationOverTheLowWordsWrapCountsAsElsewhere) {
    for (const uint64_t reads_per_tick : {727U, 728U, 729U, 730U}) {
        tick_every(m(), 5000, reads_per_tick);
        calibrate_delay();
        const uint16_t elsewhere = delay_unit;
        for (const uint32_t first_tick : {0xFFFCU, 0xFFFDU, 0xFFFEU, 0xFFFFU, 0x1FFFFU}) {
            SCOPED_TRACE(testing::Message()
                         << "a tick every " << reads_per_tick << " reads from " << std::hex << first_tick);
            tick_every(m(), first_tick, reads_per_tick);
            calibrate_delay();
            EXPECT_EQ(delay_unit, elsewhere);
        }
    }
}

// The count read while the timer ticks after any one of the reads: either
// the count before the tick or the one after it, never a mix of the two.
TEST_F(ToolkitServices, TickCountReadsAsOneCount) {
    const uint32_t cases[][2] = {{0xFFFF, 0x10000}, {0x1FFFF, 0x20000}, {0x1234, 0x1235}, {0x1800AF, 0}};
    for (const auto& c : cases) {
        for (uint64_t tick_after = 0; tick_after < 6; ++tick_after) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << c[0] << " to " << c[1] << ", the tick after read " << tick_after);
            auto reads = std::make_shared<uint64_t>(0);
            const uint32_t before = c[0], after = c[1];
            m().clock = [reads, before, after, tick_after] {
                const uint32_t tick = (*reads)++ < tick_after ? before : after;
                return (static_cast<double>(tick) + 0.5) / ticks_per_second;
            };
            const uint32_t got = read_tick_count();
            EXPECT_TRUE(got == before || got == after) << std::hex << got;
        }
    }
}

TEST_F(ToolkitServices, StartUpCalibrates) {
    tick_every(m(), 100, reads_for_passes_per_tick(364));
    toolkit_open();
    EXPECT_EQ(delay_unit, 10);
}

// What the handler shows, by error code, while it waits for Esc.
TEST_F(ToolkitServices, HandlerMessageDependsOnTheErrorCodeAlone) {
    const std::string diskette = "Problem with diskette drive - please check";
    const std::string printer = "Problem with printer - please check";
    struct Case {
        const char* name;
        uint16_t device_word;
        uint16_t error_word;
        const std::string& message;
        int column;
    } cases[] = {
        {"not ready, drive A:", 0x1A00, 0x0002, diskette, 14},
        {"not ready, drive C:", 0x1A02, 0x0002, diskette, 14},
        {"not ready, character device", 0x8000, 0x0002, diskette, 14},
        {"not ready, high byte set", 0x1A00, 0xFF02, diskette, 14},
        {"write protected", 0x1B00, 0x0000, printer, 18},
        {"paper out", 0x8100, 0x0009, printer, 18},
        {"general failure", 0x1A00, 0x000C, printer, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        toolkit_open();
        WatchedKeys& keys = watch();
        keys.type("x\x1b");
        const int beeps = m().beeps;
        RegisterBlock call{};
        call.ax = 0x4700;
        call.dx = 0x0001;
        RegisterBlock out{};
        pc::raise_critical_error(call, c.device_word, c.error_word, pc::FarPointer{0x16, 0x70}, out);
        ASSERT_EQ(keys.seen.size(), 2U);
        EXPECT_EQ(text_in(keys.seen[0].screen, 12, c.column, static_cast<int>(c.message.size())), c.message);
        EXPECT_EQ(m().beeps, beeps + 1);
        EXPECT_EQ(critical_error_flag, 1);
    }
}

// A DOS disk call on drive A: meets a not-ready error while the handler is
// installed: the box, Esc, and the call comes back failed.
TEST_F(ToolkitServices, FailReturnResumesTheCallerByFunction) {
    struct Case {
        const char* name;
        uint8_t function;
        bool carry;
        uint16_t ax;  // AX as the program sees it afterwards
    } cases[] = {
        {"function 47h: carry and the code", 0x47, true, 0xFFFF},
        {"function 36h: AL = FFh", 0x36, false, 0x36FF},
        {"function 1Ch: AL = FFh", 0x1C, false, 0x1CFF},
        {"function 32h: registers unchanged", 0x32, false, 0x3200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m().critical_error_code = 2;
        paint_pattern();
        toolkit_open();
        const std::vector<uint8_t> before = m().screen_dump();
        WatchedKeys& keys = watch();
        keys.type("\x1b");
        const size_t first = m().calls.size();
        RegisterBlock r{};
        r.set_ah(c.function);
        r.bx = 0x1234;
        r.cx = 0x5678;
        r.dx = 0x0001;  // DL = 1: drive A:
        r.si = 0x9ABC;
        r.di = 0xDEF0;
        const uint16_t flags = pc::firmware_interrupt(0x21, r, r);
        EXPECT_EQ((flags & pc::carry_flag) != 0, c.carry);
        EXPECT_EQ(r.carry, c.carry ? 1 : 0);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_EQ(r.cx, 0x5678);
        EXPECT_EQ(r.dx, 0x0001);
        EXPECT_EQ(r.si, 0x9ABC);
        EXPECT_EQ(r.di, 0xDEF0);
        EXPECT_EQ(m().screen_dump(), before);
        EXPECT_EQ(critical_error_flag, 1);
        // Inside DOS the handler used only console output, console input
        // and, in the fail return, the version call.
        std::vector<uint8_t> dos_inside;
        for (size_t i = first + 1; i < m().calls.size(); ++i)
            if (m().calls[i].number == 0x21) dos_inside.push_back(m().calls[i].in.ah());
        EXPECT_EQ(dos_inside, (std::vector<uint8_t>{0x06, 0x07, 0x30}));
        EXPECT_EQ(m().calls_refused_in_critical_handler, 0);
    }
}

TEST_F(ToolkitServices, WithoutTheHandlerDosAsksItself) {
    m().critical_error_code = 2;
    m().type("f");
    RegisterBlock r{};
    r.ax = 0x3600;
    r.dx = 0x0001;
    pc::firmware_interrupt(0x21, r, r);
    EXPECT_EQ(r.ax, 0xFFFF);  // failed by the user: as for a drive DOS cannot use
    EXPECT_NE(m().standard_output.find("Not ready reading drive A\r\nAbort, Retry, Fail?"),
              std::string::npos);
    EXPECT_EQ(critical_error_flag, 0);
}

// A handler that returns "fail" to DOS (instead of the fail return): the
// drive calls answer as DOS does for a drive it cannot use, once the handler
// has seen the error.
int handler_runs = 0;
int16_t fail_to_dos(uint16_t, uint16_t, pc::FarPointer) {
    ++handler_runs;
    return 3;
}

TEST_F(ToolkitServices, HandlerFailingToDosGivesTheUnusableDriveAnswers) {
    struct Case {
        uint8_t function;
        bool carry;
        uint16_t ax;
    } cases[] = {{0x36, false, 0xFFFF}, {0x1C, false, 0x1CFF}, {0x32, false, 0x32FF}, {0x47, true, 0x000F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << std::hex << int{c.function});
        SetUp();
        m().critical_error_code = 2;
        handler_runs = 0;
        pc::set_critical_error_handler(fail_to_dos);
        RegisterBlock r{};
        r.set_ah(c.function);
        r.bx = 0x1234;
        r.dx = 0x0001;
        const uint16_t flags = pc::firmware_interrupt(0x21, r, r);
        EXPECT_EQ(handler_runs, 1);
        EXPECT_EQ((flags & pc::carry_flag) != 0, c.carry);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_EQ(r.dx, 0x0001);
    }
}

// Drives that are not there: DOS answers at once, without a critical error,
// whether or not the machine models a drive A: that is not ready.
TEST_F(ToolkitServices, CallsOnMissingDrivesFailWithoutCriticalError) {
    struct Case {
        uint8_t function;
        uint8_t drive;  // DL: 1 = A:
        bool drive_a_not_ready;
        bool carry;
        uint16_t ax;
    } cases[] = {
        {0x36, 1, false, false, 0xFFFF}, {0x36, 2, true, false, 0xFFFF},  {0x36, 17, true, false, 0xFFFF},
        {0x1C, 1, false, false, 0x1CFF}, {0x1C, 26, true, false, 0x1CFF}, {0x32, 1, false, false, 0x32FF},
        {0x32, 4, true, false, 0x32FF},  {0x47, 1, false, true, 0x000F},  {0x47, 17, true, true, 0x000F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << std::hex << int{c.function} << " drive "
                                        << int{c.drive} << (c.drive_a_not_ready ? " (A: not ready)" : ""));
        SetUp();
        if (c.drive_a_not_ready) m().critical_error_code = 2;
        toolkit_open();
        const std::vector<uint8_t> before = m().screen_dump();
        const int keys_before = m().keys_read;
        RegisterBlock r{};
        r.set_ah(c.function);
        r.bx = 0x1234;
        r.cx = 0x5678;
        r.dx = c.drive;
        r.si = 0x9ABC;
        r.di = 0xDEF0;
        const uint16_t flags = pc::firmware_interrupt(0x21, r, r);
        EXPECT_EQ((flags & pc::carry_flag) != 0, c.carry);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_EQ(r.cx, 0x5678);
        EXPECT_EQ(r.dx, c.drive);
        EXPECT_EQ(r.si, 0x9ABC);
        EXPECT_EQ(r.di, 0xDEF0);
        EXPECT_EQ(m().critical_errors, 0);
        EXPECT_EQ(critical_error_flag, 0);
        EXPECT_EQ(m().beeps, 0);
        EXPECT_EQ(m().keys_read, keys_before);
        EXPECT_EQ(m().screen_dump(), before);
    }
}

}  // namespace
