// The emulated 8250 UARTs and 8259 interrupt controller as a driver sees
// them through ports, and the demo's port set-up and its undoing.
#include "demo/demo_serial.h"
#include "fixture.h"
#include "platform/pc.h"
#include "services/serial.h"

#include <deque>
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
        {"parity error", 0x05, "e", emu::Uart::lsr_parity_error, 0x06, 0x65},
        {"framing error, receive interrupt only", 0x01, "f", emu::Uart::lsr_framing_error, 0x04, 0x69},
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
    pc::set_interrupt_routine(0x0C, [] {
        order += '1';
        pc::port_in(0x3F8);
        pc::port_out(0x20, 0x20);
    });
    pc::set_interrupt_routine(0x0B, [] {
        order += '2';
        pc::port_in(0x2F8);
        pc::port_out(0x20, 0x20);
    });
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
    serial_open(1, 19200);
    boot();  // the next program, on a machine of its own
    pc::port_out(0x3FB, 0x80);
    pc::port_out(0x3F8, 0x18);
    pc::port_out(0x3FB, 0x1B);
    pc::port_out(0x3FC, 0x03);
    serial_open(2, 9600);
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

        serial_open(com, 19200);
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
