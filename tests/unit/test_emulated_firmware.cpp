// The emulated PC answers software interrupts as a PC with its firmware and
// DOS does: through the vector table, INT 21h writes and vectors through the
// DOS dispatcher, a tick count that does not tear, teletype scrolling.
#include "fixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int hook_entries = 0;
void hook() { ++hook_entries; }

RegisterBlock raise(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    const RegisterBlock in{ax, bx, cx, dx, 0, 0, 0};
    RegisterBlock out = in;
    pc::firmware_interrupt(number, in, out);
    return out;
}

}  // namespace

class EmulatedFirmware : public MachineTest {};

TEST_F(EmulatedFirmware, SoftwareInterruptsGoThroughTheVectorTable) {
    struct Case {
        uint8_t number;
        uint16_t ax;       // a call the firmware answers
        uint16_t bios_ax;  // AX as the firmware answers it
        uint16_t dx = 0x0080;
    };
    const Case cases[] = {
        {0x10, 0x0F00, 0x5003},  // read video mode: 80 columns, mode 3
        {0x13, 0x0800, 0x0000},  // drive parameters of 80h
        {0x21, 0x3000, 0x0005},  // DOS version 5.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        boot();
        const pc::FarPointer bios = m().vector(c.number);
        hook_entries = 0;
        m().set_vector(c.number, m().routine_entry(hook).value());
        // The program's routine is entered; it returns with every register as
        // the entry stub saved it, and the firmware never sees the call.
        RegisterBlock r = raise(c.number, c.ax, 0, 0, c.dx);
        EXPECT_EQ(hook_entries, 1);
        EXPECT_EQ(r.ax, c.ax);
        EXPECT_EQ(r.dx, c.dx);
        EXPECT_TRUE(m().interrupts_enabled) << "interrupts back as before the call";
        // The vector put back: the firmware answers again.
        m().set_vector(c.number, bios);
        r = raise(c.number, c.ax, 0, 0, c.dx);
        EXPECT_EQ(hook_entries, 1);
        EXPECT_EQ(r.ax, c.bios_ax);
    }
}

// Ctrl-Break: the BIOS's INT 1Bh first, then DOS's INT 23h; a routine the
// program put at either is entered once and the program goes on. Without one,
// DOS's own handler would end the program: ctrl_break says so.
TEST_F(EmulatedFirmware, CtrlBreakReachesTheProgramsRoutine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> hooked;
        std::vector<uint8_t> taken;  // vectors entered
    };
    const Case cases[] = {
        {"no routine", {}, {}},
        {"INT 1Bh", {0x1B}, {0x1B}},
        {"INT 23h", {0x23}, {0x23}},
        {"both: the BIOS's vector comes first", {0x1B, 0x23}, {0x1B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        hook_entries = 0;
        for (const uint8_t number : c.hooked) m().set_vector(number, m().routine_entry(hook).value());
        EXPECT_EQ(m().ctrl_break(), !c.taken.empty());
        EXPECT_EQ(m().interrupts_taken, c.taken);
        EXPECT_EQ(hook_entries, static_cast<int>(c.taken.size()));
        EXPECT_TRUE(m().interrupts_enabled) << "interrupts back as before";
        EXPECT_TRUE(m().keys.empty()) << "no key is typed";
    }
}

TEST_F(EmulatedFirmware, VectorCallsAreDosCalls) {
    // Through INT 21h functions 25h and 35h, with DS and ES as DOS takes and
    // gives them; the call log shows them as on DOS.
    pc::set_interrupt_vector(0x60, pc::FarPointer{0x1234, 0x5678});
    EXPECT_EQ(m().vector(0x60).offset, 0x1234);
    EXPECT_EQ(m().vector(0x60).segment, 0x5678);
    const pc::FarPointer v = pc::get_interrupt_vector(0x60);
    EXPECT_EQ(v.offset, 0x1234);
    EXPECT_EQ(v.segment, 0x5678);
    const std::vector<emu::CallRecord> dos = m().calls_to(0x21);
    ASSERT_EQ(dos.size(), 2U);
    EXPECT_EQ(dos[0].in.ax, 0x2560);
    EXPECT_EQ(dos[0].in.dx, 0x1234);
    EXPECT_EQ(dos[1].in.ax, 0x3560);
    EXPECT_EQ(dos[1].out.bx, 0x1234);

    // A program's own INT 21h routine sees the vector calls, as on DOS.
    const pc::FarPointer dos_entry = m().vector(0x21);
    hook_entries = 0;
    m().set_vector(0x21, m().routine_entry(hook).value());
    pc::set_interrupt_vector(0x61, pc::FarPointer{0x0001, 0x0002});
    EXPECT_EQ(hook_entries, 1);
    EXPECT_NE(m().vector(0x61).offset, 0x0001);
    m().set_vector(0x21, dos_entry);
}

TEST_F(EmulatedFirmware, WriteToHandleThroughInt21IsTheDosWrite) {
    const std::string text = "Park\r\n\a";
    for (const bool on_screen : {false, true}) {
        SCOPED_TRACE(on_screen ? "console on the screen" : "redirected");
        // Once through the PC layer's dos_write, once as INT 21h function
        // 40h with the bytes at DS:DX in the program's segment.
        std::vector<std::vector<uint8_t>> screens;
        std::vector<std::string> outputs;
        std::vector<int> beeps;
        for (const bool by_interrupt : {false, true}) {
            boot();
            m().console_on_screen = on_screen;
            uint16_t written = 0;
            if (by_interrupt) {
                for (size_t i = 0; i < text.size(); ++i)
                    m().write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x0300 + i)),
                               static_cast<uint8_t>(text[i]));
                const RegisterBlock r = raise(0x21, 0x4000, 1, static_cast<uint16_t>(text.size()), 0x0300);
                EXPECT_EQ(r.carry, 0);
                written = r.ax;
            } else {
                written = pc::dos_write(1, text.data(), static_cast<uint16_t>(text.size()));
            }
            EXPECT_EQ(written, text.size());
            screens.push_back(m().screen_dump());
            outputs.push_back(m().standard_output);
            beeps.push_back(m().beeps);
        }
        EXPECT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(outputs[0], on_screen ? "" : text);
        EXPECT_EQ(screens[1], screens[0]);
        EXPECT_EQ(beeps[1], beeps[0]);
        if (on_screen) {
            EXPECT_EQ(m().text_at(1, 1, 4), "Park");
        }
    }
}

TEST_F(EmulatedFirmware, FunctionsNotImplementedAreRecorded) {
    struct Case {
        uint8_t number;
        uint16_t ax;
        uint16_t bx;
        bool implemented;
    };
    const Case cases[] = {
        {0x10, 0x0F00, 0, true},  {0x10, 0x1010, 1, true},     {0x10, 0x0E41, 0, true},
        {0x10, 0x1017, 0, false}, {0x10, 0x1200, 0x20, false}, {0x13, 0x0800, 0, true},
        {0x13, 0x1500, 0, false}, {0x16, 0x0000, 0, false},    {0x21, 0x3000, 0, true},
        {0x21, 0x2A00, 0, false}, {0x1A, 0x0000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.number} << " " << c.ax);
        m().unimplemented.clear();
        raise(c.number, c.ax, c.bx, 0, 0x0080);
        if (c.implemented) {
            EXPECT_TRUE(m().unimplemented.empty());
        } else {
            ASSERT_EQ(m().unimplemented.size(), 1U);
            EXPECT_EQ(m().unimplemented[0].number, c.number);
            EXPECT_EQ(m().unimplemented[0].in.ax, c.ax);
        }
    }
    // The fixture fails a test that met one.
    EXPECT_NONFATAL_FAILURE(expect_implemented_calls_only(), "INT 1A AX=0000");
    m().unimplemented.clear();
}

TEST_F(EmulatedFirmware, TickCountWordDoesNotTear) {
    // The clock moves on at every look: from count 00FFh to 0100h between
    // two reads. A word read takes both bytes of one count.
    constexpr double tick = 65536.0 / 1193180.0;
    int looks = 0;
    m().clock = [&looks] { return (looks++ == 0 ? 0xFF + 0.5 : 0x100 + 0.5) * tick; };
    const uint16_t low = pc::peek_word(0x40, 0x6C);
    EXPECT_TRUE(low == 0x00FF || low == 0x0100) << std::hex << low;
}

TEST_F(EmulatedFirmware, TeletypeScrollFillsTheNewRowWithTheAttributeAtTheCursor) {
    struct Case {
        const char* what;
        int column;  // 1-based start column on row 25
        std::string bytes;
        int attribute_column;  // where the cursor is when the scroll comes
    };
    const Case cases[] = {
        {"line feed", 1, "\n", 1},
        {"line feed in the middle", 40, "\n", 40},
        {"wrap at the end of the row", 80, "x", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        m().console_on_screen = true;
        const uint32_t row25 = emu::Machine::linear(0xB800, 24 * 160);
        for (int col = 1; col <= 80; ++col)
            m().write8(row25 + static_cast<uint32_t>(2 * (col - 1) + 1),
                       static_cast<uint8_t>(0x40 + col % 16));
        m().write8(row25 + static_cast<uint32_t>(2 * (c.attribute_column - 1) + 1), 0x1E);
        RegisterBlock r{};
        r.set_ah(0x02);
        r.dx = static_cast<uint16_t>(0x1800 | (c.column - 1));
        pc::firmware_interrupt(0x10, r, r);
        pc::dos_write(1, c.bytes.data(), static_cast<uint16_t>(c.bytes.size()));
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(m().char_at(25, col), ' ') << col;
            EXPECT_EQ(m().attr_at(25, col), 0x1E) << col;
        }
        EXPECT_EQ(m().cursor_row(), 25);
        EXPECT_EQ(m().cursor_column(), c.attribute_column);
    }
}
