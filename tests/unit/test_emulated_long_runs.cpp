// The emulated PC over a long run: what it keeps of the program's calls,
// ports and bytes stays bounded unless a test asks for the records, a
// program that polls with nothing happening lets the host wait, and DOS
// refuses a write to a handle that is not open.
#include "fixture.h"
#include "services/serial.h"

#include <bitset>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A terminal where nothing is typed: its descriptor, no key until one is
// put there.
class QuietKeys final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override { throw emu::KeysExhausted{}; }
    std::optional<uint8_t> poll_key() override { return std::exchange(next, std::nullopt); }
    [[nodiscard]] int descriptor() const override { return 7; }
    std::optional<uint8_t> next;
};

// The far end of a line: a descriptor, and perhaps a byte due soon.
class WaitingLink final : public emu::SerialLink {
  public:
    std::optional<uint8_t> receive(uint32_t /*bps*/, int /*bits*/) override { return std::nullopt; }
    void send(uint8_t /*byte*/) override {}
    Readiness readiness(uint32_t /*bps*/, int /*bits*/) override { return {9, due}; }
    std::optional<std::chrono::nanoseconds> due;
};

bool key_poll() {
    RegisterBlock r{0x0600, 0, 0, 0x00FF, 0, 0, 0};
    return (pc::firmware_interrupt(0x21, r, r) & pc::zero_flag) == 0;
}

void receive_routine() { pc::port_out(0x20, 0x20); }

// COM1 with receive interrupts on vector 0Ch, IRQ4 unmasked.
void open_com1() {
    ASSERT_TRUE(pc::set_interrupt_routine(0x0C, receive_routine));
    pc::port_out(0x3F9, 0x01);
    pc::port_out(0x3FC, 0x0B);
    pc::port_out(0x21, static_cast<uint8_t>(pc::port_in(0x21) & ~0x10U));
}

}  // namespace

class LongRun : public MachineTest {};

TEST_F(LongRun, RecordsStayFlatOverAMillionPolls) {
    // As a run of the programs has it: no records asked for.
    m().set_recording(false);
    QuietKeys keys;
    m().key_source = &keys;
    open_com1();
    auto footprint = [this] {
        return std::vector<size_t>{m().calls.capacity(), m().port_log.capacity(),
                                   m().interrupts_taken.capacity(), m().com(1).sent.capacity(),
                                   m().unimplemented.capacity()};
    };
    // The start-up calls recorded, and room for the kept unimplemented ones.
    m().unimplemented.reserve(emu::Machine::unimplemented_kept);
    const std::vector<size_t> before = footprint();
    constexpr long polls = 1000000;
    for (long i = 0; i < polls; ++i) {
        EXPECT_FALSE(key_poll());
        if (i % 100 == 0) {
            pc::port_out(0x3F8, 0x41);    // a byte sent
            m().receive_serial(1, 0x42);  // one received, taken by its interrupt
            pc::port_in(0x3F8);
            RegisterBlock r{0x2A00, 0, 0, 0, 0, 0, 0};  // a DOS function the emulated PC lacks
            pc::firmware_interrupt(0x21, r, r);
        }
    }
    EXPECT_EQ(footprint(), before);
    EXPECT_TRUE(m().calls.empty() && m().port_log.empty() && m().interrupts_taken.empty() &&
                m().com(1).sent.empty());
    EXPECT_EQ(m().unimplemented.size(), emu::Machine::unimplemented_kept);
    EXPECT_EQ(m().unimplemented_calls, polls / 100);
    EXPECT_EQ(m().pic.end_of_interrupts, polls / 100) << "every byte taken by its interrupt";
    m().unimplemented.clear();

    // Asked for, the records are there.
    m().set_recording(true);
    key_poll();
    pc::port_out(0x3F8, 0x43);
    m().receive_serial(1, 0x44);
    ASSERT_EQ(m().calls.size(), 1U);
    EXPECT_EQ(m().calls[0].in.ax, 0x0600);
    EXPECT_EQ(m().com(1).sent, std::vector<uint8_t>{0x43});
    EXPECT_EQ(m().interrupts_taken, std::vector<uint8_t>{0x0C});
    EXPECT_FALSE(m().port_log.empty());
}

TEST_F(LongRun, VectorsSetThroughDosAreKeptWithoutRecords) {
    m().set_recording(false);
    pc::set_interrupt_vector(0x60, pc::FarPointer{0x1234, 0x5678});
    ASSERT_TRUE(pc::set_interrupt_routine(0x0C, receive_routine));
    pc::get_interrupt_vector(0x61);
    m().set_vector(0x62, pc::FarPointer{1, 2});  // not through DOS
    std::bitset<256> want;
    want.set(0x60);
    want.set(0x0C);
    EXPECT_EQ(m().vectors_set, want);
}

// The second poll in a row that finds nothing, with nothing done in between,
// waits: up to the next tick, or the next byte a link has due, on the key
// source's descriptor and those of the links that could deliver a byte.
TEST_F(LongRun, APollWithNothingHappeningWaits) {
    constexpr double tick = 65536.0 / 1193180.0;
    struct Wait {
        std::chrono::nanoseconds limit;
        std::vector<int> descriptors;
    };
    struct Case {
        const char* name;
        void (*between)(emu::Machine&);  // what the program does between the two polls
        bool waits;
    };
    const Case cases[] = {
        {"nothing", [](emu::Machine&) {}, true},
        {"a tick count read", [](emu::Machine&) { pc::peek_word(0x40, 0x6C); }, true},
        {"interrupts off and on",
         [](emu::Machine&) {
             pc::disable_interrupts();
             pc::enable_interrupts();
         },
         true},
        {"a port read", [](emu::Machine&) { pc::port_in(0x3FD); }, true},
        {"video memory written", [](emu::Machine&) { pc::poke_byte(0xB800, 0, 'x'); }, false},
        {"a block copied",
         [](emu::Machine&) {
             const uint8_t b[2] = {'a', 7};
             pc::copy_to_far(0xB800, 0, b, 2);
         },
         false},
        {"a port written", [](emu::Machine&) { pc::port_out(0x3FF, 1); }, false},
        {"a firmware call",
         [](emu::Machine&) {
             RegisterBlock r{0x0200, 0, 0, 0x0101, 0, 0, 0};
             pc::firmware_interrupt(0x10, r, r);
         },
         false},
        {"output", [](emu::Machine&) { pc::dos_write(1, "a", 1); }, false},
        {"a byte received", [](emu::Machine& m) { m.receive_serial(1, 0x41); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        QuietKeys keys;
        m().key_source = &keys;
        m().set_clock_fixed(1000.25 * tick);  // a quarter into a tick
        open_com1();
        std::vector<Wait> waits;
        m().idle_wait = [&waits](std::chrono::nanoseconds limit, const std::vector<int>& d) {
            waits.push_back({limit, d});
        };
        key_poll();
        c.between(m());
        pc::port_in(0x3F8);  // the byte, if one came
        key_poll();
        ASSERT_EQ(waits.size(), c.waits ? 1U : 0U);
        if (c.waits) {
            EXPECT_NEAR(std::chrono::duration<double>(waits[0].limit).count(), 0.75 * tick, 1e-6);
            EXPECT_EQ(waits[0].descriptors, std::vector<int>{7});
        }
        // Polls that go on finding nothing go on waiting.
        key_poll();
        key_poll();
        EXPECT_EQ(waits.size(), c.waits ? 3U : 2U);
        m().idle_wait = nullptr;
    }
}

TEST_F(LongRun, AWaitEndsWithTheKeyThatCame) {
    constexpr double tick = 65536.0 / 1193180.0;
    m().set_clock_fixed(1000.25 * tick);
    QuietKeys keys;
    m().key_source = &keys;
    WaitingLink link;
    m().com(1).link = &link;
    open_com1();
    std::vector<std::vector<int>> descriptors;
    std::vector<std::chrono::nanoseconds> limits;
    bool typed_during_wait = true;
    m().idle_wait = [&](std::chrono::nanoseconds limit, const std::vector<int>& d) {
        limits.push_back(limit);
        descriptors.push_back(d);
        if (typed_during_wait) keys.next = 'k';
    };
    key_poll();
    // The key typed during the wait is the answer of the poll that waited.
    RegisterBlock r{0x0600, 0, 0, 0x00FF, 0, 0, 0};
    pc::firmware_interrupt(0x21, r, r);
    EXPECT_EQ(r.al(), 'k');
    ASSERT_EQ(descriptors.size(), 1U);
    EXPECT_EQ(descriptors[0], (std::vector<int>{7, 9}));  // the terminal and the line

    // A byte the link has due soon shortens the wait.
    typed_during_wait = false;
    link.due = std::chrono::microseconds(100);
    key_poll();
    key_poll();
    ASSERT_EQ(limits.size(), 2U);
    EXPECT_EQ(limits.back(), std::chrono::microseconds(100));
    // A line that the program holds back (DTR down), or whose unread byte
    // the link waits on, is left out.
    for (const bool dtr_down : {true, false}) {
        SCOPED_TRACE(dtr_down ? "DTR down" : "a byte unread");
        if (dtr_down) {
            pc::port_out(0x3FC, 0x0A);
        } else {
            pc::port_out(0x3FC, 0x0B);
            pc::port_out(0x3F9, 0x00);  // no interrupt: the byte stays in the receiver
            m().receive_serial(1, 0x41);
        }
        key_poll();
        key_poll();
        EXPECT_EQ(descriptors.back(), std::vector<int>{7});
        EXPECT_NEAR(std::chrono::duration<double>(limits.back()).count(), 0.75 * tick, 1e-6);
    }
    EXPECT_EQ(limits.size(), 4U);
    m().com(1).link = nullptr;
}

// DOS has handles 0 to 4 open at start and no file opened: a write to any
// other handle comes back with the carry set and AX = 6 (invalid handle),
// nothing written, through INT 21h function 40h as through the PC layer.
TEST_F(LongRun, WriteToAHandleThatIsNotOpenIsRefused) {
    struct Case {
        uint16_t handle;
        bool open;
    };
    const Case cases[] = {{0, true},  {1, true},  {2, true},       {3, true},      {4, true},
                          {5, false}, {9, false}, {0x00FF, false}, {0xFFFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        boot();
        std::string written;
        m().output_sink = [&written](uint16_t, const char* bytes, size_t count) {
            written.append(bytes, count);
        };
        m().write8(emu::Machine::linear(emu::Machine::psp, 0x0300), 'x');
        RegisterBlock r{0x4000, c.handle, 1, 0x0300, 0, 0, 0};
        const uint16_t flags = pc::firmware_interrupt(0x21, r, r);
        EXPECT_EQ((flags & pc::carry_flag) != 0, !c.open);
        EXPECT_EQ(r.carry, c.open ? 0 : 1);
        EXPECT_EQ(r.ax, c.open ? 1 : 6);
        EXPECT_EQ(pc::dos_write(c.handle, "y", 1), c.open ? 1 : 0);
        ASSERT_EQ(m().calls.size(), 2U);
        EXPECT_EQ(m().calls[1].out.carry, c.open ? 0 : 1);
        EXPECT_EQ(m().calls[1].out.ax, c.open ? 1 : 6);
        EXPECT_EQ(written, c.open ? "xy" : "");
    }
}
