#include "platform/host/serial_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Paces received bytes at the line's speed: a byte is due one byte time
// after the previous one. Arrears are kept for a quarter of a second, so
// bytes that came while the program was busy arrive in a burst, as their
// interrupts would have on the real machine.
class PacedLink : public emu::SerialLink {
  public:
    std::optional<uint8_t> receive(uint32_t bits_per_second, int bits_per_byte) override {
        fill();
        const Clock::time_point now = Clock::now();
        if (buffer_.empty() || bits_per_second == 0) {
            last_ = now;
            return std::nullopt;
        }
        const auto byte_time = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bits_per_byte) / bits_per_second));
        const Clock::time_point oldest = now - std::chrono::milliseconds(250);
        if (last_ < oldest) last_ = oldest;
        if (now - last_ < byte_time) return std::nullopt;
        last_ += byte_time;
        const uint8_t b = buffer_.front();
        buffer_.pop_front();
        return b;
    }

  protected:
    virtual void fill() = 0;
    std::deque<uint8_t> buffer_;

  private:
    Clock::time_point last_ = Clock::now();
};

void write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

class TcpLink final : public PacedLink {
  public:
    explicit TcpLink(int fd) : fd_(fd) {}
    ~TcpLink() override { ::close(fd_); }
    void send(uint8_t byte) override { write_all(fd_, &byte, 1); }

  private:
    void fill() override {
        if (closed_) return;
        uint8_t chunk[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer_.insert(buffer_.end(), chunk, chunk + n);
                if (buffer_.size() > (1U << 20)) return;
                continue;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
            if (n < 0 && errno == EINTR) continue;
            return;
        }
    }
    int fd_;
    bool closed_ = false;
};

class FileLink final : public PacedLink {
  public:
    FileLink(int in, int out) : out_(out) {
        uint8_t chunk[4096];
        for (;;) {
            const ssize_t n = ::read(in, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer_.insert(buffer_.end(), chunk, chunk + n);
        }
        ::close(in);
    }
    ~FileLink() override {
        if (out_ >= 0) ::close(out_);
    }
    void send(uint8_t byte) override {
        if (out_ >= 0) write_all(out_, &byte, 1);
    }

  private:
    void fill() override {}
    int out_;
};

bool parse_port(const std::string& s, uint16_t& port) {
    if (s.empty() || s.size() > 5) return false;
    long v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 65535) return false;
    port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

bool valid_serial_spec(const std::string& spec, std::string& error) {
    uint16_t port = 0;
    if (spec.compare(0, 4, "tcp:") == 0 && parse_port(spec.substr(4), port)) return true;
    if (spec.compare(0, 5, "file:") == 0 && spec.size() > 5 && spec[5] != ',') return true;
    error = spec + ": expected tcp:PORT (a peer on 127.0.0.1) or file:IN[,OUT]";
    return false;
}

std::unique_ptr<emu::SerialLink> open_serial_link(const std::string& spec, std::string& error) {
    if (!valid_serial_spec(spec, error)) return nullptr;
    if (spec.compare(0, 4, "tcp:") == 0) {
        uint16_t port = 0;
        parse_port(spec.substr(4), port);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = spec + ": " + std::strerror(errno);
            return nullptr;
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            error =
                spec + ": cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
            return nullptr;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return std::make_unique<TcpLink>(fd);
    }
    const std::string rest = spec.substr(5);
    const size_t comma = rest.find(',');
    const std::string in_path = rest.substr(0, comma);
    const int in = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = spec + ": " + in_path + ": " + std::strerror(errno);
        return nullptr;
    }
    int out = -1;
    if (comma != std::string::npos) {
        const std::string out_path = rest.substr(comma + 1);
        out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0) {
            error = spec + ": " + out_path + ": " + std::strerror(errno);
            ::close(in);
            return nullptr;
        }
    }
    return std::make_unique<FileLink>(in, out);
}

}  // namespace host
