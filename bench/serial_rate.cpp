// The largest receive rate the serial driver sustains on the emulated PC
// while the demo's reader (serial_echo: serial_read in a loop, each byte
// sent back with serial_write) polls. Bytes arrive on COM1 as on a real line,
// when they are due, whether or not the last one was read. The line's clock
// is the emulated processor's: its instruction boundaries (every call into
// the PC layer), so that what is held does not depend on the load of the
// host; the rate in bytes per second follows from the boundaries per second
// this host ran. Past the limit,
// a byte that comes before serial_receive_isr has read the last overruns the
// UART, and one that finds the ring full is dropped by the driver. A rate is
// sustained when every byte comes back, in order. Above it, every byte lost
// must be accounted for: overwritten in the UART (whose overrun the driver
// counts as a line error) or dropped from the full ring (counted by the
// driver); a loss without a count is reported as silent and fails the run.
#include "demo/demo_serial.h"
#include "platform/emu/machine.h"
#include "platform/screen.h"
#include "services/serial.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Byte i is due at boundary i * boundaries_per_byte, counted from the first
// boundary at which the port is ready.
class TimedLink final : public emu::SerialLink {
  public:
    TimedLink(std::vector<uint8_t> bytes, double boundaries_per_byte, const uint64_t& boundaries)
        : bytes_(std::move(bytes)), per_byte_(boundaries_per_byte), boundaries_(boundaries) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (next_ == bytes_.size()) return std::nullopt;
        if (!started_) {
            start_ = boundaries_;
            started_ = true;
        }
        const double due = static_cast<double>(next_) * per_byte_;
        if (static_cast<double>(boundaries_ - start_) < due) return std::nullopt;
        return bytes_[next_++];
    }
    void send(uint8_t byte) override { echoed.push_back(byte); }
    [[nodiscard]] bool waits_for_receiver() const override { return false; }
    [[nodiscard]] size_t delivered() const { return next_; }
    std::vector<uint8_t> echoed;

  private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
    double per_byte_;
    const uint64_t& boundaries_;
    bool started_ = false;
    uint64_t start_ = 0;
};

struct Trial {
    bool sustained = false;
    bool silent_loss = false;
};

double boundaries_per_second = 0;  // of the last trial

Trial run(double per_byte, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(1 + (i * 7) % 255));
    emu::Machine m;
    emu::Attach attached(m);
    scr_restart();
    serial_take_overruns();
    serial_take_line_errors();
    uint64_t boundaries = 0;
    m.on_service = [&boundaries] { ++boundaries; };
    TimedLink link(bytes, per_byte, boundaries);
    m.com(1).link = &link;
    const auto start = std::chrono::steady_clock::now();
    serial_echo(1, 115200, static_cast<uint16_t>(count));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.com(1).link = nullptr;
    boundaries_per_second = static_cast<double>(boundaries) / seconds;
    // The echo starts with the ready mark; the rest must be the bytes sent,
    // some perhaps missing, none out of order or twice.
    const std::vector<uint8_t> back(link.echoed.begin() + (link.echoed.empty() ? 0 : 1), link.echoed.end());
    size_t i = 0;
    bool subsequence = true;
    for (const uint8_t b : back) {
        while (i < count && bytes[i] != b) ++i;
        if (i == count) {
            subsequence = false;
            break;
        }
        ++i;
    }
    // Bytes the line had not sent when the echo gave up waiting are not the
    // driver's to lose.
    const size_t lost = link.delivered() - std::min(link.delivered(), back.size());
    const uint16_t dropped = serial_take_overruns();
    const uint16_t line_errors = serial_take_line_errors();
    const int uart_overruns = m.com(1).overruns;
    Trial t;
    t.sustained = subsequence && back.size() == count;
    // Each byte lost is one the UART overwrote or the driver dropped; the
    // driver sees the UART's overruns in its status register.
    const bool accounted = subsequence && lost == static_cast<size_t>(uart_overruns) + dropped &&
                           (uart_overruns == 0 || line_errors > 0);
    t.silent_loss = !accounted;
    std::printf("  a byte every %7.2f boundaries: %s", per_byte, t.sustained ? "all back" : "lost");
    if (!t.sustained)
        std::printf(
            " %zu of %zu sent; counted: %u UART overrun reports, %u dropped from the full ring"
            " (the UART overwrote %d)%s",
            lost, link.delivered(), line_errors, dropped, uart_overruns,
            accounted ? "" : " - NOT ACCOUNTED FOR");
    std::printf("\n");
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30000;
    bool silent = false;
    auto sustained = [&](double per_byte) {
        const Trial t = run(per_byte, count);
        silent = silent || t.silent_loss;
        return t.sustained;
    };
    // Fewest boundaries between bytes that still lose nothing.
    double held = 256;
    double lost = 256;
    while (sustained(lost) && lost > 0.5) {
        held = lost;
        lost /= 2;
    }
    if (held == lost) {
        std::printf("FAILED: bytes were lost even at a byte every %.0f boundaries\n", held);
        return 1;
    }
    for (int i = 0; i < 6; ++i) {
        const double mid = (held + lost) / 2;
        if (sustained(mid))
            held = mid;
        else
            lost = mid;
    }
    std::printf("far past the limit, where the UART overruns too:\n");
    sustained(1.5);
    sustained(held);  // the rate of the limit itself, on this host
    const double rate = boundaries_per_second / held;
    std::printf(
        "limit: a byte every %.2f boundaries of the emulated processor; at the %.3g boundaries a second\n"
        "this host ran, %.0f bytes/s (%.0f kbit/s at 10 bits a byte)\n",
        held, boundaries_per_second, rate, rate * 10 / 1000);
    std::printf("for comparison, a 115200 baud line carries 11520 bytes/s\n");
    if (silent) {
        std::printf("FAILED: bytes were lost without being counted\n");
        return 1;
    }
    std::printf("every byte lost was counted\n");
    return 0;
}
