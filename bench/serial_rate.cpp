// The largest receive rate the serial driver sustains on the emulated PC
// while the demo's reader (serial_echo: serial_read in a loop, each byte
// sent back with serial_write) polls: bytes arrive on COM1 at a set rate in
// host time, each taken by serial_receive_isr; a rate is sustained when every
// byte comes back, in order. Prints the rates tried and the largest one held.
#include "demo/demo_serial.h"
#include "platform/emu/machine.h"
#include "platform/screen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Bytes due at start + i / rate, whatever line speed the program set.
class TimedLink final : public emu::SerialLink {
  public:
    TimedLink(std::vector<uint8_t> bytes, double rate) : bytes_(std::move(bytes)), rate_(rate) {}
    std::optional<uint8_t> receive(uint32_t, int) override {
        if (next_ == bytes_.size()) return std::nullopt;
        if (!started_) {
            start_ = Clock::now();
            started_ = true;
        }
        const double due = static_cast<double>(next_) / rate_;
        if (std::chrono::duration<double>(Clock::now() - start_).count() < due) return std::nullopt;
        return bytes_[next_++];
    }
    void send(uint8_t byte) override { echoed.push_back(byte); }
    std::vector<uint8_t> echoed;
    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  private:
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
    double rate_;
    bool started_ = false;
    Clock::time_point start_;
};

bool sustained(double rate, size_t count) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(1 + (i * 7) % 255));
    emu::Machine m;
    emu::Attach attached(m);
    scr_restart();
    TimedLink link(bytes, rate);
    m.com(1).link = &link;
    serial_echo(1, 115200, static_cast<uint16_t>(count));
    // The echo starts with the ready mark.
    const bool ok =
        link.echoed.size() == count + 1 && std::equal(bytes.begin(), bytes.end(), link.echoed.begin() + 1);
    std::printf("  %10.0f bytes/s: %s\n", rate, ok ? "all back" : "lost");
    if (!ok) {
        size_t i = 0;
        while (i < count && i + 1 < link.echoed.size() && link.echoed[i + 1] == bytes[i]) ++i;
        std::printf("    echoed %zu, first difference at %zu, overruns %d, %.2f s\n", link.echoed.size(), i,
                    m.com(1).overruns, link.seconds());
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 30000;
    double low = 1000;
    double high = 1000;
    while (sustained(high, count) && high < 1e8) {
        low = high;
        high *= 4;
    }
    for (int i = 0; i < 8; ++i) {
        const double mid = (low + high) / 2;
        if (sustained(mid, count))
            low = mid;
        else
            high = mid;
    }
    std::printf("largest receive rate held without loss: %.0f bytes/s (%.0f kbit/s at 10 bits a byte)\n", low,
                low * 10 / 1000);
    std::printf("for comparison, a 115200 baud line carries 11520 bytes/s\n");
    return 0;
}
