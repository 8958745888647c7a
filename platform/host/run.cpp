// Entry of the Linux programs: machine options, the emulated PC, the key
// source, the presenter, and what is written at exit (dumps, trace).
#include "platform/emu/machine.h"
#include "platform/host/cp437.h"
#include "platform/host/options.h"
#include "platform/host/presenter.h"
#include "platform/host/screenshot.h"
#include "platform/host/serial_link.h"
#include "platform/pc.h"
#include "platform/screen.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0"
#endif

// What ncurses keeps until exit is no leak worth a failed run; every other
// leak is. The suppressions (platform/host/lsan.supp) are built in, so that
// every run of a sanitizer build has them.
#ifdef PARKDISK_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_suppressions() { return PARKDISK_LSAN_SUPPRESSIONS; }
#endif

namespace host {
namespace {

// Headless keys: raw bytes from standard input. first_use runs before the
// first key is asked for.
class StdinKeys final : public emu::KeySource {
  public:
    explicit StdinKeys(std::function<void()> first_use) : first_use_(std::move(first_use)) {}
    std::optional<uint8_t> wait_key() override {
        used();
        if (eof_) return std::nullopt;
        unsigned char c = 0;
        for (;;) {
            const ssize_t n = ::read(0, &c, 1);
            if (n == 1) return c;
            if (n < 0 && errno == EINTR) continue;
            eof_ = true;
            return std::nullopt;
        }
    }
    [[nodiscard]] bool exhausted() const override { return eof_; }
    [[nodiscard]] int descriptor() const override { return eof_ ? -1 : 0; }
    std::optional<uint8_t> poll_key() override {
        used();
        if (eof_) return std::nullopt;
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP)) != 0) return wait_key();
        return std::nullopt;
    }

  private:
    void used() {
        if (first_use_) std::exchange(first_use_, nullptr)();
    }
    std::function<void()> first_use_;
    bool eof_ = false;
};

// No keys beyond those of --keys.
class NoKeys final : public emu::KeySource {
  public:
    explicit NoKeys(std::function<void()> first_use) : first_use_(std::move(first_use)) {}
    std::optional<uint8_t> wait_key() override {
        used();
        return std::nullopt;
    }
    std::optional<uint8_t> poll_key() override {
        used();
        return std::nullopt;
    }
    [[nodiscard]] bool exhausted() const override { return true; }

  private:
    void used() {
        if (first_use_) std::exchange(first_use_, nullptr)();
    }
    std::function<void()> first_use_;
};

// Set when the program's output could not be written (a closed pipe, a
// full disk): the run goes on as DOS would, and ends with a message that
// names the output (1: standard output, 2: standard error).
int output_lost = 0;
int output_error = 0;

void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (output_lost == 0) {
                output_lost = fd;
                output_error = n < 0 ? errno : EIO;
            }
            return;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

// What the DOS program writes to a handle, on its way to a Linux descriptor:
// CR LF becomes LF unless the DOS bytes are kept. A CR at the end of one
// write waits for the next to see whether an LF follows.
class LineEnds {
  public:
    LineEnds(int fd, bool keep_crlf) : fd_(fd), keep_(keep_crlf) {}
    void write(const char* bytes, size_t count) {
        if (keep_) {
            write_all(fd_, bytes, count);
            return;
        }
        std::string out;
        out.reserve(count + 1);
        for (size_t i = 0; i < count; ++i) {
            const char c = bytes[i];
            if (cr_waiting_ && c != '\n') out.push_back('\r');
            cr_waiting_ = c == '\r';
            if (!cr_waiting_) out.push_back(c);
        }
        write_all(fd_, out.data(), out.size());
    }
    void flush() {
        if (cr_waiting_) write_all(fd_, "\r", 1);
        cr_waiting_ = false;
    }

  private:
    int fd_;
    bool keep_;
    bool cr_waiting_ = false;
};

// A file the run writes at its end, opened (and so checked) before the
// program runs.
class OutputFile {
  public:
    bool open(const std::string& path) {
        path_ = path;
        // The file standard output or error already writes (/dev/stdout
        // with > out.txt): written after what they wrote, not over it from
        // the start.
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
            for (const int fd : {1, 2}) {
                struct stat st {};
                if (::fstat(fd, &st) != 0 || st.st_dev != named.st_dev || st.st_ino != named.st_ino) continue;
                const int copy = ::dup(fd);
                file_ = copy >= 0 ? ::fdopen(copy, "ab") : nullptr;
                if (file_ == nullptr && copy >= 0) ::close(copy);
                return file_ != nullptr;
            }
        }
        file_ = std::fopen(path.c_str(), "wb");
        return file_ != nullptr;
    }
    [[nodiscard]] bool is_open() const { return file_ != nullptr; }
    [[nodiscard]] std::FILE* get() const { return file_; }
    // Writes a line; a failure is kept for close to report.
    void write_line(const std::string& line) {
        if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0) keep_error();
    }
    // Writes data (if any) and closes; false when something was not written
    // (the reason in message()). A write that failed on the way shows in the
    // stream's error indicator, which fclose does not report.
    bool close(const std::string& data = {}) {
        if (file_ == nullptr) return error_ == 0;
        if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) keep_error();
        if (std::fflush(file_) != 0) keep_error();
        if (std::ferror(file_) != 0) keep_error(EIO);
        if (std::fclose(file_) != 0) keep_error();
        file_ = nullptr;
        return error_ == 0;
    }
    [[nodiscard]] std::string message() const {
        return path_ + ": not all written (" + std::strerror(error_) + ")";
    }
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { close(); }

  private:
    void keep_error(int error = errno) {
        if (error_ == 0) error_ = error != 0 ? error : EIO;
    }
    std::string path_;
    std::FILE* file_ = nullptr;
    int error_ = 0;
};

// DOS standard output is the console, shown on the screen, unless it is
// redirected: as DOS does for > FILE and > NUL, output to a file or to a
// device other than a terminal (/dev/null) is not on the screen. A terminal,
// a pipe or a socket carries it on to someone who reads it.
bool console_redirected(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return S_ISREG(st.st_mode) || (S_ISCHR(st.st_mode) && ::isatty(fd) == 0);
}

// Output that may end on the terminal after all: through a pipe or a socket
// to a program that shows it (| cat, | tee), or the terminal itself; not a
// file or /dev/null.
bool may_reach_terminal(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    return !S_ISREG(st.st_mode) && (!S_ISCHR(st.st_mode) || ::isatty(fd) != 0);
}

// DOS standard output and error for the terminal, held back while the
// screen is shown on the terminal's alternate screen, which the end takes
// away: written out after it, as a dialog program's answer follows it. Past
// a limit the rest is dropped.
class HeldOutput {
  public:
    void hold(int index, const char* bytes, size_t count) {
        std::string& held = held_[index];
        held.append(bytes, std::min(count, limit - std::min(limit, held.size())));
    }
    template <typename Write>
    void write_out(Write write) {
        for (int i = 0; i < 2; ++i) {
            if (!held_[i].empty()) write(i, held_[i]);
            held_[i].clear();
        }
    }

  private:
    static constexpr size_t limit = 1 << 20;
    std::string held_[2];
};

// Text the tool itself prints on standard output (--help, --version): false
// when it could not all be written, the reason in errno.
bool print_text(const std::string& text) {
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// The wait of a program that polls with nothing to do (Machine::idle_wait):
// until a descriptor turns readable, a signal comes (the key poll that
// follows sees it) or limit has passed. A descriptor that reports a hang-up
// or an error would end every wait at once: it is left out for the rest of
// this one.
void wait_for_input(std::chrono::nanoseconds limit, const std::vector<int>& descriptors) {
    std::vector<pollfd> fds;
    fds.reserve(descriptors.size());
    for (const int fd : descriptors) fds.push_back({fd, POLLIN, 0});
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        const timespec timeout{static_cast<time_t>(left.count() / 1000000000),
                               static_cast<long>(left.count() % 1000000000)};
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0) return;
        bool readable = false;
        for (pollfd& p : fds) {
            if ((p.revents & POLLIN) != 0)
                readable = true;
            else if (p.revents != 0)
                p.fd = -1;  // ignored from now on
        }
        if (readable) return;
    }
}

std::string screen_text(const emu::Machine& m) {
    std::string s;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) s += cp437_utf8(m.char_at(row, col));
        s += '\n';
    }
    return s;
}

// The command tail in the program segment prefix: length, text, CR. False
// when the arguments do not fit.
bool set_command_tail(emu::Machine& m, const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& a : args) {
        tail += ' ';
        const bool quote = a.empty() || a.find(' ') != std::string::npos;
        if (quote) tail += '"';
        tail += a;
        if (quote) tail += '"';
    }
    if (tail.size() > pc::longest_command_tail) return false;
    m.write8(emu::Machine::linear(emu::Machine::psp, 0x80), static_cast<uint8_t>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i)
        m.write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x81 + i)),
                 static_cast<uint8_t>(tail[i]));
    m.write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x81 + tail.size())), 0x0D);
    return true;
}

}  // namespace

int run_program(int argc, char** argv, ProgramEntry entry, const char* name, const char* help,
                TerminalScreen screen, const char* version, Answers answers) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<Options> options = parse_options(args, error);
    auto failed = [name](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", name, message.c_str());
        return status_tool_failed;
    };
    if (!options) return failed(error);
    // Only a program that answers shell scripts has DOS results to ask for.
    if (options->dos_results && answers != Answers::shell)
        return failed("--dos-results: unknown option (see --help)");
    auto lost = [&failed](const char* output, int reason) {
        return failed(std::string(output) + " could not be written (" + std::strerror(reason) + ")");
    };
    if (options->help || options->version) {
        const std::string own = help != nullptr
                                    ? help
                                    : "Usage: " + std::string(name) + " [OPTION]... [ARGUMENT]...\n" +
                                          "Runs " + name + " on an emulated PC.\n";
        const std::string text = options->help ? usage(own, screen, answers)
                                 : version != nullptr
                                     ? std::string(version)
                                     : std::string(name) + " " + PROJECT_VERSION +
                                           "\nCopyright (c) 2026 The parkdisk developers\n"
                                           "Free software under the MIT licence: no warranty of any kind.\n";
        if (!print_text(text)) return lost("standard output", errno != 0 ? errno : EIO);
        return 0;
    }

    // Every file the run writes is opened now: one that cannot be written
    // ends the run before the program starts.
    OutputFile dump_file;
    OutputFile text_file;
    OutputFile trace_file;
    for (auto [file, path, option] : {std::tuple{&dump_file, &options->screen_dump, "--screen-dump"},
                                      std::tuple{&text_file, &options->screen_text, "--screen-text"},
                                      std::tuple{&trace_file, &options->trace, "--trace"}}) {
        if (!path->empty() && !file->open(*path))
            return failed(std::string(option) + " " + *path + ": " + std::strerror(errno));
    }
    std::optional<ScreenshotFile> screenshot;
    if (!options->screenshot.empty()) {
        screenshot = ScreenshotFile::open(
            options->screenshot,
            options->screenshot_font.empty() ? default_font_path : options->screenshot_font, error);
        if (!screenshot) return failed("--screenshot " + error);
    }

    emu::Machine machine(options->machine);
    emu::Attach attached(machine);
    scr_restart();
    machine.video_used = false;  // what the screen services asked at start is not the program's
    if (!set_command_tail(machine, options->arguments))
        return failed("the arguments take more than " + std::to_string(pc::longest_command_tail) +
                      " characters of command line");
    machine.critical_error_code = options->critical_error;
    machine.shell_answers = answers == Answers::shell && !options->dos_results;
    std::unique_ptr<SerialLink> serial_links[2];
    for (int i = 0; i < 2; ++i) {
        if (options->serial[i].empty()) continue;
        serial_links[i] = open_serial_link(options->serial[i], error);
        if (!serial_links[i]) return failed("--serial" + std::to_string(i + 1) + " " + error);
        machine.uarts[static_cast<size_t>(i)].link = serial_links[i].get();
    }
    machine.type(options->keys);
    // A closed standard output is an error to report, not a reason to die
    // silently half-way.
    std::signal(SIGPIPE, SIG_IGN);
    output_lost = 0;

    // The trace is buffered; what it holds is written out whenever the
    // program waits, so that a trace looked at during a wait is complete.
    if (trace_file.is_open()) {
        std::setvbuf(trace_file.get(), nullptr, _IOFBF, std::size_t{1} << 16U);
        machine.on_call = [&trace_file](const emu::CallRecord& c) { trace_file.write_line(trace_line(c)); };
    }
    auto flush_trace = [&trace_file] {
        if (trace_file.is_open()) std::fflush(trace_file.get());
    };
    machine.idle_wait = [&flush_trace](std::chrono::nanoseconds limit, const std::vector<int>& descriptors) {
        flush_trace();
        wait_for_input(limit, descriptors);
    };

    // The screen on the terminal, unless the run is headless by choice or
    // for want of a terminal; that is said once the program uses the screen
    // or the keyboard.
    std::unique_ptr<Presenter> presenter;
    std::string no_terminal;
    std::string terminal_notice;  // said once the terminal is given back
    if (!options->headless) {
        presenter = make_terminal_presenter(machine, screen, error, terminal_notice);
        if (!presenter) no_terminal = error;
    }
    auto note_headless = [&no_terminal, name] {
        if (no_terminal.empty()) return;
        std::fprintf(stderr, "%s: %s; running headless\n", name, no_terminal.c_str());
        no_terminal.clear();
    };
    StdinKeys stdin_keys(note_headless);
    NoKeys no_keys(note_headless);
    // DOS standard output: unless it is redirected, DOS writes it onto the
    // screen, as it would on a PC, and it goes to standard output as well.
    // Where standard output is the terminal the screen is on, it goes there
    // as plain lines only as long as the program has not used the screen.
    // DOS standard error is always on the screen, as DOS leaves it on the
    // console, and goes to standard error too, unless that is the terminal
    // the screen is on.
    const bool console_on_terminal = presenter != nullptr && ::isatty(1) != 0;
    const bool error_on_terminal = presenter != nullptr && ::isatty(2) != 0;
    // What goes through a pipe to the terminal waits as well, so that it
    // is not wiped with the alternate screen: sent on after the end, always.
    const bool passed_on[2] = {presenter != nullptr && !console_on_terminal && may_reach_terminal(1),
                               presenter != nullptr && !error_on_terminal && may_reach_terminal(2)};
    LineEnds line_ends[2] = {LineEnds(1, options->crlf), LineEnds(2, options->crlf)};
    HeldOutput held;
    HeldOutput held_passed_on;
    // A program's answer to a shell script is for the script that reads
    // it ($(...), a pipe), not for the screen: there only when standard
    // output is the terminal.
    machine.console_on_screen = machine.shell_answers ? ::isatty(1) != 0 : !console_redirected(1);
    machine.error_on_screen = true;
    machine.output_sink = [&](uint16_t handle, const char* bytes, size_t count) {
        const int index = handle == 2 ? 1 : 0;
        const bool on_terminal = index == 1 ? error_on_terminal : handle == 1 && console_on_terminal;
        if (on_terminal && presenter->shows_screen()) {
            if (screen == TerminalScreen::alternate) held.hold(index, bytes, count);
            return;
        }
        if (passed_on[index] && screen == TerminalScreen::alternate && presenter->shows_screen()) {
            held_passed_on.hold(index, bytes, count);
            return;
        }
        line_ends[index].write(bytes, count);
        if (on_terminal) presenter->plain_output_written();
    };
    if (presenter) {
        machine.key_source = presenter.get();
        machine.on_key_wait = [&presenter, &flush_trace] {
            flush_trace();
            presenter->refresh();
        };
    } else {
        machine.on_key_wait = flush_trace;
        machine.key_source = options->keys_given ? static_cast<emu::KeySource*>(&no_keys) : &stdin_keys;
    }

    int status = 0;
    std::string ended;
    try {
        status = entry();
        scr_place_cursor();  // as the DOS start-up code ends the program
    } catch (const emu::ProgramExit& e) {
        status = e.status;
    } catch (const emu::KeysExhausted&) {
        ended = "the program waits for a key and no keys are left";
        status = status_no_keys;
    } catch (const Interrupted& e) {
        ended = "ended by " + e.how + " while waiting for a key";
        status = e.signal == 0 ? status_esc_small : status_signal_base + e.signal;
    }
    for (LineEnds& l : line_ends) l.flush();
    if (presenter) {
        presenter->refresh();
        presenter->finish();
        auto write_held = [&line_ends](int index, const std::string& bytes) {
            line_ends[index].write(bytes.data(), bytes.size());
            line_ends[index].flush();
        };
        if (!presenter->frame_stays()) held.write_out(write_held);
        held_passed_on.write_out(write_held);
        if (!terminal_notice.empty() && presenter->shows_screen())
            std::fprintf(stderr, "%s: %s\n", name, terminal_notice.c_str());
    } else if (machine.video_used) {
        note_headless();
    }
    if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", name, ended.c_str());
    if (!trace_file.close()) status = failed("--trace " + trace_file.message());
    if (output_lost != 0)
        status = lost(output_lost == 2 ? "standard error" : "standard output", output_error);
    for (int i = 0; i < 2; ++i) {
        if (serial_links[i] && !serial_links[i]->send_error().empty())
            status = failed("--serial" + std::to_string(i + 1) + " " + serial_links[i]->send_error());
    }
    if (dump_file.is_open()) {
        const std::vector<uint8_t> dump = machine.screen_dump();
        if (!dump_file.close(std::string(dump.begin(), dump.end())))
            status = failed("--screen-dump " + dump_file.message());
    }
    if (text_file.is_open() && !text_file.close(screen_text(machine)))
        status = failed("--screen-text " + text_file.message());
    if (screenshot && !screenshot->write(machine, error)) status = failed("--screenshot " + error);
    return status & 0xFF;
}

}  // namespace host
