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
#include <unistd.h>

#include <cerrno>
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
// full disk): the run goes on as DOS would, and ends with a message.
bool output_lost = false;
int output_error = 0;

void write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            output_lost = true;
            output_error = n < 0 ? errno : EIO;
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
        file_ = std::fopen(path.c_str(), "wb");
        return file_ != nullptr;
    }
    [[nodiscard]] bool is_open() const { return file_ != nullptr; }
    [[nodiscard]] std::FILE* get() const { return file_; }
    [[nodiscard]] const std::string& path() const { return path_; }
    // Writes data (if any) and closes; false when something was not written.
    bool close(const std::string& data = {}) {
        if (file_ == nullptr) return true;
        bool ok = std::fwrite(data.data(), 1, data.size(), file_) == data.size();
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { close(); }

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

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

int run_program(int argc, char** argv, ProgramEntry entry, const char* name, const char* help) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<Options> options = parse_options(args, error);
    auto failed = [name](const std::string& message) {
        std::fprintf(stderr, "%s: %s\n", name, message.c_str());
        return status_tool_failed;
    };
    if (!options) return failed(error);
    if (options->help) {
        const std::string own = help != nullptr
                                    ? help
                                    : "Usage: " + std::string(name) + " [OPTION]... [ARGUMENT]...\n" +
                                          "Runs " + name + " on an emulated PC.\n";
        std::fputs(usage(own).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : status_tool_failed;
    }
    if (options->version) {
        std::printf("%s %s\n", name, PROJECT_VERSION);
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
    std::unique_ptr<emu::SerialLink> serial_links[2];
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
    output_lost = false;

    if (trace_file.is_open()) {
        machine.on_call = [trace = trace_file.get()](const emu::CallRecord& c) {
            std::fprintf(trace, "%s\n", trace_line(c).c_str());
            std::fflush(trace);
        };
    }

    // The screen on the terminal, unless the run is headless by choice or
    // for want of a terminal; that is said once the program uses the screen
    // or the keyboard.
    std::unique_ptr<Presenter> presenter;
    std::string no_terminal;
    if (!options->headless) {
        presenter = make_terminal_presenter(machine, error);
        if (!presenter) no_terminal = error;
    }
    auto note_headless = [&no_terminal, name] {
        if (no_terminal.empty()) return;
        std::fprintf(stderr, "%s: %s; running headless\n", name, no_terminal.c_str());
        no_terminal.clear();
    };
    StdinKeys stdin_keys(note_headless);
    NoKeys no_keys(note_headless);
    // DOS standard output: where the standard output is the terminal, DOS
    // writes it onto the screen, as it would on a PC; as long as the program
    // has not used the screen, it goes to the terminal as plain lines too.
    // Redirected, it carries the program's bytes only. DOS standard error
    // is always on the screen, as DOS leaves it on the console, and goes to
    // standard error too, unless that is the terminal the screen is on.
    const bool console_on_terminal = presenter != nullptr && ::isatty(1) != 0;
    const bool error_on_terminal = presenter != nullptr && ::isatty(2) != 0;
    LineEnds line_ends[2] = {LineEnds(1, options->crlf), LineEnds(2, options->crlf)};
    machine.console_on_screen = console_on_terminal;
    machine.error_on_screen = true;
    machine.output_sink = [&](uint16_t handle, const char* bytes, size_t count) {
        const bool error_output = handle == 2;
        const bool on_terminal = error_output ? error_on_terminal : handle == 1 && console_on_terminal;
        if (on_terminal && presenter->shows_screen()) return;
        line_ends[error_output ? 1 : 0].write(bytes, count);
    };
    if (presenter) {
        machine.key_source = presenter.get();
        machine.on_key_wait = [&presenter] { presenter->refresh(); };
    } else {
        machine.key_source = options->keys_given ? static_cast<emu::KeySource*>(&no_keys) : &stdin_keys;
    }

    int status = 0;
    std::string ended;
    try {
        status = entry();
    } catch (const emu::ProgramExit& e) {
        status = e.status;
    } catch (const emu::KeysExhausted&) {
        ended = "the program waits for a key and no keys are left";
        status = status_no_keys;
    } catch (const Interrupted& e) {
        ended = "ended by " + e.how + " while waiting for a key";
        status = status_signal_base + e.signal;
    }
    for (LineEnds& l : line_ends) l.flush();
    if (presenter) {
        presenter->refresh();
        presenter->finish();
    } else if (machine.video_used) {
        note_headless();
    }
    if (!ended.empty()) std::fprintf(stderr, "%s: %s\n", name, ended.c_str());
    if (!trace_file.close()) status = failed("--trace " + trace_file.path() + ": not all written");
    if (output_lost)
        status =
            failed(std::string("standard output could not be written (") + std::strerror(output_error) + ")");
    if (dump_file.is_open()) {
        const std::vector<uint8_t> dump = machine.screen_dump();
        if (!dump_file.close(std::string(dump.begin(), dump.end())))
            status = failed("--screen-dump " + dump_file.path() + ": not all written");
    }
    if (text_file.is_open() && !text_file.close(screen_text(machine)))
        status = failed("--screen-text " + text_file.path() + ": not all written");
    if (screenshot && !screenshot->write(machine, error)) status = failed("--screenshot " + error);
    return status & 0xFF;
}

}  // namespace host
