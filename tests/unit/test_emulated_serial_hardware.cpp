// The emulated 8250 UARTs and 8259 interrupt controller as a driver sees
// them through ports, and the demo's port set-up and its undoing.
#include "demo/demo_serial.h"
#include "fixture.h"
#include "platform/pc.h"
#include "services/serial.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

class SerialHardware : public MachineTest {};

TEST_F(SerialHardware, RegistersBehindTheDivisorLatch) {
    for (const uint16_t base : {uint16_t{0x3F8}, uint16_t{0x2F8}}) {
        SCOPED_TRACE(base);
        emu::Uart& u = base == 0x3F8 ? m().com(1) : m().com(2);
        pc::port_out(static_cast<uint16_t>(base + 3), 0x83);  // DLAB, 8N1
        pc::port_out(base, 0x01);
        pc::port_out(static_cast<uint16_t>(base + 1), 0x00);
        EXPECT_EQ(u.bits_per_second(), 115200U);
        EXPECT_EQ(pc::port_in(base), 0x01);
        pc::port_out(static_cast<uint16_t>(base + 3), 0x1F);  // 8 data, even parity, 2 stop
        EXPECT_EQ(u.bits_per_byte(), 12);
        pc::port_out(static_cast<uint16_t>(base + 1), 0x05);
        EXPECT_EQ(pc::port_in(static_cast<uint16_t>(base + 1)), 0x05);  // IER now, not the latch
        EXPECT_EQ(u.divisor(), 1);
        pc::port_out(static_cast<uint16_t>(base + 7), 0x5A);
        EXPECT_EQ(pc::port_in(static_cast<uint16_t>(base + 7)), 0x5A);
    }
}

TEST_F(SerialHardware, LineStatusAndInterruptIdentification) {
    struct Step {
        const char* what;
        uint8_t ier;
        std::string arrive;
        uint8_t errors;  // the line errors each byte meets
        uint8_t iir;
        uint8_t lsr;
    } steps[] = {
        {"idle", 0x00, "", 0, 0x01, 0x60},
        {"byte, no interrupt enabled", 0x00, "a", 0, 0x01, 0x61},
        {"byte, receive interrupt", 0x01, "b", 0, 0x04, 0x61},
        {"overrun, line status interrupt first", 0x05, "cd", 0, 0x06, 0x63},
        {"parity error", 0x05, "e", uart::lsr_parity_error, 0x06, 0x65},
        {"framing error, receive interrupt only", 0x01, "f", uart::lsr_framing_error, 0x04, 0x69},
        {"transmitter empty interrupt", 0x02, "", 0, 0x02, 0x60},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        boot();
        pc::port_out(0x3F9, s.ier);
        for (const char c : s.arrive) m().com(1).receive(static_cast<uint8_t>(c), s.errors);
        EXPECT_EQ(pc::port_in(0x3FA), s.iir);
        EXPECT_EQ(pc::port_in(0x3FD), s.lsr);
        EXPECT_EQ(pc::port_in(0x3FD) & 0x1E, 0);  // reading the status clears the errors
    }
}

// Far end of a line whose bytes are all due at once.
class BurstLink final : public emu::SerialLink {
  public:
    BurstLink(std::string bytes, bool waits) : in_(std::move(bytes)), waits_(waits) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (next_ == in_.size()) return std::nullopt;
        return static_cast<uint8_t>(in_[next_++]);
    }
    void send(uint8_t) override {}
    [[nodiscard]] bool waits_for_receiver() const override { return waits_; }

  private:
    std::string in_;
    size_t next_ = 0;
    bool waits_;
};

// While nobody reads the receiver, a line that waits for it loses nothing;
// on a real line each byte that comes before the last was read overruns the
// receiver, as on the chip: the last one is kept and the overrun bit set.
TEST_F(SerialHardware, LineThatDoesNotWaitOverrunsAnUnreadReceiver) {
    struct Case {
        bool waits;
        std::string held;  // what the receiver gives, one byte at a time
        uint8_t first_lsr;
        int overruns;
    } cases[] = {{true, "abc", 0x61, 0}, {false, "c", 0x63, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waits ? "waits" : "real line");
        boot();
        pc::port_out(0x3FC, 0x01);  // DTR: the far end may send
        BurstLink link("abc", c.waits);
        m().com(1).link = &link;
        std::string got;
        uint8_t lsr = pc::port_in(0x3FD);  // a boundary: what is due comes in
        EXPECT_EQ(lsr, c.first_lsr);
        while ((lsr & 0x01) != 0) {
            got.push_back(static_cast<char>(pc::port_in(0x3F8)));
            lsr = pc::port_in(0x3FD);
        }
        m().com(1).link = nullptr;
        EXPECT_EQ(got, c.held);
        EXPECT_EQ(m().com(1).overruns, c.overruns);
    }
}

TEST_F(SerialHardware, Com2OutranksCom1AndEachWaitsForItsEndOfInterrupt) {
    static std::string order;
    order.clear();
    ASSERT_TRUE(pc::set_interrupt_routine(0x0C, [] {
        order += '1';
        pc::port_in(0x3F8);
        pc::port_out(0x20, 0x20);
    }));
    ASSERT_TRUE(pc::set_interrupt_routine(0x0B, [] {
        order += '2';
        pc::port_in(0x2F8);
        pc::port_out(0x20, 0x20);
    }));
    for (const uint16_t base : {uint16_t{0x3F8}, uint16_t{0x2F8}}) {
        pc::port_out(static_cast<uint16_t>(base + 1), 0x01);
        pc::port_out(static_cast<uint16_t>(base + 4), 0x08);
    }
    pc::port_out(0x21, 0xE0);
    pc::disable_interrupts();
    m().receive_serial(1, 'x');
    m().receive_serial(2, 'y');
    EXPECT_EQ(m().pic.requests(), 0x18);
    pc::enable_interrupts();
    EXPECT_EQ(order, "21");
    EXPECT_EQ(m().interrupts_taken, (std::vector<uint8_t>{0x0B, 0x0C}));
    EXPECT_EQ(m().pic.in_service(), 0);
}

TEST_F(SerialHardware, BiosHandlerEndsAnInterruptNobodyInstalled) {
    pc::port_out(0x3F9, 0x01);
    pc::port_out(0x3FC, 0x08);
    pc::port_out(0x21, 0xE8);
    m().receive_serial(1, 'z');
    EXPECT_EQ(m().interrupts_taken, std::vector<uint8_t>{0x0C});
    EXPECT_EQ(m().pic.in_service(), 0);
    EXPECT_TRUE(m().com(1).holds_byte());
}

// Far end of a line that hands over its bytes at once, and keeps what it
// is sent.
class InstantLink final : public emu::SerialLink {
  public:
    explicit InstantLink(std::string bytes) : in(bytes.begin(), bytes.end()) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (in.empty()) return std::nullopt;
        const uint8_t b = in.front();
        in.pop_front();
        return b;
    }
    void send(uint8_t b) override { sent.push_back(static_cast<char>(b)); }
    std::deque<uint8_t> in;
    std::string sent;
};

// A run that ends with the port open (its keys ran out in the terminal)
// leaves nothing for the next program on another machine: its serial_open
// does not first close the old port there with the old machine's settings.
TEST_F(SerialHardware, DemoPortLeftOpenIsNotClosedOnTheNextMachine) {
    pc::port_out(0x3FB, 0x80);
    pc::port_out(0x3F8, 0x30);
    pc::port_out(0x3FB, 0x1A);
    ASSERT_TRUE(serial_open(1, 19200));
    boot();  // the next program, on a machine of its own
    pc::port_out(0x3FB, 0x80);
    pc::port_out(0x3F8, 0x18);
    pc::port_out(0x3FB, 0x1B);
    pc::port_out(0x3FC, 0x03);
    ASSERT_TRUE(serial_open(2, 9600));
    EXPECT_EQ(m().com(1).divisor(), 0x18);
    EXPECT_EQ(m().com(1).lcr(), 0x1B);
    EXPECT_EQ(m().com(1).mcr(), 0x03);
    serial_close();
}

TEST_F(SerialHardware, DemoPortSetUpIsUndoneOnClose) {
    for (const int16_t com : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE(com);
        boot();
        const uint16_t base = com == 1 ? 0x3F8 : 0x2F8;
        const uint8_t vector = com == 1 ? 0x0C : 0x0B;
        // What was there before: another program's settings.
        pc::port_out(static_cast<uint16_t>(base + 3), 0x80);
        pc::port_out(base, 0x30);
        pc::port_out(static_cast<uint16_t>(base + 1), 0x00);
        pc::port_out(static_cast<uint16_t>(base + 3), 0x1A);
        pc::port_out(static_cast<uint16_t>(base + 4), 0x03);
        pc::port_out(0x21, 0xBC);
        serial_port = 7;
        const pc::FarPointer before = m().vector(vector);

        ASSERT_TRUE(serial_open(com, 19200));
        EXPECT_EQ(m().com(com).divisor(), 6);
        EXPECT_EQ(m().com(com).lcr(), 0x03);
        EXPECT_EQ(m().com(com).ier(), 0x01);
        EXPECT_EQ(m().com(com).mcr(), 0x0B);
        EXPECT_EQ(m().pic.mask(), com == 1 ? 0xAC : 0xB4);
        EXPECT_NE(m().vector(vector).offset, before.offset);
        InstantLink link("hi");
        m().com(com).link = &link;
        EXPECT_EQ(serial_read(), 'h');
        EXPECT_EQ(serial_read(), 'i');
        m().com(com).link = nullptr;

        serial_close();
        EXPECT_EQ(m().com(com).divisor(), 0x30);
        EXPECT_EQ(m().com(com).lcr(), 0x1A);
        EXPECT_EQ(m().com(com).ier(), 0x00);
        EXPECT_EQ(m().com(com).mcr(), 0x03);
        EXPECT_EQ(m().pic.mask(), 0xBC);
        EXPECT_EQ(m().vector(vector).offset, before.offset);
        EXPECT_EQ(m().vector(vector).segment, before.segment);
        EXPECT_EQ(serial_port, 7);
    }
}

// What the interrupt routine of the program that used the port before saw:
// the routine reads the cause, the status and the data, and ends the
// interrupt.
struct OldRoutine {
    static inline uint16_t base = 0;
    static inline int entries = 0;
    // Entered with the divisor latch selected once the latch had been off.
    static inline bool latch_was_off = false;
    static inline int entries_with_latch = 0;
    static void run() {
        ++entries;
        if ((pc::port_in(static_cast<uint16_t>(base + 3)) & 0x80) != 0 && latch_was_off) ++entries_with_latch;
        pc::port_in(static_cast<uint16_t>(base + 2));
        pc::port_in(static_cast<uint16_t>(base + 5));
        pc::port_in(base);
        pc::port_out(0x20, 0x20);
    }
};

// A far end with 100 bytes to send, one at a time: at most one at each
// instruction boundary while an interrupt routine reads them.
class SteadyLink final : public emu::SerialLink {
  public:
    std::optional<uint8_t> receive(uint32_t, int) override {
        if ((++asked & 1U) == 0 || asked > 200) return std::nullopt;
        return 'x';
    }
    void send(uint8_t) override {}

  private:
    unsigned asked = 0;
};

// The program before left its interrupts on (IER 0Fh, OUT2, the line
// unmasked, its routine on the vector) and bytes keep coming: the set-up
// turns them off before it selects the divisor latch, behind which port 1
// is the divisor's high byte; and closing puts the port back as it was, the
// latch too if it was left selected.
TEST_F(SerialHardware, DemoSetUpTurnsTheOldInterruptsOffFirst) {
    struct Case {
        int16_t com;
        uint8_t lcr;  // as the program before left it
    } cases[] = {{1, 0x03}, {2, 0x03}, {1, 0x83}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "COM" << c.com << ", LCR " << std::hex << int{c.lcr});
        boot();
        const uint16_t base = c.com == 1 ? 0x3F8 : 0x2F8;
        const uint8_t vector = c.com == 1 ? 0x0C : 0x0B;
        emu::Uart& u = m().com(c.com);
        OldRoutine::base = base;
        OldRoutine::entries = OldRoutine::entries_with_latch = 0;
        OldRoutine::latch_was_off = false;
        ASSERT_TRUE(pc::set_interrupt_routine(vector, OldRoutine::run));
        const pc::FarPointer old_vector = m().vector(vector);
        pc::port_out(static_cast<uint16_t>(base + 3), 0x80);
        pc::port_out(base, 0x30);
        pc::port_out(static_cast<uint16_t>(base + 1), 0x00);
        pc::port_out(static_cast<uint16_t>(base + 3), 0x03);
        pc::port_out(static_cast<uint16_t>(base + 1), 0x0F);
        pc::port_out(static_cast<uint16_t>(base + 4), 0x0B);
        pc::port_out(static_cast<uint16_t>(base + 3), c.lcr);
        pc::port_out(0x21, 0xA4);
        SteadyLink line;
        u.link = &line;
        pc::port_in(0x21);  // a boundary: a byte comes, and its interrupt
        ASSERT_GT(OldRoutine::entries, 0);

        // IER whenever the latch is selected, from the set-up's own use of
        // it on.
        std::vector<uint8_t> ier_with_latch;
        m().on_service = [&] {
            if ((u.lcr() & 0x80) == 0) OldRoutine::latch_was_off = true;
            if ((u.lcr() & 0x80) != 0 && OldRoutine::latch_was_off) ier_with_latch.push_back(u.ier());
        };
        ASSERT_TRUE(serial_open(c.com, 19200));
        m().on_service = nullptr;
        EXPECT_FALSE(ier_with_latch.empty());
        EXPECT_EQ(ier_with_latch, std::vector<uint8_t>(ier_with_latch.size(), 0));
        EXPECT_EQ(OldRoutine::entries_with_latch, 0);
        EXPECT_EQ(u.divisor(), 6);
        EXPECT_EQ(u.ier(), 0x01);
        EXPECT_EQ(u.lcr(), 0x03);
        const int old_entries = OldRoutine::entries;
        EXPECT_EQ(serial_read(), 'x');  // now the driver's
        EXPECT_EQ(OldRoutine::entries, old_entries);

        serial_close();
        u.link = nullptr;
        EXPECT_EQ(u.divisor(), 0x30);
        EXPECT_EQ(u.ier(), 0x0F);
        EXPECT_EQ(u.lcr(), c.lcr);
        EXPECT_EQ(u.mcr(), 0x0B);
        EXPECT_EQ(m().pic.mask(), 0xA4);
        EXPECT_EQ(m().vector(vector).offset, old_vector.offset);
    }
}

// With every interrupt entry held by other routines the port cannot be
// opened: it, its vector and the interrupt controller stay as they were,
// and the echo sends nothing and says so.
TEST_F(SerialHardware, DemoPortWithoutAFreeEntryIsLeftAsItWas) {
    const pc::InterruptRoutine others[] = {[] { pc::port_in(0x60); }, [] { pc::port_in(0x61); },
                                           [] { pc::port_in(0x62); }, [] { pc::port_in(0x63); }};
    for (uint8_t i = 0; i < 4; ++i)
        ASSERT_TRUE(pc::set_interrupt_routine(static_cast<uint8_t>(0x60 + i), others[i]));
    pc::port_out(0x3FB, 0x80);
    pc::port_out(0x3F8, 0x30);
    pc::port_out(0x3F9, 0x00);
    pc::port_out(0x3FB, 0x1A);
    pc::port_out(0x3F9, 0x05);
    pc::port_out(0x3FC, 0x03);
    pc::port_out(0x21, 0xBC);
    const pc::FarPointer before = m().vector(0x0C);
    emu::Uart& u = m().com(1);
    for (const bool echo : {false, true}) {
        SCOPED_TRACE(echo ? "serial_echo" : "serial_open");
        if (echo)
            EXPECT_EQ(serial_echo(1, 9600, 5), -1);
        else
            EXPECT_FALSE(serial_open(1, 9600));
        EXPECT_EQ(u.divisor(), 0x30);
        EXPECT_EQ(u.lcr(), 0x1A);
        EXPECT_EQ(u.ier(), 0x05);
        EXPECT_EQ(u.mcr(), 0x03);
        EXPECT_EQ(m().pic.mask(), 0xBC);
        EXPECT_EQ(m().vector(0x0C).offset, before.offset);
        EXPECT_EQ(m().vector(0x0C).segment, before.segment);
        EXPECT_TRUE(u.sent.empty());
    }
}

// The echo's wait for the next byte runs on the tick count, which goes back
// to 0 at midnight: a wait over midnight lasts as long as any other.
TEST_F(SerialHardware, EchoWaitsAsLongOverMidnight) {
    constexpr uint32_t ticks_per_day = 0x1800B0;
    constexpr uint32_t never = ticks_per_day;
    struct Case {
        const char* what;
        uint32_t first_tick;
        uint32_t second_byte_after;  // ticks from the start
        int32_t echoed;
    } cases[] = {
        {"second byte in the afternoon", 5000, 4, 2},
        {"second byte after midnight", 0x1800AE, 4, 2},
        {"no second byte, over midnight", 0x1800AE, never, 1},
    };
    // The timer moves on a tick every 30 reads of the count.
    const auto count_now = [this] {
        uint32_t t = 0;
        for (uint32_t i = 0; i < 4; ++i) t |= static_cast<uint32_t>(m().memory()[0x46C + i]) << (8U * i);
        return t;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        auto reads = std::make_shared<uint64_t>(0);
        m().clock = [reads, first = c.first_tick] {
            const uint64_t tick = (first + (*reads)++ / 30) % ticks_per_day;
            return (static_cast<double>(tick) + 0.5) / (1193180.0 / 65536.0);
        };
        const auto elapsed = [&] { return (count_now() + ticks_per_day - c.first_tick) % ticks_per_day; };
        struct Line final : emu::SerialLink {
            std::function<bool()> second_due;
            int given = 0;
            std::string sent;
            std::optional<uint8_t> receive(uint32_t, int) override {
                if (given == 0 || (given == 1 && second_due())) return static_cast<uint8_t>('a' + given++);
                return std::nullopt;
            }
            void send(uint8_t b) override { sent.push_back(static_cast<char>(b)); }
        } line;
        line.second_due = [&] { return elapsed() >= c.second_byte_after; };
        m().com(1).link = &line;
        EXPECT_EQ(serial_echo(1, 9600, 2), c.echoed);
        m().com(1).link = nullptr;
        EXPECT_EQ(line.sent, c.echoed == 2 ? ">ab" : ">a");
        if (c.second_byte_after == never) {
            EXPECT_GE(elapsed(), 55U);  // 3 seconds
        }
    }
}

// Keys that come only after the terminal has looked for them a while.
class LateEsc final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override { return std::nullopt; }
    std::optional<uint8_t> poll_key() override {
        if (++polls < 50) return std::nullopt;
        return 27;
    }
    int polls = 0;
};

TEST_F(SerialHardware, TerminalShowsAndEchoesWhatArrivesAndSendsKeys) {
    InstantLink link("Hi\r\nthere");
    m().com(1).link = &link;
    m().type("k");
    LateEsc keys;
    m().key_source = &keys;
    const std::vector<uint8_t> before = m().screen_dump();
    serial_terminal(1, 9600);
    // The typed key goes out among the echo of what came in.
    std::string echo = link.sent;
    const size_t k = echo.find('k');
    ASSERT_NE(k, std::string::npos);
    echo.erase(k, 1);
    EXPECT_EQ(echo, "Hi\r\nthere");
    EXPECT_EQ(m().screen_dump(), before);  // the screen is given back
    EXPECT_EQ(m().com(1).ier(), 0);
}

TEST_F(SerialHardware, TerminalWindowShowsTheLines) {
    InstantLink link("Hi\r\nthere");
    m().com(1).link = &link;
    struct Watch final : emu::KeySource {
        explicit Watch(emu::Machine& mm) : m(mm) {}
        std::optional<uint8_t> wait_key() override { return std::nullopt; }
        std::optional<uint8_t> poll_key() override {
            if (++polls < 50) return std::nullopt;
            row1 = m.text_at(5, 7, 5);
            row2 = m.text_at(6, 7, 5);
            return 27;
        }
        emu::Machine& m;
        int polls = 0;
        std::string row1, row2;
    } keys(m());
    m().key_source = &keys;
    serial_terminal(1, 9600);
    EXPECT_EQ(keys.row1, "Hi   ");
    EXPECT_EQ(keys.row2, "there");
}

}  // namespace
