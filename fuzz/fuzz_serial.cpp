// The serial driver's ring under any schedule of received bytes, reads and
// writes, with the driver installed as a program installs it. Two kinds of
// input, chosen by the first byte:
// - bytes handed to the UART one at a time (interrupts on or off, zero bytes,
//   backlogs past the ring's capacity), from a ring empty or already
//   holding bytes from any slot on: after every step serial_head,
//   serial_tail and the count of dropped bytes equal those of a model of
//   the ring, and every read returns what the model does;
// - a line that delivers up to 4000 bytes at instruction boundaries chosen
//   by the input while the reader reads and works: every byte arrives once
//   and in order.
// Always: serial_read returns with interrupts enabled, serial_write sends the
// low byte and returns its argument, nothing outside video memory changes
// but the vector the driver is installed on.
#include "fuzz/support.h"
#include "platform/pc.h"
#include "services/serial.h"
#include "tests/serial_open.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using serial_line::Port;

void install(const Port& p) { fuzz::check(serial_line::open(p), "the interrupt routine was refused"); }

void check_indices(const char* when) {
    fuzz::check(serial_head < serial_ring_size && serial_tail < serial_ring_size, [&] {
        return std::string("ring index outside the ring ") + when + ": head " + std::to_string(serial_head) +
               ", tail " + std::to_string(serial_tail);
    });
}

int16_t checked_read() {
    const int16_t b = serial_read();
    fuzz::check(emu::machine().interrupts_enabled, "serial_read returned with interrupts disabled");
    fuzz::check(b == -1 || (b >= 1 && b <= 255), [&] { return "serial_read returned " + std::to_string(b); });
    check_indices("after serial_read");
    return b;
}

// A line whose bytes arrive at the boundaries the input picks (none: a line
// that stays quiet), and that keeps count of the bytes sent on it.
class ScheduledLink final : public emu::SerialLink {
  public:
    ScheduledLink() = default;
    ScheduledLink(std::string bytes, std::string schedule)
        : bytes_(std::move(bytes)), schedule_(std::move(schedule)) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        const bool now = schedule_.empty() || (schedule_[tick_++ % schedule_.size()] & 1) != 0;
        if (next_ == bytes_.size() || !now) return std::nullopt;
        return static_cast<uint8_t>(bytes_[next_++]);
    }
    void send(uint8_t byte) override {
        last_sent = byte;
        ++sends;
    }
    [[nodiscard]] bool done() const { return next_ == bytes_.size(); }
    uint8_t last_sent = 0;
    long sends = 0;

  private:
    std::string bytes_;
    std::string schedule_;
    size_t next_ = 0;
    size_t tick_ = 0;
};

void checked_write(const ScheduledLink& link, int16_t value) {
    const long before = link.sends;
    fuzz::check(serial_write(value) == value, "serial_write changed its argument");
    fuzz::check(link.sends == before + 1 && link.last_sent == static_cast<uint8_t>(value & 0xFF),
                "serial_write did not send the low byte once");
}

// The ring as the driver's algorithm keeps it: a byte that finds 4095
// waiting is dropped and counted.
struct Ring {
    std::array<uint8_t, serial_ring_size> slots{};
    uint16_t head = 0, tail = 0;
    uint16_t dropped = 0;
    [[nodiscard]] size_t waiting() const { return (head + serial_ring_size - tail) % serial_ring_size; }
    void store(uint8_t b) {
        const auto next = static_cast<uint16_t>((head + 1) % serial_ring_size);
        if (next == tail) {
            if (dropped != 0xFFFF) ++dropped;
            return;
        }
        slots[head] = b;
        head = next;
    }
    int16_t read() {
        if (head == tail) {
            head = tail = 0;
            return -1;
        }
        const uint8_t b = slots[tail];
        tail = static_cast<uint16_t>((tail + 1) % serial_ring_size);
        return b == 0 ? int16_t{-1} : int16_t{b};
    }
};

// How many bytes arrive or are read in one go: a few, or about a ring's
// worth (not when the input has run out, where every choice reads as 0:
// an input's end is not to cost thousands of interrupts).
size_t burst(FuzzedDataProvider& in) {
    return in.ConsumeIntegralInRange(0, 7) == 7 ? in.ConsumeIntegralInRange<size_t>(4090, 4100)
                                                : in.ConsumeIntegralInRange<size_t>(1, 40);
}

// Bytes that arrive in one input at most: two rings' worth, enough to fill
// an empty ring and overrun it, then drain it and fill it again. Each byte
// costs its interrupt; a few long bursts would otherwise set the inputs'
// pace. A full ring, a wrap of its indices and the limit of the count of
// dropped bytes are reached from a start near them instead.
constexpr size_t arrivals_per_input = 2U * serial_ring_size;

// The driver's state as a program may find it after earlier bytes: the ring
// empty, or holding bytes from any slot on (mostly nearly full), and none or
// nearly FFFFh dropped bytes counted, where the count stops. The model
// starts in the same state.
void start_state(Ring& model, FuzzedDataProvider& in) {
    if (in.ConsumeBool()) {
        const auto first = in.ConsumeIntegralInRange<uint16_t>(0, serial_ring_size - 1);
        const auto waiting =
            in.ConsumeBool() ? in.ConsumeIntegralInRange<uint16_t>(serial_ring_size - 9, serial_ring_size - 1)
                             : in.ConsumeIntegralInRange<uint16_t>(0, serial_ring_size - 1);
        model.head = model.tail = first;
        for (uint16_t i = 0; i < waiting; ++i) model.store(static_cast<uint8_t>(i * 7U + 1U));
        for (uint16_t i = 0; i < waiting; ++i) {
            const auto slot = static_cast<uint16_t>((first + i) % serial_ring_size);
            serial_ring[slot] = model.slots[slot];
        }
        serial_head = model.head;
        serial_tail = model.tail;
    }
    if (in.ConsumeBool()) model.dropped = static_cast<uint16_t>(0xFFFF - in.ConsumeIntegralInRange(0, 8));
    serial_overruns = model.dropped;
}

void single_bytes(fuzz::Pc& pc, const Port& port, FuzzedDataProvider& in) {
    emu::Machine& m = pc.m();
    ScheduledLink quiet;  // on the line only while a byte is sent, to see it
    Ring model;
    start_state(model, in);
    size_t arrivals_left = arrivals_per_input;
    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1: {  // bytes arrive, each taken by its interrupt at once
                const size_t n = std::min(burst(in), arrivals_left);
                arrivals_left -= n;
                const uint8_t first = in.ConsumeIntegral<uint8_t>();
                for (size_t i = 0; i < n; ++i) {
                    const auto b = static_cast<uint8_t>(first + i);
                    m.receive_serial(port.com, b);
                    model.store(b);
                }
                break;
            }
            case 2:
            case 3: {
                // Reads past the ring's end: a few, as each of them finds
                // the same empty ring.
                const size_t n = std::min(burst(in), model.waiting() + 3);
                for (size_t i = 0; i < n; ++i) {
                    const int16_t want = model.read();
                    const int16_t got = checked_read();
                    fuzz::check(got == want, [&] {
                        return "serial_read gave " + std::to_string(got) + ", the ring held " +
                               std::to_string(want);
                    });
                }
                break;
            }
            case 4: {  // bytes arrive with interrupts off: the UART keeps the last
                pc::disable_interrupts();
                const size_t n = in.ConsumeIntegralInRange<size_t>(1, 3);
                uint8_t last = 0;
                for (size_t i = 0; i < n; ++i) {
                    last = in.ConsumeIntegral<uint8_t>();
                    m.receive_serial(port.com, last);
                }
                pc::enable_interrupts();
                model.store(last);
                break;
            }
            default:
                m.com(port.com).link = &quiet;
                checked_write(quiet, in.ConsumeIntegral<int16_t>());
                m.com(port.com).link = nullptr;
                break;
        }
        check_indices("after a step");
        fuzz::check(serial_head == model.head && serial_tail == model.tail, [&] {
            return "ring indices " + std::to_string(serial_head) + "/" + std::to_string(serial_tail) +
                   ", the model has " + std::to_string(model.head) + "/" + std::to_string(model.tail);
        });
        fuzz::check(serial_overruns == model.dropped, [&] {
            return std::to_string(serial_overruns) + " bytes counted as dropped, the model dropped " +
                   std::to_string(model.dropped);
        });
    }
}

void stream(fuzz::Pc& pc, const Port& port, FuzzedDataProvider& in) {
    emu::Machine& m = pc.m();
    std::string sent = in.ConsumeRandomLengthString(4000);
    for (char& c : sent)
        if (c == 0) c = 1;  // a zero byte reads as an empty ring
    std::string schedule = in.ConsumeRandomLengthString(64);
    schedule.push_back(1);  // the line delivers at some boundary of every round
    ScheduledLink link(sent, schedule);
    m.com(port.com).link = &link;
    std::string got;
    auto take = [&] {
        const int16_t b = checked_read();
        if (b > 0) got.push_back(static_cast<char>(b));
    };
    while (in.remaining_bytes() > 0) {
        const auto count = in.ConsumeIntegralInRange(0, 200);
        switch (in.ConsumeIntegralInRange(0, 2)) {
            case 0:
                for (int i = 0; i < count; ++i) take();
                break;
            case 1:
                for (int i = 0; i < count; ++i) pc::peek_byte(0x40, 0x10);  // other work
                break;
            default: checked_write(link, static_cast<int16_t>(count)); break;
        }
    }
    // The rest comes while the reader only reads: each read asks the line at
    // least once, and the line delivers at one ask of each round of its
    // schedule at the latest.
    const size_t reads = (sent.size() + 1) * schedule.size() + 10;
    for (size_t i = 0; i < reads && !(link.done() && serial_head == serial_tail); ++i) take();
    m.com(port.com).link = nullptr;
    fuzz::check(link.done(), "the line could not deliver its bytes");
    fuzz::check(got == sent, [&] {
        return std::to_string(sent.size()) + " bytes sent, " + std::to_string(got.size()) +
               " read, or not in order";
    });
    fuzz::check(m.com(port.com).overruns == 0, "the UART overran");
    fuzz::check(serial_overruns == 0 && serial_line_errors == 0, "losses counted where nothing was lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    fuzz::Pc pc;
    // The selector: 1 is COM1, every other value COM2.
    constexpr int16_t selectors[] = {1, 0, 2, -1, 32767};
    serial_port = selectors[in.ConsumeIntegralInRange<size_t>(0, 4)];
    const Port& port = serial_port == 1 ? serial_line::com1 : serial_line::com2;
    std::memset(serial_ring, 0xEE, sizeof serial_ring);  // stale slots would show
    install(port);
    if ((data[0] & 1U) == 0)
        single_bytes(pc, port, in);
    else
        stream(pc, port, in);
    check_indices("at the end");
    pc.check_memory();
    return 0;
}
