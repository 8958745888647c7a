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
#include <fstream>
#include <memory>

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0"
#endif

// ncurses keeps memory until exit; that is no leak worth a failed run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace host {
namespace {

// Headless keys: raw bytes from standard input.
class StdinKeys final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override {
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
        if (eof_) return std::nullopt;
        pollfd p{0, POLLIN, 0};
        if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLIN | POLLHUP)) != 0) return wait_key();
        return std::nullopt;
    }

  private:
    bool eof_ = false;
};

// No keys beyond those of --keys.
class NoKeys final : public emu::KeySource {
  public:
    std::optional<uint8_t> wait_key() override { return std::nullopt; }
    std::optional<uint8_t> poll_key() override { return std::nullopt; }
    [[nodiscard]] bool exhausted() const override { return true; }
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

bool write_file(const std::string& path, const std::string& data, const std::string& what) {
    std::ofstream f(path, std::ios::binary);
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "cannot write %s %s\n", what.c_str(), path.c_str());
        return false;
    }
    return true;
}

std::string screen_text(const emu::Machine& m) {
    std::string s;
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) s += cp437_utf8(m.char_at(row, col));
        s += '\n';
    }
    return s;
}

// The command tail in the program segment prefix: length, text, CR.
void set_command_tail(emu::Machine& m, const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& a : args) {
        tail += ' ';
        const bool quote = a.empty() || a.find(' ') != std::string::npos;
        if (quote) tail += '"';
        tail += a;
        if (quote) tail += '"';
    }
    if (tail.size() > 126) tail.resize(126);
    m.write8(emu::Machine::linear(emu::Machine::psp, 0x80), static_cast<uint8_t>(tail.size()));
    for (size_t i = 0; i < tail.size(); ++i)
        m.write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x81 + i)),
                 static_cast<uint8_t>(tail[i]));
    m.write8(emu::Machine::linear(emu::Machine::psp, static_cast<uint16_t>(0x81 + tail.size())), 0x0D);
}

}  // namespace

int run_program(int argc, char** argv, ProgramEntry entry, const char* name) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<Options> options = parse_options(args, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage(name).c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("%s %s\n", name, PROJECT_VERSION);
        return 0;
    }

    std::optional<ScreenshotFile> screenshot;
    if (!options->screenshot.empty()) {
        screenshot = ScreenshotFile::open(
            options->screenshot,
            options->screenshot_font.empty() ? default_font_path : options->screenshot_font, error);
        if (!screenshot) {
            std::fprintf(stderr, "%s: --screenshot %s\n", name, error.c_str());
            return 125;
        }
    }

    emu::Machine machine(options->machine);
    emu::Attach attached(machine);
    scr_restart();
    set_command_tail(machine, options->arguments);
    machine.critical_error_code = options->critical_error;
    std::unique_ptr<emu::SerialLink> serial_links[2];
    for (int i = 0; i < 2; ++i) {
        if (options->serial[i].empty()) continue;
        serial_links[i] = open_serial_link(options->serial[i], error);
        if (!serial_links[i]) {
            std::fprintf(stderr, "%s: --serial%d %s\n", name, i + 1, error.c_str());
            return 2;
        }
        machine.uarts[static_cast<size_t>(i)].link = serial_links[i].get();
    }
    machine.type(options->keys);
    // A closed standard output is an error to report, not a reason to die
    // silently half-way.
    std::signal(SIGPIPE, SIG_IGN);
    output_lost = false;
    machine.output_sink = [](uint16_t handle, const char* bytes, size_t count) {
        write_all(handle == 2 ? 2 : 1, bytes, count);
    };

    std::FILE* trace = nullptr;
    if (!options->trace.empty()) {
        trace = std::fopen(options->trace.c_str(), "w");
        if (trace == nullptr) {
            std::fprintf(stderr, "%s: --trace %s: cannot open\n", name, options->trace.c_str());
            return 2;
        }
        machine.on_call = [trace](const emu::CallRecord& c) {
            std::fprintf(trace, "%s\n", trace_line(c).c_str());
            std::fflush(trace);
        };
    }

    StdinKeys stdin_keys;
    NoKeys no_keys;
    std::unique_ptr<Presenter> presenter;
    const bool terminal = !options->headless && ::isatty(0) != 0 && ::isatty(1) != 0;
    if (terminal) {
        presenter = make_terminal_presenter(machine, error);
        if (!presenter) std::fprintf(stderr, "%s: %s; running headless\n", name, error.c_str());
    }
    if (presenter) {
        machine.console_on_screen = true;  // the terminal shows the DOS console
        machine.key_source = presenter.get();
        machine.on_key_wait = [&presenter] { presenter->refresh(); };
    } else {
        machine.key_source = options->keys_given ? static_cast<emu::KeySource*>(&no_keys) : &stdin_keys;
    }

    int status = 0;
    bool keys_ran_out = false;
    int interrupted_by = 0;
    try {
        status = entry();
    } catch (const emu::ProgramExit& e) {
        status = e.status;
    } catch (const emu::KeysExhausted&) {
        keys_ran_out = true;
        status = 3;
    } catch (const Interrupted& e) {
        interrupted_by = e.signal;
        status = 128 + e.signal;
    }
    if (presenter) {
        presenter->refresh();
        presenter->finish();
    }
    if (keys_ran_out) std::fprintf(stderr, "%s: the program waits for a key and no keys are left\n", name);
    if (interrupted_by != 0)
        std::fprintf(stderr, "%s: ended by %s while waiting for a key\n", name, signal_name(interrupted_by));
    if (trace != nullptr) std::fclose(trace);
    if (output_lost) {
        std::fprintf(stderr, "%s: standard output could not be written (%s)\n", name,
                     std::strerror(output_error));
        if (status == 0) status = 1;
    }

    if (!options->screen_dump.empty()) {
        const std::vector<uint8_t> dump = machine.screen_dump();
        if (!write_file(options->screen_dump, std::string(dump.begin(), dump.end()), "screen dump"))
            status = status == 0 ? 1 : status;
    }
    if (!options->screen_text.empty() &&
        !write_file(options->screen_text, screen_text(machine), "screen text"))
        status = status == 0 ? 1 : status;
    if (screenshot && !screenshot->write(machine, error)) {
        std::fprintf(stderr, "%s: cannot write screenshot %s\n", name, error.c_str());
        status = status == 0 ? 1 : status;
    }
    return status & 0xFF;
}

}  // namespace host
