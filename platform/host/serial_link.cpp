#include "platform/host/serial_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Paces received bytes at the line's speed: a byte is due one byte time
// after the previous one. Arrears are kept for a quarter of a second, so
// bytes that came while the program was busy arrive in a burst, as their
// interrupts would have on the real machine.
class PacedLink : public SerialLink {
  public:
    explicit PacedLink(LinkClock clock)
        : clock_(clock ? std::move(clock) : LinkClock(&Clock::now)), last_(clock_()) {}

    std::optional<uint8_t> receive(uint32_t bits_per_second, int bits_per_byte) override {
        const bool after_wait = std::exchange(waited_, false) && buffer_.empty();
        fill();
        const Clock::time_point now = clock_();
        if (buffer_.empty() || bits_per_second == 0) {
            last_ = now;
            return std::nullopt;
        }
        const Clock::duration byte = byte_time(bits_per_second, bits_per_byte);
        // Bytes that came during a wait on the descriptor came just now: the
        // first is due at once, the rest at the line's pace, not in a burst
        // for the time waited.
        if (after_wait && last_ < now - byte) last_ = now - byte;
        const Clock::time_point oldest = now - std::chrono::milliseconds(250);
        if (last_ < oldest) last_ = oldest;
        if (now - last_ < byte) return std::nullopt;
        last_ += byte;
        const uint8_t b = buffer_.front();
        buffer_.pop_front();
        return b;
    }

    // A byte held here is due one byte time after the last; with none held,
    // the descriptor (if any) tells when more come.
    Readiness readiness(uint32_t bits_per_second, int bits_per_byte) override {
        waited_ = true;
        if (buffer_.empty() || bits_per_second == 0) return {wait_descriptor(), std::nullopt};
        const Clock::duration until = last_ + byte_time(bits_per_second, bits_per_byte) - clock_();
        return {-1, std::chrono::duration_cast<std::chrono::nanoseconds>(until)};
    }

  protected:
    virtual void fill() = 0;
    [[nodiscard]] Clock::time_point now() const { return clock_(); }
    // Readable when bytes come in, while none are held (-1: none).
    [[nodiscard]] virtual int wait_descriptor() const = 0;
    std::deque<uint8_t> buffer_;

  private:
    static Clock::duration byte_time(uint32_t bits_per_second, int bits_per_byte) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bits_per_byte) / bits_per_second));
    }
    LinkClock clock_;
    Clock::time_point last_;
    bool waited_ = false;  // readiness was asked: a wait came after it
};

// Bytes a link takes in ahead of the program, at most: a file or a peer that
// sends without end (file:/dev/zero) is read as the program takes its bytes.
constexpr size_t link_buffer_limit = size_t{1} << 16U;

// False, the reason in errno, when not all was written.
bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

class TcpLink final : public PacedLink {
  public:
    TcpLink(int fd, LinkClock clock) : PacedLink(std::move(clock)), fd_(fd) {}
    ~TcpLink() override { ::close(fd_); }
    // A peer that went away takes no more; that ends no run.
    void send(uint8_t byte) override { (void)write_all(fd_, &byte, 1); }

  private:
    void fill() override {
        if (closed_) return;
        uint8_t chunk[512];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffer_.insert(buffer_.end(), chunk, chunk + n);
                if (buffer_.size() >= link_buffer_limit) return;
                continue;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
            if (n < 0 && errno == EINTR) continue;
            return;
        }
    }
    [[nodiscard]] int wait_descriptor() const override { return closed_ ? -1 : fd_; }
    int fd_;
    bool closed_ = false;
};

// The bytes of a file, read as the program takes them: in opened without
// blocking, so that a FIFO whose writer has not come yet holds nothing up.
// A regular file ends at its end; anything else (a FIFO, a device) may
// bring more after a read that found nothing, and is asked again after a
// while.
class FileLink final : public PacedLink {
  public:
    FileLink(int in, int out, std::string out_path, bool regular, LinkClock clock)
        : PacedLink(std::move(clock)),
          in_(in),
          out_(out),
          out_path_(std::move(out_path)),
          regular_(regular) {}
    ~FileLink() override {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }
    void send(uint8_t byte) override {
        if (out_ >= 0 && !write_all(out_, &byte, 1))
            keep_send_error(out_path_ + ": not all written (" + std::strerror(errno) + ")");
    }

  private:
    static constexpr auto retry_after = std::chrono::milliseconds(50);

    void fill() override {
        if (in_ < 0 || buffer_.size() >= link_buffer_limit / 2) return;
        if (writer_gone_ && now() < retry_at_) return;
        uint8_t chunk[4096];
        while (buffer_.size() < link_buffer_limit) {
            const ssize_t n = ::read(in_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.insert(buffer_.end(), chunk, chunk + n);
                writer_gone_ = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                writer_gone_ = false;  // a writer is there and sends nothing now
                return;
            }
            if (n == 0 && !regular_) {
                // A FIFO without a writer (yet, or any more): it reads as
                // ended and polls as hung up, so it is only read again later.
                writer_gone_ = true;
                retry_at_ = now() + retry_after;
                return;
            }
            ::close(in_);  // the end of the file, or an error
            in_ = -1;
            return;
        }
    }
    [[nodiscard]] int wait_descriptor() const override { return writer_gone_ || regular_ ? -1 : in_; }

    int in_;
    int out_;
    std::string out_path_;
    bool regular_;
    bool writer_gone_ = false;
    Clock::time_point retry_at_{};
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

std::unique_ptr<SerialLink> open_serial_link(const std::string& spec, std::string& error, LinkClock clock) {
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
        return std::make_unique<TcpLink>(fd, std::move(clock));
    }
    const std::string rest = spec.substr(5);
    const size_t comma = rest.find(',');
    const std::string in_path = rest.substr(0, comma);
    const int in = ::open(in_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat in_status {};
    if (in < 0 || ::fstat(in, &in_status) != 0) {
        error = spec + ": " + in_path + ": " + std::strerror(errno);
        if (in >= 0) ::close(in);
        return nullptr;
    }
    int out = -1;
    std::string out_path;
    if (comma != std::string::npos) {
        // Without blocking, so that a FIFO with no reader is refused at once
        // (ENXIO) instead of holding the start up; written to as a file.
        out_path = rest.substr(comma + 1);
        out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
        if (out < 0 || ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) & ~O_NONBLOCK) != 0) {
            error = spec + ": " + out_path + ": " +
                    (errno == ENXIO ? std::string("a FIFO with no reader") : std::strerror(errno));
            if (out >= 0) ::close(out);
            ::close(in);
            return nullptr;
        }
    }
    return std::make_unique<FileLink>(in, out, out_path, S_ISREG(in_status.st_mode), std::move(clock));
}

}  // namespace host
