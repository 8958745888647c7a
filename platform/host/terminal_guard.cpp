// The terminal guard: whatever way the program ends, the terminal that
// curses (or the plain-line presenter) took over is given back in the
// shell's modes; SIGINT, SIGTERM and SIGHUP end the key wait they arrive in.
#include "platform/host/terminal_guard.h"

#include "platform/host/presenter.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {
namespace {

// --- what signal handlers may touch: plain data, prepared in advance ---

volatile sig_atomic_t stop_signal = 0;      // SIGINT, SIGTERM or SIGHUP seen
volatile sig_atomic_t terminal_active = 0;  // curses owns the terminal
char restore_bytes[512];                    // sgr0, op, cnorm, rmkx, rmcup
size_t restore_length = 0;
int terminal_out = 1;  // where the restore bytes go
int terminal_in = 0;   // whose modes are put back
termios shell_termios{};
bool have_shell_termios = false;

constexpr std::array<int, 3> stop_signals{SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> crash_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, 65> previous_actions{};
alignas(16) char crash_stack[64 * 1024];

extern "C" void on_stop_signal(int sig) {
    if (stop_signal != 0) {
        // A second one: the program has not come back to a key wait. Give
        // the terminal back here and end as the signal would.
        restore_terminal_now();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    stop_signal = sig;
}

extern "C" void on_crash(int sig, siginfo_t* info, void* /*context*/) {
    restore_terminal_now();
    // The handler that was there before (the default, or a sanitizer's report)
    // takes over: a fault repeats when this handler returns; a signal that was
    // sent is raised again and delivered on return.
    ::sigaction(sig, &previous_actions[static_cast<size_t>(sig)], nullptr);
    if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) ::raise(sig);
}

extern "C" void restore_at_exit() { restore_terminal_now(); }

}  // namespace
}  // namespace host

// Set when the program runs under a sanitizer: called before it ends the
// program after a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace host {
namespace {

void install_handlers() {
    // A stack of its own for a crash from a stack overflow, unless one is
    // set up already (a sanitizer's, say).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack{};
        stack.ss_sp = crash_stack;
        stack.ss_size = sizeof crash_stack;
        ::sigaltstack(&stack, nullptr);
    }
    for (int sig : stop_signals) {
        struct sigaction a {};
        a.sa_handler = on_stop_signal;
        sigemptyset(&a.sa_mask);
        a.sa_flags = 0;  // no SA_RESTART: the key wait wakes up
        ::sigaction(sig, &a, &previous_actions[static_cast<size_t>(sig)]);
    }
    for (int sig : crash_signals) {
        struct sigaction a {};
        a.sa_sigaction = on_crash;
        sigemptyset(&a.sa_mask);
        a.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction(sig, &a, &previous_actions[static_cast<size_t>(sig)]);
    }
}

void remove_handlers() {
    for (int sig : stop_signals) ::sigaction(sig, &previous_actions[static_cast<size_t>(sig)], nullptr);
    for (int sig : crash_signals) ::sigaction(sig, &previous_actions[static_cast<size_t>(sig)], nullptr);
}

}  // namespace

void remember_shell_terminal(int in, int out) {
    terminal_in = in;
    terminal_out = out;
    have_shell_termios = ::tcgetattr(in, &shell_termios) == 0;
}

const termios* shell_modes() { return have_shell_termios ? &shell_termios : nullptr; }

void prepare_restore_bytes() {
    std::string s;
    // rmcup is blanked where the frames are drawn on the normal screen.
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) s += capability(name);
    s += "\r\n";
    restore_length = std::min(s.size(), sizeof restore_bytes);
    std::memcpy(restore_bytes, s.data(), restore_length);
}

void clear_restore_bytes() { restore_length = 0; }

void guard_terminal() {
    terminal_active = 1;
    install_handlers();
    static const bool hooked = [] {
        std::atexit(restore_at_exit);
        if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(restore_at_exit);
        return true;
    }();
    (void)hooked;
}

void restore_terminal_now() {
    if (terminal_active == 0) return;
    terminal_active = 0;
    write_fd(terminal_out, restore_bytes, restore_length);
    if (have_shell_termios) ::tcsetattr(terminal_in, TCSANOW, &shell_termios);
}

void unguard_terminal() {
    terminal_active = 0;
    remove_handlers();
}

void check_stop_signal() {
    if (stop_signal != 0) throw Interrupted{stop_signal, signal_name(stop_signal)};
}

void ctrl_c(emu::Machine& machine) {
    if (!machine.ctrl_break()) throw Interrupted{SIGINT, "Ctrl-C"};
}

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

void write_fd(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

void write_string(int fd, const std::string& bytes) { write_fd(fd, bytes.data(), bytes.size()); }

char* string_capability(const char* name) {
    char* s = tigetstr(name);
    // (char*)-1: the terminal cancels the capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

std::string capability(const char* name) { return without_padding(string_capability(name)); }

std::string without_padding(const char* s) {
    if (s == nullptr) return {};
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace host
