// The terminal presenter: shows the emulated text page in the terminal and
// turns terminal keys into DOS console codes.
#pragma once

#include "platform/emu/machine.h"

#include <array>
#include <memory>
#include <string>

namespace host {

// The emulated text page that the presenters show.
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

class Presenter : public emu::KeySource {
  public:
    // Shows the emulated screen as it is now.
    virtual void refresh() = 0;
    // Gives the terminal back in its normal mode and leaves the last frame
    // visible on the normal screen, the shell prompt below it.
    virtual void finish() = 0;
    // True once the terminal shows the emulated screen, or will show it at
    // the end: the program waited for a key or used the screen. Before that,
    // what the program writes to DOS standard output can go to the terminal
    // as plain lines.
    [[nodiscard]] virtual bool shows_screen() const = 0;
    // True when, after finish(), what the emulated screen showed stands on
    // the terminal: the DOS standard output written while the screen was
    // shown is there. False when the terminal was given back as it was
    // before the program (the alternate screen).
    [[nodiscard]] virtual bool frame_stays() const = 0;
    // DOS standard output went to the terminal as plain lines.
    virtual void plain_output_written() {}
};

// Thrown out of a key wait (or poll) when SIGINT, SIGTERM or SIGHUP arrived,
// when Ctrl-C was typed and the program has no Ctrl-Break routine to take it,
// or when Esc or Ctrl-C ended the wait for a larger terminal: the program is
// ended, the terminal given back by finish().
struct Interrupted {
    int signal = 0;   // the signal it stands for; 0 for Esc at the notice
    std::string how;  // "SIGTERM", "Esc at the terminal-size notice"
};

// The name of a signal that ends a key wait ("SIGTERM").
const char* signal_name(int signal);

// A presenter on the terminal: standard input and output where they are one,
// the process's controlling terminal (/dev/tty) for those that are
// redirected. nullptr, with the reason in error, when there is no terminal or
// its type is not known. The terminal is taken over when the program first
// waits for or polls a key: a program that only writes to standard output
// leaves it as it is. On a terminal that cannot move the cursor (TERM=dumb)
// the screen's rows are printed as plain lines instead, those that changed,
// whenever the program waits for a key and at the end. screen says where a
// terminal that can move the cursor draws.
// A TERM without a description here is drawn for fallback_type where that
// has one, else as plain lines; notice then says so in one line, and how to
// get the full screen.
inline constexpr const char* fallback_type = "xterm-256color";
std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& machine, TerminalScreen screen,
                                                   std::string& error, std::string& notice);

// Which of the 25 emulated rows a terminal of terminal_rows rows shows, top
// to bottom (entries past the count are 0). With 25 rows or more, all of
// them. With fewer, blank rows (nothing but blanks, one background) are left
// out, row 25 first, then row 1, then from the bottom up, then rows that
// repeat the row above, but not the row of a visible cursor; when too few
// such rows are found, a run of rows that holds the cursor, starting at top
// or moved just enough to show the cursor. Returns the rows and the count;
// top is updated to the run's first row.
struct RowView {
    std::array<int, 25> rows{};
    int count = 0;
};
RowView choose_rows(const emu::Machine& machine, int terminal_rows, int& top);

}  // namespace host
