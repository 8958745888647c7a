// The serial driver on the emulated PC: bytes come in on the emulated UART,
// the installed serial_receive_isr queues them, serial_read hands them out.
#include "services/serial.h"

#include "fixture.h"
#include "platform/pc.h"
#include "tests/serial_open.h"

#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

// A selector of serial_port and the emulated port it must reach.
struct Port {
    int16_t selector;
    serial_line::Port line;
};
constexpr Port com1{1, serial_line::com1};
constexpr Port com2{0, serial_line::com2};

class SerialTest : public MachineTest {
  protected:
    // What a program does to use the driver: 9600 8N1, receive interrupts
    // only, OUT2, the routine on the port's vector, the line unmasked.
    void open(const Port& p) {
        serial_port = p.selector;
        ASSERT_TRUE(serial_line::open(p.line));
    }

    void receive(const std::vector<uint8_t>& bytes, int com = 1, uint8_t errors = 0) {
        for (const uint8_t b : bytes) m().receive_serial(com, b, errors);
    }

    std::vector<int16_t> read_all(size_t n) {
        std::vector<int16_t> got;
        for (size_t i = 0; i < n; ++i) got.push_back(serial_read());
        return got;
    }
};

TEST_F(SerialTest, EmptyRingGivesMinusOneAndResetsTheIndices) {
    serial_head = 17;
    serial_tail = 17;
    EXPECT_EQ(serial_read(), -1);
    EXPECT_EQ(serial_head, 0);
    EXPECT_EQ(serial_tail, 0);
}

TEST_F(SerialTest, ZeroBytesReadAsNothingOrAsZero) {
    struct Case {
        const char* reader;
        int16_t (*read)();
        std::vector<int16_t> results;
    } cases[] = {{"serial_read", serial_read, {65, -1, 66, -1}},
                 {"serial_read_byte", serial_read_byte, {65, 0, 66, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        SetUp();
        open(com1);
        receive({65, 0, 66});
        std::vector<int16_t> got;
        for (size_t i = 0; i < c.results.size(); ++i) got.push_back(c.read());
        EXPECT_EQ(got, c.results);
        EXPECT_EQ(m().interrupts_taken, (std::vector<uint8_t>{0x0C, 0x0C, 0x0C}));
    }
}

TEST_F(SerialTest, EachInterruptReadsTheStatusAndDataRegistersOnceAndEndsTheInterrupt) {
    open(com1);
    m().port_log.clear();
    receive({'A', 'B'});
    std::vector<std::pair<uint16_t, bool>> accesses;
    for (const emu::PortAccess& a : m().port_log) accesses.emplace_back(a.port, a.write);
    EXPECT_EQ(
        accesses,
        (std::vector<std::pair<uint16_t, bool>>{
            {0x3FD, false}, {0x3F8, false}, {0x20, true}, {0x3FD, false}, {0x3F8, false}, {0x20, true}}));
    EXPECT_EQ(m().port_log[2].value, 0x20);
    EXPECT_EQ(m().pic.in_service(), 0);
}

// An interrupt on the port's line with no byte in the receiver (another
// device on a shared line, or a spurious one) queues nothing, not the byte
// the data register still holds, and still ends the interrupt.
TEST_F(SerialTest, InterruptWithoutAByteQueuesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> before;  // bytes received first
    } cases[] = {{"nothing received yet", {}}, {"after a byte", {'a'}}, {"after two bytes", {'a', 'b'}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        open(com1);
        receive(c.before);
        const int eoi = m().pic.end_of_interrupts;
        m().pic.set_line(4, false);
        m().pic.set_line(4, true);  // the line raised by someone else
        pc::port_in(0x21);          // a boundary: the interrupt is taken
        EXPECT_EQ(m().interrupts_taken.size(), c.before.size() + 1);
        EXPECT_EQ(m().pic.end_of_interrupts, eoi + 1);
        EXPECT_EQ(m().pic.in_service(), 0);
        std::vector<int16_t> want(c.before.begin(), c.before.end());
        want.push_back(-1);
        std::vector<int16_t> got;
        for (size_t i = 0; i < want.size(); ++i) got.push_back(serial_read_byte());
        EXPECT_EQ(got, want);
        EXPECT_EQ(serial_line_errors, 0);
    }
}

// A real line as fast as the routine: a byte comes at every boundary, the
// routine's own included.
class FloodLink final : public emu::SerialLink {
  public:
    explicit FloodLink(size_t count) : left_(count) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (left_ == 0 || (++asked_ & 1U) == 0) return std::nullopt;  // one a boundary
        --left_;
        return 'f';
    }
    void send(uint8_t) override {}
    [[nodiscard]] bool waits_for_receiver() const override { return false; }

  private:
    size_t left_;
    unsigned asked_ = 0;
};

// The next byte's interrupt waits for the routine's return: it does not
// nest inside the routine that ended the last one, which would take another
// frame of the routine's stack for each byte of a fast line.
TEST_F(SerialTest, NextInterruptWaitsForTheRoutinesReturn) {
    open(com1);
    FloodLink line(200);
    m().com(1).link = &line;
    pc::port_in(0x21);  // a boundary: the flood comes
    m().com(1).link = nullptr;
    EXPECT_GT(m().interrupts_taken.size(), 20U);
    EXPECT_EQ(m().deepest_routine_nesting, 1);
    EXPECT_GT(serial_read(), 0);
}

// Bytes received with none read, from an empty ring whose indices start at
// the given slot: at most 4095 wait and come out in order; the rest are
// dropped, the waiting ones kept, and each dropped byte is counted.
TEST_F(SerialTest, FullRingKeepsWhatWaitsAndCountsWhatItDrops) {
    struct Case {
        uint16_t start;
        size_t received;
        size_t kept;
        uint16_t dropped;
    } cases[] = {
        {0, 4094, 4094, 0},    {0, 4095, 4095, 0},    {0, 4096, 4095, 1},
        {0, 4097, 4095, 2},    {0, 5000, 4095, 905},  {4000, 4095, 4095, 0},
        {4000, 4096, 4095, 1}, {4095, 4100, 4095, 5}, {0, 8191, 4095, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from slot " << c.start << ", " << c.received << " received");
        SetUp();
        open(com2);
        serial_head = serial_tail = c.start;
        std::vector<uint8_t> sent;
        for (size_t i = 0; i < c.received; ++i) sent.push_back(static_cast<uint8_t>(1 + i % 251));
        receive(sent, 2);
        EXPECT_EQ(m().interrupts_taken.size(), c.received);  // each byte taken by its interrupt
        EXPECT_EQ(serial_overruns, c.dropped);
        std::vector<uint8_t> got;
        for (int16_t b = serial_read_byte(); b >= 0; b = serial_read_byte())
            got.push_back(static_cast<uint8_t>(b));
        EXPECT_EQ(got, std::vector<uint8_t>(sent.begin(), sent.begin() + static_cast<ptrdiff_t>(c.kept)));
        EXPECT_EQ(serial_take_overruns(), c.dropped);
        EXPECT_EQ(serial_overruns, 0);  // taken: counted afresh from here
        EXPECT_EQ(serial_line_errors, 0);
        receive({'Z'}, 2);
        EXPECT_EQ(serial_read(), 'Z');  // room again, from slot 0
        EXPECT_EQ(serial_head, 1);
    }
}

// Line errors the UART reports in its status register are counted once per
// byte, and the byte is stored as received; the overrun of the UART itself
// (a byte arriving before the last was read) loses that byte and is counted
// too. The counts stop at 65535.
TEST_F(SerialTest, LineErrorsAreCounted) {
    struct Case {
        const char* what;
        uint16_t before;
        std::vector<uint8_t> arrive;
        uint8_t errors;
        bool interrupts_off;  // while the bytes arrive
        std::vector<int16_t> read;
        uint16_t counted;
    } cases[] = {
        {"clean bytes", 0, {'a', 'b'}, 0, false, {'a', 'b'}, 0},
        {"parity error", 0, {'a', 'b'}, uart::lsr_parity_error, false, {'a', 'b'}, 2},
        {"framing error", 0, {'c'}, uart::lsr_framing_error, false, {'c'}, 1},
        {"parity and framing error",
         0,
         {'d'},
         uart::lsr_parity_error | uart::lsr_framing_error,
         false,
         {'d'},
         1},
        {"UART overrun", 0, {'1', '2', '3'}, 0, true, {'3'}, 1},
        {"count stops at 65535",
         65534,
         {'e', 'f', 'g'},
         uart::lsr_framing_error,
         false,
         {'e', 'f', 'g'},
         65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        open(com1);
        serial_line_errors = c.before;
        if (c.interrupts_off) pc::disable_interrupts();
        receive(c.arrive, 1, c.errors);
        pc::enable_interrupts();
        EXPECT_EQ(read_all(c.read.size() + 1), [&] {
            std::vector<int16_t> want = c.read;
            want.push_back(-1);
            return want;
        }());
        EXPECT_EQ(serial_take_line_errors(), c.counted);
        EXPECT_EQ(serial_line_errors, 0);
        EXPECT_EQ(serial_overruns, 0);
    }
}

TEST_F(SerialTest, TakingACountLeavesInterruptsEnabled) {
    for (uint16_t (*take)() : {serial_take_overruns, serial_take_line_errors}) {
        pc::disable_interrupts();
        take();
        EXPECT_TRUE(m().interrupts_enabled);
    }
}

TEST_F(SerialTest, ReadsWrapAroundTheEndOfTheRing) {
    open(com1);
    serial_head = serial_tail = 4094;
    receive({'a', 'b', 'c'});
    EXPECT_EQ(serial_head, 1);
    EXPECT_EQ(read_all(4), (std::vector<int16_t>{'a', 'b', 'c', -1}));
}

TEST_F(SerialTest, SelectorPicksTheUartForSendingAndReceiving) {
    struct Case {
        int16_t selector;
        int com;
        uint16_t base;
    } cases[] = {{1, 1, 0x3F8}, {0, 2, 0x2F8}, {2, 2, 0x2F8}, {-1, 2, 0x2F8}, {257, 2, 0x2F8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        boot();
        serial_port = c.selector;
        m().port_log.clear();
        EXPECT_EQ(serial_write(0x1A5), 0x1A5);
        EXPECT_EQ(m().com(c.com).sent, std::vector<uint8_t>{0xA5});
        ASSERT_EQ(m().port_log.size(), 2U);
        EXPECT_EQ(m().port_log[0].port, c.base + 5);
        EXPECT_FALSE(m().port_log[0].write);
        EXPECT_EQ(m().port_log[1].port, c.base);
        EXPECT_TRUE(m().port_log[1].write);
        EXPECT_EQ(m().port_log[1].value, 0xA5);
    }
}

TEST_F(SerialTest, WriteWaitsForTheTransmitterHoldingRegister) {
    serial_port = 1;
    // The emulated transmitter is empty at once; the loop must still read
    // the status register before it writes.
    m().port_log.clear();
    serial_write('k');
    ASSERT_GE(m().port_log.size(), 2U);
    EXPECT_EQ(m().port_log.front().port, 0x3FD);
    EXPECT_TRUE(m().port_log.front().value & 0x20);
}

TEST_F(SerialTest, InterruptNeedsEnableOut2UnmaskAndInterruptFlag) {
    struct Case {
        const char* missing;
        uint8_t ier;
        uint8_t mcr;
        bool unmask;
        bool interrupts;
        bool taken;
    } cases[] = {
        {"nothing", 0x01, 0x0B, true, true, true},
        {"receive enable", 0x00, 0x0B, true, true, false},
        {"OUT2", 0x01, 0x03, true, true, false},
        {"unmasked line", 0x01, 0x0B, false, true, false},
        {"interrupt flag", 0x01, 0x0B, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        SetUp();
        serial_port = 1;
        ASSERT_TRUE(pc::set_interrupt_routine(uart::com1_vector, serial_receive_isr));
        pc::port_out(uart::com1_base + uart::interrupt_enable, c.ier);
        pc::port_out(uart::com1_base + uart::modem_control, c.mcr);
        if (c.unmask) pc::port_out(pic::mask, 0xE8);  // IRQ 4 unmasked
        if (!c.interrupts) pc::disable_interrupts();
        receive({'q'});
        EXPECT_EQ(m().interrupts_taken.size(), c.taken ? 1U : 0U);
        EXPECT_EQ(serial_head, c.taken ? 1 : 0);
        EXPECT_EQ(m().com(1).holds_byte(), !c.taken);
    }
}

TEST_F(SerialTest, PendingInterruptIsTakenWhenInterruptsComeBackOn) {
    open(com1);
    pc::disable_interrupts();
    receive({'p'});
    EXPECT_TRUE(m().interrupts_taken.empty());
    pc::enable_interrupts();
    EXPECT_EQ(m().interrupts_taken.size(), 1U);
    EXPECT_EQ(serial_read(), 'p');
}

TEST_F(SerialTest, ReadReturnsWithInterruptsEnabled) {
    open(com1);
    for (const bool with_byte : {false, true}) {
        SCOPED_TRACE(with_byte);
        if (with_byte) receive({'w'});
        pc::disable_interrupts();
        serial_read();
        EXPECT_TRUE(m().interrupts_enabled);
    }
}

// A line that delivers its bytes at pseudo-random instruction boundaries,
// in bursts, whenever the receiver is free.
class RandomLink final : public emu::SerialLink {
  public:
    explicit RandomLink(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (next_ == bytes_.size() || dice_() % 4 != 0) return std::nullopt;
        return bytes_[next_++];
    }
    void send(uint8_t) override {}
    [[nodiscard]] bool done() const { return next_ == bytes_.size(); }

  private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
    std::minstd_rand dice_{12345};
};

TEST_F(SerialTest, InterruptsDuringReadsLoseAndDuplicateNothing) {
    std::vector<uint8_t> sent(30000);
    std::minstd_rand gen(7);
    for (uint8_t& b : sent) b = static_cast<uint8_t>(1 + gen() % 255);
    std::memset(serial_ring, 0xEE, sizeof serial_ring);  // poison: stale slots show
    RandomLink link(sent);
    open(com1);
    m().com(1).link = &link;
    // The reader alternates between work that lets a backlog of up to
    // about 500 bytes build up and reading it away.
    std::vector<uint8_t> got;
    for (int round = 0; got.size() < sent.size() && round < 100000; ++round) {
        const unsigned work = gen() % 1500;
        for (unsigned i = 0; i < work; ++i) pc::peek_byte(0x40, 0x10);
        const unsigned reads = 1 + gen() % 2000;
        for (unsigned i = 0; i < reads; ++i) {
            const int16_t b = serial_read();
            if (b > 0) got.push_back(static_cast<uint8_t>(b));
        }
    }
    m().com(1).link = nullptr;
    EXPECT_TRUE(link.done());
    EXPECT_EQ(got, sent);
    EXPECT_EQ(m().com(1).overruns, 0);
}

TEST_F(SerialTest, SecondInterruptWaitsForTheEndOfTheFirst) {
    static int entries;
    entries = 0;
    serial_port = 1;
    // A routine that takes the byte but forgets the end of interrupt.
    ASSERT_TRUE(pc::set_interrupt_routine(uart::com1_vector, [] {
        ++entries;
        pc::port_in(uart::com1_base + uart::data);
    }));
    pc::port_out(uart::com1_base + uart::interrupt_enable, uart::ier_received);
    pc::port_out(uart::com1_base + uart::modem_control, uart::mcr_out2);
    pc::port_out(pic::mask, 0xE8);  // IRQ 4 unmasked
    receive({'a', 'b'});
    EXPECT_EQ(entries, 1);
    pc::port_out(pic::command, pic::end_of_interrupt);
    pc::enable_interrupts();
    EXPECT_EQ(entries, 2);
}

// Routines that say which of them ran.
int routine_ran = -1;
template <int N>
void routine() {
    routine_ran = N;
}

// Four entries, one per routine, as on DOS: a routine installed again
// reuses its entry; a fifth is refused and displaces none of the four.
TEST_F(SerialTest, FifthInterruptRoutineIsRefused) {
    const pc::InterruptRoutine routines[] = {routine<0>, routine<1>, routine<2>, routine<3>};
    for (uint8_t i = 0; i < 4; ++i)
        EXPECT_TRUE(pc::set_interrupt_routine(static_cast<uint8_t>(0x60 + i), routines[i]));
    EXPECT_TRUE(pc::set_interrupt_routine(0x64, routine<0>));
    EXPECT_EQ(m().vector(0x64).offset, m().vector(0x60).offset);
    const pc::FarPointer before = m().vector(0x65);
    EXPECT_FALSE(pc::set_interrupt_routine(0x65, routine<4>));
    EXPECT_EQ(m().vector(0x65).offset, before.offset);
    EXPECT_EQ(m().vector(0x65).segment, before.segment);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        RegisterBlock r{};
        m().interrupt(static_cast<uint8_t>(0x60 + i), r, r);
        EXPECT_EQ(routine_ran, i);
    }
}

TEST_F(SerialTest, RoutineIsInstalledThroughDos) {
    ASSERT_TRUE(pc::set_interrupt_routine(0x0B, serial_receive_isr));
    const auto dos = m().calls_to(0x21);
    ASSERT_EQ(dos.size(), 1U);
    EXPECT_EQ(dos[0].in.ax, 0x250B);
    const pc::FarPointer v = pc::get_interrupt_vector(0x0B);
    EXPECT_EQ(v.offset, dos[0].in.dx);
    EXPECT_EQ(m().calls_to(0x21).back().in.ax, 0x350B);
}

}  // namespace
