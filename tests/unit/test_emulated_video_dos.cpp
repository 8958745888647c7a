// The emulated PC's video BIOS scrolling and teletype, the BIOS data area
// bytes it keeps, and the DOS state it starts with, as the reference PCs
// answered the firmware probe.
#include "fixture.h"

#include <utility>

namespace {

using VideoDos = MachineTest;

// Rows 23 to 25 (0-based 22 to 24) marked with a letter per row in 17h.
void mark_bottom_rows(emu::Machine& m) {
    for (int row = 22; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const uint32_t cell = emu::Machine::linear(0xB800, static_cast<uint16_t>((row * 80 + col) * 2));
            m.write8(cell, static_cast<uint8_t>('a' + row - 22));
            m.write8(cell + 1, 0x17);
        }
}

TEST_F(VideoDos, ScrollUpMovesTheWindowAndBlanksTheNewRows) {
    struct Case {
        const char* name;
        uint16_t ax, cx, dx;
        const char* rows;       // characters of column 0 and 79 on rows 23-25
        uint8_t new_attribute;  // of row 25, column 0
    } cases[] = {
        {"whole width, one row", 0x0601, 0x1600, 0x184F, "bbcc  ", 0x1E},
        {"two rows", 0x0602, 0x1600, 0x184F, "cc    ", 0x1E},
        {"AL=0 clears", 0x0600, 0x1600, 0x184F, "      ", 0x1E},
        {"more rows than the window", 0x0609, 0x1600, 0x184F, "      ", 0x1E},
        {"left half only", 0x0601, 0x1600, 0x1827, "bacb c", 0x1E},
        {"window beyond the page is cut", 0x0601, 0x1600, 0xFFFF, "bbcc  ", 0x1E},
        {"top below bottom: nothing", 0x0601, 0x1800, 0x164F, "aabbcc", 0x17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        mark_bottom_rows(m());
        RegisterBlock r{c.ax, 0x1E00, c.cx, c.dx, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        std::string got;
        for (int row = 23; row <= 25; ++row) {
            got += static_cast<char>(m().char_at(row, 1));
            got += static_cast<char>(m().char_at(row, 80));
        }
        EXPECT_EQ(got, c.rows);
        EXPECT_EQ(m().attr_at(25, 1), c.new_attribute);
        EXPECT_EQ(m().char_at(22, 1), ' ');  // above the window: untouched
    }
}

// The new row takes the attribute at the cursor on the default machine and
// Bochs's video BIOS, 07h on DOSBox's and QEMU's.
TEST_F(VideoDos, TeletypeAtTheLastCellScrollsThePage) {
    const std::pair<emu::Firmware, uint8_t> cases[] = {{emu::Firmware::strict, 0x17},
                                                       {emu::Firmware::dosbox, 0x07},
                                                       {emu::Firmware::seabios, 0x07},
                                                       {emu::Firmware::bochs, 0x17},
                                                       {emu::Firmware::xtbios, 0x17}};
    for (const auto& [firmware, new_attribute] : cases) {
        SCOPED_TRACE(testing::Message() << "firmware " << firmware);
        emu::Config config;
        config.firmware = firmware;
        boot(config);
        mark_bottom_rows(m());
        RegisterBlock r{0x0200, 0x0000, 0, 0x184F, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        r = RegisterBlock{0x0E41, 0x0007, 0, 0, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        EXPECT_EQ(m().char_at(24, 80), 'A');
        EXPECT_EQ(m().attr_at(24, 80), 0x17);  // the cell keeps its attribute
        EXPECT_EQ(m().char_at(24, 1), 'c');
        EXPECT_EQ(m().char_at(25, 1), ' ');
        EXPECT_EQ(m().attr_at(25, 1), new_attribute);
        EXPECT_EQ(m().cursor_row(), 25);
        EXPECT_EQ(m().cursor_column(), 1);
    }
}

// Mode 7 on each display: EGA and VGA switch to monochrome text at B000h,
// a CGA leaves the call alone (the screen and cursor stay), a monochrome
// adapter is in mode 7 whatever is asked.
TEST_F(VideoDos, ModeSevenAndThreeOnEachDisplay) {
    struct Case {
        emu::Display display;
        uint8_t asked;
        uint8_t mode;  // AL of 0Fh afterwards
        uint16_t segment;
        bool cleared;
    } cases[] = {
        {emu::Display::vga, 7, 7, 0xB000, true},      {emu::Display::ega, 7, 7, 0xB000, true},
        {emu::Display::cga, 7, 3, 0xB800, false},     {emu::Display::vga, 3, 3, 0xB800, true},
        {emu::Display::hercules, 3, 7, 0xB000, true}, {emu::Display::mda, 7, 7, 0xB000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << " mode " << int{c.asked});
        emu::Config config;
        config.display = c.display;
        boot(config);
        pc::poke_byte(0xB000, 0, 'Q');
        pc::poke_byte(0xB800, 0, 'Q');
        RegisterBlock r{0x0200, 0, 0, 0x0305, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        r = RegisterBlock{c.asked, 0, 0, 0, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        r = RegisterBlock{0x0F00, 0, 0, 0, 0, 0, 0};
        pc::firmware_interrupt(0x10, r, r);
        EXPECT_EQ(r.al(), c.mode);
        EXPECT_EQ(m().text_segment(), c.segment);
        EXPECT_EQ(pc::peek_byte(c.segment, 0) == 'Q', !c.cleared);
        EXPECT_EQ(m().cursor_row(), c.cleared ? 1 : 4);
        m().write8(emu::Machine::linear(c.segment, 0), 'Z');
        EXPECT_EQ(m().char_at(1, 1), 'Z');  // the dumps and cells read that segment
    }
}

// The XT BIOS on a CGA (as measured on MAME's 8088): a mode set keeps AL,
// mode 7 is set all the same with the monochrome cursor lines 0B0Ch
// recorded, and IRQ 2 stays masked beside the lines SeaBIOS masks.
TEST_F(VideoDos, XtBiosModeSetsOnACga) {
    emu::Config config;
    config.display = emu::Display::cga;
    config.firmware = emu::Firmware::xtbios;
    boot(config);
    EXPECT_EQ(pc::port_in(0x21), 0xBC);
    RegisterBlock r{0x0007, 0, 0, 0, 0, 0, 0};
    pc::firmware_interrupt(0x10, r, r);
    EXPECT_EQ(r.ax, 0x0007);
    r = RegisterBlock{0x0F00, 0, 0, 0, 0, 0, 0};
    pc::firmware_interrupt(0x10, r, r);
    EXPECT_EQ(r.al(), 7);
    EXPECT_EQ(pc::peek_word(0x40, 0x60), 0x0B0C);
    r = RegisterBlock{0x0003, 0, 0, 0, 0, 0, 0};
    pc::firmware_interrupt(0x10, r, r);
    EXPECT_EQ(r.ax, 0x0003);
    EXPECT_EQ(pc::peek_word(0x40, 0x60), 0x0607);
    EXPECT_EQ(pc::peek_byte(0x40, 0x84), 24);
}

TEST_F(VideoDos, RowsByteAndCtrlBreakAtStart) {
    struct Case {
        emu::Display display;
        emu::Firmware firmware;
        uint8_t rows_byte;  // 0040:0084
        bool break_on;
    } cases[] = {
        {emu::Display::vga, emu::Firmware::strict, 24, true},
        {emu::Display::ega, emu::Firmware::seabios, 24, true},
        {emu::Display::cga, emu::Firmware::strict, 0, true},
        {emu::Display::mda, emu::Firmware::bochs, 0, true},
        {emu::Display::vga, emu::Firmware::dosbox, 24, false},
        {emu::Display::cga, emu::Firmware::dosbox, 24, false},
        {emu::Display::cga, emu::Firmware::xtbios, 24, true},
        {emu::Display::mda, emu::Firmware::xtbios, 24, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.display << " firmware " << c.firmware);
        emu::Config config;
        config.display = c.display;
        config.firmware = c.firmware;
        boot(config);
        EXPECT_EQ(pc::peek_byte(0x40, 0x84), c.rows_byte);
        RegisterBlock r{0x3300, 0, 0, 0x00FF, 0, 0, 0};
        pc::firmware_interrupt(0x21, r, r);
        EXPECT_EQ(r.dl(), c.break_on ? 1 : 0);
    }
}

}  // namespace
