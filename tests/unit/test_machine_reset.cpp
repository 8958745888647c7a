// emu::Machine::reset gives the machine a new one's state, whatever was done
// to it and whichever configuration it had: every byte of memory (the pages
// written through every path, the firmware's own writes included), the
// devices, logs and what is recorded always (vectors set, calls without an
// answer), keys, hooks and links, the routine entries and the idle poll's
// count of things done; and it marks as written only what a new machine has
// written.
#include "fixture.h"

#include <chrono>
#include <optional>
#include <vector>

namespace {

void routine() {}
void other_routine() {}
void third_routine() {}
void fourth_routine() {}

// A serial line that has a byte whenever asked and keeps what is sent.
class BusyLink final : public emu::SerialLink {
  public:
    std::optional<uint8_t> receive(uint32_t, int) override { return 'q'; }
    void send(uint8_t) override {}
};
BusyLink busy_link;

// Key polls (INT 21h 06h, DL = FFh) that find no key, and how often the
// machine waited in idle_wait for them: a poll waits only when nothing was
// done since the last poll that found no key.
int idle_waits_of_empty_polls(emu::Machine& m, int polls) {
    int waits = 0;
    m.idle_wait = [&waits](std::chrono::nanoseconds, const std::vector<int>&) { ++waits; };
    for (int i = 0; i < polls; ++i) {
        RegisterBlock r{};
        r.ax = 0x0600;
        r.dx = 0x00FF;
        m.interrupt(0x21, r, r);
    }
    m.idle_wait = nullptr;
    return waits;
}

// Everything a program and a test can do to a machine.
void use_everything(emu::Machine& m) {
    m.set_recording(true);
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
    // Every routine entry taken, one of them entered from its vector.
    m.set_vector(0x0C, m.routine_entry(routine).value());
    for (const pc::InterruptRoutine r2 : {other_routine, third_routine, fourth_routine})
        ASSERT_TRUE(m.routine_entry(r2).has_value());
    m.set_vector(0x1B, m.routine_entry(other_routine).value());
    m.ctrl_break();
    RegisterBlock none{};
    none.ax = 0x7700;
    m.interrupt(0x13, none, none);  // calls without an answer
    m.interrupt(0x61, none, none);
    idle_waits_of_empty_polls(m, 3);
    m.uarts[0].link = &busy_link;
    m.on_call = [](const emu::CallRecord&) {};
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
    EXPECT_FALSE(got.recording());
    EXPECT_EQ(got.vectors_set, fresh.vectors_set);
    EXPECT_TRUE(got.unimplemented.empty());
    EXPECT_EQ(got.unimplemented_calls, 0);
    EXPECT_EQ(got.deepest_routine_nesting, 0);
    EXPECT_FALSE(got.on_call || got.idle_wait || got.on_service);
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
        EXPECT_FALSE(u.record_sent);
        EXPECT_EQ(u.link, nullptr);
        EXPECT_EQ(u.overruns, 0);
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
            // first entry again, and the slots are free.
            emu::Machine fresh_again(after);
            EXPECT_EQ(m.routine_entry(third_routine)->offset,
                      fresh_again.routine_entry(third_routine)->offset);
            EXPECT_TRUE(m.routine_entry(fourth_routine).has_value());
            // The idle poll counts things done from where a new machine
            // does: empty polls wait as often on both.
            EXPECT_EQ(idle_waits_of_empty_polls(m, 3), idle_waits_of_empty_polls(fresh_again, 3));
        }
    }
}

}  // namespace
