// The plain-line presenter, for a terminal that cannot move the cursor
// (TERM=dumb): the rows of the emulated screen that changed, printed as
// lines; keys read one byte each from the terminal in its non-canonical mode.
#include "platform/host/line_presenter.h"

#include "platform/host/cp437.h"
#include "platform/host/terminal_guard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

namespace host {
namespace {

// The screen on a terminal that cannot move the cursor: the text of the rows
// that changed since they were last printed, as plain lines, whenever the
// program waits for a key and at the end; keys one byte each, without echo
// (the program shows what it takes). Rows that became blank are left out.
class LinePresenter final : public Presenter {
  public:
    LinePresenter(emu::Machine& machine, int in, int out, int own_fd)
        : machine_(machine), in_fd_(in), out_fd_(out), own_fd_(own_fd), utf8_(utf8_locale()) {
        beeps_heard_ = machine.beeps;
    }
    LinePresenter(const LinePresenter&) = delete;
    LinePresenter& operator=(const LinePresenter&) = delete;
    ~LinePresenter() override {
        finish();
        if (own_fd_ >= 0) ::close(own_fd_);
    }

    void refresh() override {
        if (!finished_) print_changed_rows();
    }
    [[nodiscard]] bool shows_screen() const override { return machine_.video_used; }
    [[nodiscard]] bool frame_stays() const override { return true; }
    // What the plain lines said is on the screen now: not printed again.
    void plain_output_written() override { shown_ = rows(); }

    void finish() override {
        if (finished_) return;
        print_changed_rows();
        finished_ = true;
        if (started_) {
            restore_terminal_now();
            unguard_terminal();
        }
    }

    std::optional<uint8_t> wait_key() override { return next_code(true); }
    std::optional<uint8_t> poll_key() override {
        if (std::chrono::steady_clock::now() - last_print_ >= poll_print_interval) print_changed_rows();
        return next_code(false);
    }

  private:
    static constexpr auto poll_print_interval = std::chrono::milliseconds(500);

    [[nodiscard]] std::array<std::string, screen_rows> rows() const {
        std::array<std::string, screen_rows> text;
        for (int row = 1; row <= screen_rows; ++row) {
            int end = screen_columns;
            while (end > 0 && empty_glyph(machine_.char_at(row, end))) --end;
            std::string& line = text[static_cast<size_t>(row - 1)];
            for (int column = 1; column <= end; ++column) {
                const uint8_t ch = machine_.char_at(row, column);
                if (utf8_)
                    line += cp437_utf8(ch);
                else
                    line += cp437_ascii(ch);
            }
        }
        return text;
    }

    void print_changed_rows() {
        last_print_ = std::chrono::steady_clock::now();
        if (finished_) return;
        std::string out;
        if (machine_.beeps != beeps_heard_) {
            beeps_heard_ = machine_.beeps;
            out += '\a';
        }
        const std::array<std::string, screen_rows> now = rows();
        if (machine_.video_used) {
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] != shown_[i] && !now[i].empty()) out += now[i] + '\n';
        }
        shown_ = now;
        std::fflush(stdout);
        write_string(out_fd_, out);
    }

    // Keys as the terminal sends them, bytes without echo and without the
    // signal keys, so that Ctrl-C comes as byte 3; Enter (CR, turned into LF
    // by the terminal) as the DOS Enter, 13.
    void start() {
        if (started_) return;
        started_ = true;
        remember_shell_terminal(in_fd_, out_fd_);
        clear_restore_bytes();
        if (const termios* shell = shell_modes(); shell != nullptr) {
            termios keys = *shell;
            keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
            keys.c_iflag &= ~static_cast<tcflag_t>(IXON);
            keys.c_cc[VMIN] = 1;
            keys.c_cc[VTIME] = 0;
            ::tcsetattr(in_fd_, TCSANOW, &keys);
        }
        guard_terminal();
    }

    std::optional<uint8_t> next_code(bool wait) {
        if (finished_) return std::nullopt;
        start();
        for (;;) {
            check_stop_signal();
            pollfd p{in_fd_, POLLIN, 0};
            const int n = ::poll(&p, 1, wait ? 250 : 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!wait) return std::nullopt;
                continue;
            }
            unsigned char c = 0;
            const ssize_t got = ::read(in_fd_, &c, 1);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) return std::nullopt;  // end of input: no key will come
            if (c == 3) {
                ctrl_c(machine_);
                print_changed_rows();
                continue;
            }
            return c == '\n' ? uint8_t{13} : c;
        }
    }

    emu::Machine& machine_;
    int in_fd_;
    int out_fd_;
    int own_fd_;
    bool utf8_;
    bool started_ = false;
    bool finished_ = false;
    int beeps_heard_ = 0;
    std::array<std::string, screen_rows> shown_{};  // the rows as last printed (or written as lines)
    std::chrono::steady_clock::time_point last_print_{};
};

}  // namespace

std::unique_ptr<Presenter> make_line_presenter(emu::Machine& machine, int in, int out, int own_fd) {
    return std::make_unique<LinePresenter>(machine, in, out, own_fd);
}

}  // namespace host
