// emu::Machine::reset gives the machine a new one's state, whatever was done
// to it and whichever configuration it had: every byte of memory (the pages
// written through every path, the firmware's own writes included), the
// devices, logs, keys and hooks; and it marks as written only what a new
// machine has written.
#include "fixture.h"

#include <vector>

namespace {

void routine() {}

// Everything a program and a test can do to a machine.
void use_everything(emu::Machine& m) {
    for (uint32_t a = 0x500; a < emu::Machine::memory_size; a += 0x3001) m.write8(a, 0x5A);
    const uint8_t block[300] = {1, 2, 3};
    m.write_block(0x9FFF, 0xFF00, block, sizeof block);  // wraps inside its segment
    m.write_block(0x2345, 0x0010, block, sizeof block);
    m.move_block(0x2345, 0x0010, 0x7000, 0x0FF0, 300);
    m.memory()[0xFFFFF] = 0xEE;  // through the image itself
    RegisterBlock r{};
    r.ax = 0x0007;  // video mode 7
    m.interrupt(0x10, r, r);
    m.teletype('A');
    m.ds = 0x1234;
    r.ax = 0x2561;
    r.dx = 0x0042;
    m.interrupt(0x21, r, r);
    m.dos_write(1, "out", 3);
    m.type("keys");
    m.set_vector(0x0C, m.routine_entry(routine));
    m.port_out(0x3FB, 0x80);
    m.port_out(0x3F8, 0x01);
    m.port_out(0x3FB, 0x1B);
    m.port_out(0x3F9, 0x01);
    m.port_out(0x3FC, 0x0B);
    m.port_out(0x21, 0xA0);
    m.receive_serial(1, 'z');
    m.critical_error_code = 2;
    m.set_clock_fixed(100.0);
    m.read16(0x46C);
    m.dac[5] = 1;
    m.palette[3] = 9;
    m.beeps = 3;
}

void expect_same(const emu::Machine& got, const emu::Machine& fresh) {
    EXPECT_TRUE(got.memory() == fresh.memory());
    for (uint32_t page = 0; page < emu::Machine::page_count; ++page)
        EXPECT_EQ(got.page_written(page), fresh.page_written(page)) << "page " << page;
    EXPECT_EQ(got.video_mode(), fresh.video_mode());
    EXPECT_EQ(got.dac, fresh.dac);
    EXPECT_EQ(got.palette, fresh.palette);
    EXPECT_TRUE(got.calls.empty() && got.port_log.empty() && got.interrupts_taken.empty());
    EXPECT_TRUE(got.keys.empty() && got.standard_output.empty());
    EXPECT_EQ(got.beeps, 0);
    EXPECT_EQ(got.ds, fresh.ds);
    EXPECT_FALSE(got.critical_error_code.has_value());
    EXPECT_EQ(got.pic.mask(), fresh.pic.mask());
    EXPECT_EQ(got.pic.requests(), fresh.pic.requests());
    for (int com = 1; com <= 2; ++com) {
        const emu::Uart& u = got.uarts[static_cast<size_t>(com - 1)];
        const emu::Uart& f = fresh.uarts[static_cast<size_t>(com - 1)];
        EXPECT_EQ(u.divisor(), f.divisor());
        EXPECT_EQ(u.lcr(), f.lcr());
        EXPECT_EQ(u.ier(), f.ier());
        EXPECT_EQ(u.mcr(), f.mcr());
        EXPECT_EQ(u.holds_byte(), f.holds_byte());
        EXPECT_TRUE(u.sent.empty());
    }
    ASSERT_EQ(got.disks.size(), fresh.disks.size());
    EXPECT_EQ(got.config().display, fresh.config().display);
}

TEST(MachineReset, GivesANewMachinesStateWhateverWasDone) {
    emu::Config mono;
    mono.display = emu::Display::hercules;
    mono.cursor_row = 25;
    mono.disks = {{1024, 16, 63}};
    mono.firmware = emu::Firmware::seabios;
    emu::Config cga;
    cga.display = emu::Display::cga;
    cga.cursor_column = 80;
    const emu::Config configs[] = {emu::Config{}, mono, cga};
    for (const emu::Config& before : configs) {
        for (const emu::Config& after : configs) {
            SCOPED_TRACE(static_cast<int>(before.display) * 10 + static_cast<int>(after.display));
            emu::Machine m(before);
            use_everything(m);
            m.reset(after);
            const emu::Machine fresh(after);
            expect_same(m, fresh);
            // The routines installed before are gone: a new one takes the
            // first entry again.
            emu::Machine fresh_again(after);
            EXPECT_EQ(m.routine_entry(routine).offset, fresh_again.routine_entry(routine).offset);
        }
    }
}

}  // namespace
