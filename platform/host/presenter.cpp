// The terminal presenter: the emulated 80 x 25 text page drawn with ncursesw
// (code page 437 glyphs, colours through the palette and the DAC, blink, the
// firmware's cursor), terminal keys turned into DOS console codes, and the
// terminal given back in its normal mode on every way out.
#include "platform/host/presenter.h"

#include "platform/host/cp437.h"
#include "platform/host/terminal_colours.h"
#include "platform/host/terminal_keys.h"
#include "platform/key_codes.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int escape_delay_ms = 30;
constexpr auto poll_refresh_interval = std::chrono::milliseconds(40);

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

void write_fd(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: puts the terminal back as the shell had it.
void restore_terminal_now() {
    if (terminal_active == 0) return;
    terminal_active = 0;
    write_fd(terminal_out, restore_bytes, restore_length);
    if (have_shell_termios) ::tcsetattr(terminal_in, TCSANOW, &shell_termios);
}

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

// A terminfo string capability, or nullptr where the terminal has none.
char* string_capability(const char* name) {
    char* s = tigetstr(name);
    // (char*)-1: the terminal cancels the capability.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

// A terminfo string without its padding ($<5> and the like).
std::string capability(const char* name) {
    const char* s = string_capability(name);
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

void prepare_restore_bytes() {
    std::string s;
    // rmcup is blanked where the frames are drawn on the normal screen.
    for (const char* name : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) s += capability(name);
    s += "\r\n";
    restore_length = std::min(s.size(), sizeof restore_bytes);
    std::memcpy(restore_bytes, s.data(), restore_length);
}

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

// From here on every way out gives the terminal back (restore_terminal_now):
// the signals, and the ways out that raise none, exit() from anywhere and a
// sanitizer's report.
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

void check_stop_signal() {
    if (stop_signal != 0) throw Interrupted{stop_signal, signal_name(stop_signal)};
}

// Ctrl-C typed at the terminal is the PC's Ctrl-Break: it reaches the
// program's handler where it has one, and otherwise ends the program as
// SIGINT does, whatever the program was waiting for.
void ctrl_c(emu::Machine& machine) {
    if (!machine.ctrl_break()) throw Interrupted{SIGINT, "Ctrl-C"};
}

bool utf8_locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Stand-ins for the glyphs outside ASCII where the locale cannot show them:
// the terminal's line-drawing set, double lines as single ones.
chtype line_drawing(uint8_t ch) {
    switch (ch) {
        case 0xB3:
        case 0xBA: return ACS_VLINE;
        case 0xC4:
        case 0xCD: return ACS_HLINE;
        case 0xDA:
        case 0xC9:
        case 0xD5:
        case 0xD6: return ACS_ULCORNER;
        case 0xBF:
        case 0xBB:
        case 0xB8:
        case 0xB7: return ACS_URCORNER;
        case 0xC0:
        case 0xC8:
        case 0xD4:
        case 0xD3: return ACS_LLCORNER;
        case 0xD9:
        case 0xBC:
        case 0xBE:
        case 0xBD: return ACS_LRCORNER;
        case 0xC3:
        case 0xCC:
        case 0xC6:
        case 0xC7: return ACS_LTEE;
        case 0xB4:
        case 0xB9:
        case 0xB5:
        case 0xB6: return ACS_RTEE;
        case 0xC2:
        case 0xCB:
        case 0xD1:
        case 0xD2: return ACS_TTEE;
        case 0xC1:
        case 0xCA:
        case 0xCF:
        case 0xD0: return ACS_BTEE;
        case 0xC5:
        case 0xCE:
        case 0xD8:
        case 0xD7: return ACS_PLUS;
        case 0xB0:
        case 0xB1: return ACS_CKBOARD;
        case 0xB2:
        case 0xDB: return ACS_BLOCK;
        case 0xF8: return ACS_DEGREE;
        case 0xF1: return ACS_PLMINUS;
        case 0xF3: return ACS_LEQUAL;
        case 0xF2: return ACS_GEQUAL;
        case 0xE3: return ACS_PI;
        case 0x9C: return ACS_STERLING;
        case 0x18: return ACS_UARROW;
        case 0x19: return ACS_DARROW;
        case 0x1A: return ACS_RARROW;
        case 0x1B: return ACS_LARROW;
        case 0x04: return ACS_DIAMOND;
        case 0xF9:
        case 0xFA: return ACS_BULLET;
        default: return 0;
    }
}

bool empty_glyph(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

// A row that shows nothing but its background: blanks of one background
// colour, none underlined (the monochrome adapter underlines blanks too).
bool blank_row(const emu::Machine& m, int row) {
    const uint8_t background = m.attr_at(row, 1) & 0x70U;
    for (int column = 1; column <= screen_columns; ++column) {
        const uint8_t attr = m.attr_at(row, column);
        if (!empty_glyph(m.char_at(row, column)) || (attr & 0x70U) != background) return false;
        if (m.is_mono() && (attr & 0x77U) == 0x01U) return false;
    }
    return true;
}

// Two rows with the same characters in the same attributes.
bool same_row(const emu::Machine& m, int a, int b) {
    for (int column = 1; column <= screen_columns; ++column)
        if (m.char_at(a, column) != m.char_at(b, column) || m.attr_at(a, column) != m.attr_at(b, column))
            return false;
    return true;
}

// Writes all of bytes to fd (a terminal), however the writes are split.
void write_string(int fd, const std::string& bytes) { write_fd(fd, bytes.data(), bytes.size()); }

class TerminalPresenter final : public Presenter {
  public:
    // in, out: the terminal's input and output; own_fd: a descriptor opened
    // for them, closed at the end (-1: none). colours: what the terminal
    // description says, for a final frame printed without curses ever
    // having started.
    TerminalPresenter(emu::Machine& machine, TerminalScreen screen, int in, int out, int own_fd, int colours)
        : machine_(machine),
          alternate_(screen == TerminalScreen::alternate),
          in_fd_(in),
          out_fd_(out),
          own_fd_(own_fd),
          utf8_(utf8_locale()),
          colour_count_(std::clamp(colours, 0, 256)) {
        beeps_heard_ = machine.beeps;
    }
    TerminalPresenter(const TerminalPresenter&) = delete;
    TerminalPresenter& operator=(const TerminalPresenter&) = delete;
    ~TerminalPresenter() override {
        finish();
        if (screen_ != nullptr) delscreen(screen_);
        if (curses_out_ != nullptr) std::fclose(curses_out_);
        if (curses_in_ != nullptr) std::fclose(curses_in_);
        if (own_fd_ >= 0) ::close(own_fd_);
    }

    // Before the program first waits for or polls a key, nothing is shown:
    // the terminal is taken over at that point, or never.
    void refresh() override {
        if (screen_ != nullptr && !finished_) draw();
    }

    [[nodiscard]] bool shows_screen() const override { return screen_ != nullptr || machine_.video_used; }
    [[nodiscard]] bool frame_stays() const override {
        return screen_ == nullptr ? machine_.video_used : !alternate_;
    }

    void finish() override {
        if (finished_) return;
        finished_ = true;
        if (screen_ != nullptr) {
            const bool small = too_small();
            // Where the shell goes on: below the last row that shows
            // something, or on the cursor's row if that is lower, as DOS
            // would write its prompt at the cursor.
            const int below = last_shown_row_;
            endwin();
            terminal_active = 0;
            remove_handlers();
            if (alternate_) return;  // the terminal shows again what it showed before
            if (!small) {
                // The frame stays where it was drawn; the prompt goes below
                // it, not at the bottom where endwin left the cursor.
                place_cursor_on_row(below);
                return;
            }
        } else if (!machine_.video_used) {
            return;  // the program has not drawn: its output stands as it is
        }
        print_final_frame();
    }

    // The terminal's input, once it is taken over.
    [[nodiscard]] int descriptor() const override { return screen_ != nullptr && !finished_ ? in_fd_ : -1; }

    std::optional<uint8_t> wait_key() override { return next_code(true); }
    std::optional<uint8_t> poll_key() override {
        if (screen_ != nullptr && std::chrono::steady_clock::now() - last_draw_ >= poll_refresh_interval)
            draw();
        return next_code(false);
    }

  private:
    bool start() {
        if (screen_ != nullptr) return true;
        if (start_failed_) return false;
        terminal_in = in_fd_;
        terminal_out = out_fd_;
        have_shell_termios = ::tcgetattr(in_fd_, &shell_termios) == 0;
        // curses writes to a descriptor of its own, so that its start-up
        // output can be taken aside (see show_on_normal_screen).
        curses_out_fd_ = ::dup(out_fd_);
        const int curses_in_fd = ::dup(in_fd_);
        curses_out_ = curses_out_fd_ >= 0 ? ::fdopen(curses_out_fd_, "w") : nullptr;
        curses_in_ = curses_in_fd >= 0 ? ::fdopen(curses_in_fd, "r") : nullptr;
        if (curses_out_ != nullptr && curses_in_ != nullptr)
            screen_ = newterm(nullptr, curses_out_, curses_in_);
        if (screen_ == nullptr) {
            start_failed_ = true;
            return false;
        }
        if (!alternate_) show_on_normal_screen();  // before anything else makes curses write
        raw();
        nonl();
        noecho();
        keypad(stdscr, TRUE);
        intrflush(stdscr, FALSE);
        set_escdelay(escape_delay_ms);
        colour_count_ = 0;
        if (has_colors()) {
            start_color();
            // Light grey on black, the screen's usual colours, is drawn in
            // the terminal's own colours (pair 0): an update in them needs no
            // colour codes.
            use_default_colors();
            colour_count_ = std::min(COLORS, 256);
            // The screen was cleared in the colours before: clear it once
            // more in the default ones rather than have curses blank row
            // after row.
            clearok(curscr, TRUE);
        }
        // Home and End as tmux and others send them, where the terminal
        // description does not name them.
        const std::array<std::pair<const char*, int>, 8> variants{{{"\033[1~", KEY_HOME},
                                                                   {"\033[4~", KEY_END},
                                                                   {"\033[7~", KEY_HOME},
                                                                   {"\033[8~", KEY_END},
                                                                   {"\033[H", KEY_HOME},
                                                                   {"\033[F", KEY_END},
                                                                   {"\033OH", KEY_HOME},
                                                                   {"\033OF", KEY_END}}};
        for (const auto& [sequence, key] : variants)
            if (key_defined(sequence) == 0) define_key(sequence, key);
        prepare_restore_bytes();
        guard_terminal();
        return true;
    }

    // curses switches to the terminal's alternate screen, and back at the
    // end, when the last frame would vanish. The frames are drawn on the
    // normal screen instead, where the last one stays: curses's first output
    // (the switch, its settings, the clear) is taken aside through a pipe
    // and passed on without the switch, and the switch back is blanked in
    // the terminal description curses reads.
    void show_on_normal_screen() {
        const std::string enter = capability("smcup");
        int pipe_fds[2];
        const int saved = ::dup(curses_out_fd_);
        if (saved < 0 || ::pipe(pipe_fds) != 0) {
            if (saved >= 0) ::close(saved);
            return;  // the alternate screen it is: the final frame is printed again at the end
        }
        // Lines already on the screen move up into the scrollback before
        // the clear.
        write_string(out_fd_, std::string(static_cast<size_t>(std::max(LINES - 1, 0)), '\n'));
        ::dup2(pipe_fds[1], curses_out_fd_);
        ::refresh();
        ::dup2(saved, curses_out_fd_);
        ::close(saved);
        ::close(pipe_fds[1]);
        std::string start_up;
        char buffer[4096];
        for (ssize_t n = 0; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            start_up.append(buffer, static_cast<size_t>(n));
        }
        ::close(pipe_fds[0]);
        if (const size_t at = enter.empty() ? std::string::npos : start_up.find(enter);
            at != std::string::npos)
            start_up.erase(at, enter.size());
        write_string(out_fd_, start_up);
        for (const char* name : {"smcup", "rmcup"}) {
            if (char* s = string_capability(name); s != nullptr) s[0] = '\0';
        }
        normal_screen_ = true;
    }

    // After endwin: the cursor to the start of terminal row row (0-based),
    // or below the bottom row, scrolling.
    void place_cursor_on_row(int row) {
        if (!normal_screen_) {
            print_final_frame();
            return;
        }
        const char* cup = string_capability("cup");
        const int height = LINES;
        std::string out;
        if (cup != nullptr) {
            const int target = std::min(row, height - 1);
            if (const char* move_to = tiparm(cup, target, 0); move_to != nullptr) out += move_to;
            if (row >= height) out += "\r\n";
        }
        write_string(out_fd_, out);
    }

    [[nodiscard]] static bool too_small() { return LINES < screen_rows - 1 || COLS < screen_columns; }

    int pair_for(const TermColour& fg, const TermColour& bg) {
        if (colour_count_ == 0) return 0;
        if (fg.index == COLOR_WHITE && bg.index == COLOR_BLACK) return 0;
        const auto key = std::pair{fg.index, bg.index};
        const auto found = pairs_.find(key);
        if (found != pairs_.end()) return found->second;
        const int pair = alloc_pair(fg.index, bg.index);
        if (pair < 0) return 0;
        pairs_.emplace(key, pair);
        return pair;
    }

    void put_cell(int row, int column, uint8_t ch, const CellStyle& style) {
        attr_t attrs = A_NORMAL;
        if (style.bold || style.fg.bold) attrs |= A_BOLD;
        if (style.blink) attrs |= A_BLINK;
        if (style.underline) attrs |= A_UNDERLINE;
        if (style.reverse) attrs |= A_REVERSE;
        int pair = pair_for(style.fg, style.bg);
        wchar_t text[2] = {L' ', L'\0'};
        if (utf8_) {
            if (ch != 0) text[0] = static_cast<wchar_t>(cp437_glyph(ch));
        } else if (const chtype line = line_drawing(ch); line != 0) {
            text[0] = static_cast<wchar_t>(line & A_CHARTEXT);
            attrs |= line & A_ALTCHARSET;
        } else {
            text[0] = static_cast<wchar_t>(static_cast<unsigned char>(cp437_ascii(ch)));
        }
        cchar_t cell{};
        setcchar(&cell, text, attrs, static_cast<short>(pair), &pair);
        mvadd_wch(row, column, &cell);  // ERR at the bottom-right cell, drawn all the same
    }

    void draw() {
        last_draw_ = std::chrono::steady_clock::now();
        if (too_small()) {
            show_size_notice();
            return;
        }
        const Palette16 palette = terminal_palette(text_colours(machine_), colour_count_);
        const bool mono = machine_.is_mono() || colour_count_ == 0;
        // One frame needs at most 16 x 8 pairs (on 8 colours all 64 fit, pair
        // 0 among them). When fewer are left (the DAC changed often), start
        // afresh and repaint every cell: a pair number given new colours would
        // not count as a change.
        if (colour_count_ >= 16 && static_cast<int>(pairs_.size()) + 16 * 8 > COLOR_PAIRS - 1) {
            for (const auto& entry : pairs_) free_pair(entry.second);
            pairs_.clear();
            clearok(curscr, TRUE);
        }
        const RowView view = choose_rows(machine_, LINES, view_top_);
        last_shown_row_ = 0;
        int cursor_line = -1;
        for (int line = 0; line < view.count; ++line) {
            const int row = view.rows[static_cast<size_t>(line)];
            if (!blank_row(machine_, row) || machine_.attr_at(row, 1) != 0x07) last_shown_row_ = line + 1;
            if (row == machine_.cursor_row()) cursor_line = line;
            for (int column = 1; column <= screen_columns; ++column)
                put_cell(line, column - 1, machine_.char_at(row, column),
                         cell_style(machine_.attr_at(row, column), mono, palette, colour_count_));
        }
        if (machine_.beeps != beeps_heard_) {
            beeps_heard_ = machine_.beeps;
            beep();  // the program rang the bell (character 7) since the last frame
        }
        const bool cursor_shown = !machine_.cursor_hidden() && cursor_line >= 0 &&
                                  machine_.cursor_column() >= 1 && machine_.cursor_column() <= screen_columns;
        curs_set(cursor_shown ? 1 : 0);
        if (cursor_shown) {
            move(cursor_line, machine_.cursor_column() - 1);
            last_shown_row_ = std::max(last_shown_row_, cursor_line);
        }
        ::refresh();
    }

    static void show_size_notice() {
        erase();
        const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
        const std::array<std::string, 4> notice{
            "The terminal is " + size + ".", "This program needs at least 80 x 24.",
            "Make the terminal larger to go on,", "or press Esc or Ctrl-C to end the program."};
        for (size_t i = 0; i < notice.size() && static_cast<int>(i) < LINES; ++i)
            mvaddnstr(static_cast<int>(i), 0, notice[i].c_str(), COLS);
        curs_set(0);
        ::refresh();
    }

    static TermInput read_input(int wait_ms) {
        wtimeout(stdscr, wait_ms);
        wint_t c = 0;
        const int r = wget_wch(stdscr, &c);
        if (r == ERR) return {};
        return {r == KEY_CODE_YES ? TermInput::key : TermInput::character, static_cast<int>(c)};
    }

    // Blocks until the terminal has input, a signal arrives or a while has
    // passed. False when no input will ever come (the terminal hung up).
    [[nodiscard]] bool wait_for_input() const {
        pollfd p{in_fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, 250);
        if (n <= 0) return true;  // a signal or the time: the caller looks again
        if ((p.revents & POLLIN) != 0) {
            int available = 0;
            if (::ioctl(in_fd_, FIONREAD, &available) == 0 && available == 0) return false;  // end of input
            return true;
        }
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    }

    static void check_signal() { check_stop_signal(); }

    std::vector<uint8_t> decode(const TermInput& in) {
        if (in.kind == TermInput::key) {
            std::vector<uint8_t> codes = dos_codes_for_key(in.value, keyname(in.value));
            if (codes.empty()) {
                // A key the terminal sends as one control byte (Ctrl+Z as
                // the suspend key on the Linux console): that byte.
                char* sequence = keybound(in.value, 0);
                if (sequence != nullptr && std::strlen(sequence) == 1)
                    codes.push_back(static_cast<uint8_t>(sequence[0]));
                std::free(sequence);
            }
            return codes;
        }
        if (in.value == key_esc) return decode_escape(read_input, escape_delay_ms, pending_input_);
        if (const std::optional<uint8_t> b = dos_code_for_char(static_cast<char32_t>(in.value))) return {*b};
        return {};
    }

    std::optional<uint8_t> next_code(bool wait) {
        if (finished_) return std::nullopt;
        if (screen_ == nullptr) {
            if (!start()) return std::nullopt;
            draw();
        }
        check_signal();
        if (!codes_.empty()) {
            const uint8_t c = codes_.front();
            codes_.pop_front();
            return c;
        }
        if (wait && too_small()) draw();
        for (;;) {
            check_signal();
            TermInput in;
            if (pending_input_) {
                in = *pending_input_;
                pending_input_.reset();
            } else {
                in = read_input(0);
            }
            if (in.kind == TermInput::none) {
                if (!wait) return std::nullopt;
                if (!wait_for_input()) return std::nullopt;
                continue;
            }
            if (in.kind == TermInput::key && in.value == KEY_RESIZE) {
                draw();
                continue;
            }
            const std::vector<uint8_t> codes = decode(in);
            if (too_small()) {
                // Keys typed blind are dropped; Esc and Ctrl-C end the wait.
                if (codes == std::vector<uint8_t>{27})
                    throw Interrupted{SIGINT, "Esc at the terminal-size notice"};
                if (codes == std::vector<uint8_t>{3})
                    throw Interrupted{SIGINT, "Ctrl-C at the terminal-size notice"};
                continue;
            }
            if (codes.empty()) continue;
            if (codes == std::vector<uint8_t>{3}) {
                ctrl_c(machine_);
                draw();  // what the program's Ctrl-Break routine showed
                continue;
            }
            codes_.insert(codes_.end(), codes.begin() + 1, codes.end());
            return codes.front();
        }
    }

    // The last frame on the normal screen, where curses never drew it (it
    // did not start, or the terminal was too small): plain SGR colours and
    // UTF-8, clipped to the terminal's width, blank rows at the bottom left
    // out.
    void print_final_frame() {
        const Palette16 palette = terminal_palette(text_colours(machine_), colour_count_);
        const bool mono = machine_.is_mono() || colour_count_ == 0;
        const CellStyle blank = cell_style(0x07, mono, palette, colour_count_);
        auto visible = [&](int row) {
            for (int column = 1; column <= screen_columns; ++column) {
                const uint8_t ch = machine_.char_at(row, column);
                const CellStyle s = cell_style(machine_.attr_at(row, column), mono, palette, colour_count_);
                if (!empty_glyph(ch) || s.bg != blank.bg || s.reverse || s.underline) return true;
            }
            return false;
        };
        int last_row = screen_rows;
        while (last_row > 0 && !visible(last_row)) --last_row;
        int terminal_width = screen_columns;
        if (winsize size{}; ::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            terminal_width = size.ws_col;
        const int width = std::min(terminal_width, screen_columns);
        std::string out;
        for (int row = 1; row <= last_row; ++row) {
            std::string current;
            for (int column = 1; column <= width; ++column) {
                const CellStyle s = cell_style(machine_.attr_at(row, column), mono, palette, colour_count_);
                const std::string sgr = sgr_parameters(s, colour_count_);
                if (sgr != current) {
                    out += "\033[" + sgr + "m";
                    current = sgr;
                }
                const uint8_t ch = machine_.char_at(row, column);
                if (utf8_)
                    out += cp437_utf8(ch);
                else
                    out += cp437_ascii(ch);
            }
            out += "\033[0m\n";
        }
        std::fflush(stdout);
        write_string(out_fd_, out);
    }

    emu::Machine& machine_;
    bool alternate_;  // drawn on the alternate screen, which the end gives back
    int in_fd_;
    int out_fd_;
    int own_fd_;
    int curses_out_fd_ = -1;
    std::FILE* curses_out_ = nullptr;
    std::FILE* curses_in_ = nullptr;
    SCREEN* screen_ = nullptr;
    bool start_failed_ = false;
    bool finished_ = false;
    bool normal_screen_ = false;  // curses draws on the normal screen
    bool utf8_;
    int colour_count_;
    std::map<std::pair<int, int>, int> pairs_;
    int beeps_heard_ = 0;
    int view_top_ = 1;           // first row of the view when it follows the cursor
    int last_shown_row_ = 0;     // (0-based) terminal row where the shell goes on after the end
    std::deque<uint8_t> codes_;  // the rest of a key's codes
    std::optional<TermInput> pending_input_;
    std::chrono::steady_clock::time_point last_draw_{};
};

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
            remove_handlers();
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
        terminal_in = in_fd_;
        terminal_out = out_fd_;
        restore_length = 0;
        have_shell_termios = ::tcgetattr(in_fd_, &shell_termios) == 0;
        if (have_shell_termios) {
            termios keys = shell_termios;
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

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

RowView choose_rows(const emu::Machine& machine, int terminal_rows, int& top) {
    RowView view;
    const int count = std::clamp(terminal_rows, 0, screen_rows);
    view.count = count;
    const int hide = screen_rows - count;
    if (hide == 0) {
        for (int i = 0; i < screen_rows; ++i) view.rows[static_cast<size_t>(i)] = i + 1;
        top = 1;
        return view;
    }
    const int cursor = machine.cursor_hidden() ? 0 : machine.cursor_row();
    std::array<bool, screen_rows + 1> hidden{};
    int found = 0;
    auto consider = [&](int row) {
        if (found < hide && !hidden[static_cast<size_t>(row)] && row != cursor && blank_row(machine, row)) {
            hidden[static_cast<size_t>(row)] = true;
            ++found;
        }
    };
    consider(screen_rows);
    consider(1);
    for (int row = screen_rows - 1; row > 1; --row) consider(row);
    // Then a row that repeats the one above (a backdrop's pattern): one of
    // the two shows what both did.
    for (int row = screen_rows; row > 1 && found < hide; --row) {
        if (hidden[static_cast<size_t>(row)] || hidden[static_cast<size_t>(row - 1)] || row == cursor)
            continue;
        if (same_row(machine, row, row - 1)) {
            hidden[static_cast<size_t>(row)] = true;
            ++found;
        }
    }
    if (found == hide) {
        int line = 0;
        for (int row = 1; row <= screen_rows; ++row)
            if (!hidden[static_cast<size_t>(row)]) view.rows[static_cast<size_t>(line++)] = row;
        return view;
    }
    // Too few blank rows: a run of rows that follows the cursor.
    top = std::clamp(top, 1, screen_rows - count + 1);
    if (cursor != 0 && cursor < top) top = cursor;
    if (cursor != 0 && cursor >= top + count) top = cursor - count + 1;
    for (int i = 0; i < count; ++i) view.rows[static_cast<size_t>(i)] = top + i;
    return view;
}

std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& machine, TerminalScreen screen,
                                                   std::string& error) {
    // Standard input and output where they are the terminal; the controlling
    // terminal for those that are redirected, so that a script capturing
    // standard output still sees the screen and answers from the keyboard.
    int in = ::isatty(0) != 0 ? 0 : -1;
    int out = ::isatty(1) != 0 ? 1 : -1;
    int own = -1;
    if (in < 0 || out < 0) {
        own = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (own < 0) {
            error =
                "no terminal (standard input or output is redirected and there is no controlling terminal)";
            return nullptr;
        }
        if (in < 0) in = own;
        if (out < 0) out = own;
    }
    auto refuse = [&](std::string why) -> std::unique_ptr<Presenter> {
        error = std::move(why);
        if (own >= 0) ::close(own);
        return nullptr;
    };
    // Check the terminal description now, while a message can still go out
    // plainly; the terminal itself is taken over later.
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return refuse("TERM is not set");
    int status = 0;
    if (setupterm(nullptr, out, &status) != OK)
        return refuse(std::string("the terminal type ") + term + " is unknown");
    const bool addressable = string_capability("cup") != nullptr;
    const int colours = std::max(tigetnum("colors"), 0);
    TERMINAL* checked = set_curterm(nullptr);
    del_curterm(checked);
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    if (!addressable) return std::make_unique<LinePresenter>(machine, in, out, own);
    return std::make_unique<TerminalPresenter>(machine, screen, in, out, own, colours);
}

}  // namespace host
