// The curses presenter: the emulated 80 x 25 text page drawn with ncursesw
// (code page 437 glyphs, colours through the palette and the DAC, blink, the
// firmware's cursor) and terminal keys turned into DOS console codes.
#include "platform/host/curses_presenter.h"

#include "platform/host/cp437.h"
#include "platform/host/terminal_colours.h"
#include "platform/host/terminal_guard.h"
#include "platform/host/terminal_keys.h"
#include "platform/key_codes.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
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

constexpr int escape_delay_ms = 30;
constexpr auto poll_refresh_interval = std::chrono::milliseconds(40);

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

// Row row's cells (1-based) in the visible page: character, attribute.
constexpr size_t row_bytes = size_t{2} * screen_columns;
const uint8_t* row_cells(const emu::Machine& m, int row) {
    return m.text_page() + row_bytes * static_cast<size_t>(row - 1);
}

// A row that shows nothing but its background: blanks of one background
// colour, none underlined (the monochrome adapter underlines blanks too).
bool blank_row(const emu::Machine& m, int row) {
    const uint8_t* cell = row_cells(m, row);
    const uint8_t background = cell[1] & 0x70U;
    const bool mono = m.is_mono();
    for (int column = 0; column < screen_columns; ++column, cell += 2) {
        const uint8_t attr = cell[1];
        if (!empty_glyph(cell[0]) || (attr & 0x70U) != background) return false;
        if (mono && (attr & 0x77U) == 0x01U) return false;
    }
    return true;
}

// Two rows with the same characters in the same attributes.
bool same_row(const emu::Machine& m, int a, int b) {
    return std::memcmp(row_cells(m, a), row_cells(m, b), row_bytes) == 0;
}

class TerminalPresenter final : public Presenter {
  public:
    // in, out: the terminal's input and output; own_fd: a descriptor opened
    // for them, closed at the end (-1: none). colours: what the terminal
    // description says, for a final frame printed without curses ever
    // having started.
    TerminalPresenter(emu::Machine& machine, TerminalScreen screen, int in, int out, int own_fd, int colours,
                      std::string type)
        : machine_(machine),
          type_(std::move(type)),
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
            const int rows = LINES;
            endwin();
            unguard_terminal();
            if (no_alternate_screen_) {
                clear_rows(rows);
                return;
            }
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
        remember_shell_terminal(in_fd_, out_fd_);
        // curses writes to a descriptor of its own, so that its start-up
        // output can be taken aside (see show_on_normal_screen).
        curses_out_fd_ = ::dup(out_fd_);
        const int curses_in_fd = ::dup(in_fd_);
        curses_out_ = curses_out_fd_ >= 0 ? ::fdopen(curses_out_fd_, "w") : nullptr;
        curses_in_ = curses_in_fd >= 0 ? ::fdopen(curses_in_fd, "r") : nullptr;
        if (curses_out_ != nullptr && curses_in_ != nullptr)
            screen_ = newterm(type_.empty() ? nullptr : type_.c_str(), curses_out_, curses_in_);
        if (screen_ == nullptr) {
            start_failed_ = true;
            return false;
        }
        if (!alternate_) show_on_normal_screen();  // before anything else makes curses write
        // A terminal without an alternate screen (linux, vt100): the lines
        // already on it move up into the scrollback before curses clears it,
        // and the end clears the dialog's rows, the cursor at the top, below
        // those lines.
        no_alternate_screen_ = alternate_ && capability("smcup").empty();
        if (no_alternate_screen_)
            write_string(out_fd_, std::string(static_cast<size_t>(std::max(LINES - 1, 0)), '\n'));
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

    // After endwin, on a terminal without an alternate screen: the dialog's
    // rows cleared one by one (a clear of the whole screen would push them
    // into some terminals' scrollback), the cursor at the top.
    void clear_rows(int rows) {
        const char* cup = string_capability("cup");
        if (cup == nullptr) return;
        const std::string clear_line = capability("sgr0") + capability("el");
        std::string out;
        for (int row = rows - 1; row >= 0; --row) out += without_padding(tiparm(cup, row, 0)) + clear_line;
        write_string(out_fd_, out);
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

    // The terminal's colours nearest to the 16 text colours the palette and
    // the DAC give now: found again only when those change.
    const Palette16& palette_now() {
        const std::array<Rgb, 16> colours = text_colours(machine_);
        if (!palette_known_ || colours != palette_colours_) {
            palette_colours_ = colours;
            const Palette16 palette = terminal_palette(colours, colour_count_);
            if (!palette_known_ || palette != palette_) repaint_ = true;  // every cell in its new colour
            palette_ = palette;
            palette_known_ = true;
        }
        return palette_;
    }

    void draw() {
        last_draw_ = std::chrono::steady_clock::now();
        if (too_small()) {
            show_size_notice();
            repaint_ = true;
            return;
        }
        const Palette16& palette = palette_now();
        const bool mono = machine_.is_mono() || colour_count_ == 0;
        // Only the cells that changed since the last frame go to curses;
        // all of them when the colours or the terminal's size changed.
        if (mono != shown_mono_ || LINES != shown_lines_ || COLS != shown_columns_) {
            shown_mono_ = mono;
            shown_lines_ = LINES;
            shown_columns_ = COLS;
            repaint_ = true;
        }
        // One frame needs at most 16 x 8 pairs (on 8 colours all 64 fit, pair
        // 0 among them). When fewer are left (the DAC changed often), start
        // afresh and repaint every cell: a pair number given new colours would
        // not count as a change.
        if (colour_count_ >= 16 && static_cast<int>(pairs_.size()) + 16 * 8 > COLOR_PAIRS - 1) {
            for (const auto& entry : pairs_) free_pair(entry.second);
            pairs_.clear();
            clearok(curscr, TRUE);
            repaint_ = true;
        }
        const RowView view = choose_rows(machine_, LINES, view_top_);
        last_shown_row_ = 0;
        int cursor_line = -1;
        for (int line = 0; line < view.count; ++line) {
            const int row = view.rows[static_cast<size_t>(line)];
            if (!blank_row(machine_, row) || machine_.attr_at(row, 1) != 0x07) last_shown_row_ = line + 1;
            if (row == machine_.cursor_row()) cursor_line = line;
            auto& shown = shown_[static_cast<size_t>(line)];
            const uint8_t* cells = row_cells(machine_, row);
            for (int column = 0; column < screen_columns; ++column, cells += 2) {
                const uint8_t ch = cells[0];
                const uint8_t attr = cells[1];
                const auto cell = static_cast<uint16_t>(ch | (attr << 8U));
                uint16_t& was = shown[static_cast<size_t>(column)];
                if (!repaint_ && was == cell) continue;
                was = cell;
                put_cell(line, column, ch, cell_style(attr, mono, palette, colour_count_));
            }
        }
        repaint_ = false;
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
                    throw Interrupted{0, "Esc at the terminal-size notice"};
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
    // out (and at the top, for a program on the alternate screen).
    void print_final_frame() {
        const Palette16& palette = palette_now();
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
        // A dialog's box below the command line, without the blank rows
        // above it.
        int first_row = 1;
        if (alternate_)
            while (first_row < last_row && !visible(first_row)) ++first_row;
        int terminal_width = screen_columns;
        if (winsize size{}; ::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            terminal_width = size.ws_col;
        const int width = std::min(terminal_width, screen_columns);
        std::string out;
        for (int row = first_row; row <= last_row; ++row) {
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
    std::string type_;                  // the terminal type drawn for; empty: TERM's
    bool alternate_;                    // drawn on the alternate screen, which the end gives back
    bool no_alternate_screen_ = false;  // alternate_, on a terminal that has none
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
    // What the terminal's cells show, the character and attribute of the
    // emulated cell drawn on each (terminal line, column), and in which
    // colours and on what size of terminal; repaint_: all cells go to curses
    // in the next frame.
    std::array<std::array<uint16_t, screen_columns>, screen_rows> shown_{};
    bool shown_mono_ = false;
    int shown_lines_ = -1;
    int shown_columns_ = -1;
    bool repaint_ = true;
    std::array<Rgb, 16> palette_colours_{};  // the text colours palette_ was found for
    Palette16 palette_{};
    bool palette_known_ = false;
};

}  // namespace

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

std::unique_ptr<Presenter> make_curses_presenter(emu::Machine& machine, TerminalScreen screen, int in,
                                                 int out, int own_fd, int colours, const std::string& type) {
    return std::make_unique<TerminalPresenter>(machine, screen, in, out, own_fd, colours, type);
}

}  // namespace host
