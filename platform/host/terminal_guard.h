// The terminal as the presenters share it: the guard that gives it back in
// the shell's modes on every way out (signals, exit(), a crash, a
// sanitizer's report), the stop signals that end a key wait, and plain
// writes and terminfo strings.
#pragma once

#include "platform/emu/machine.h"

#include <termios.h>

#include <cstddef>
#include <string>

namespace host {

// The terminal the guard gives back: its output, and its input whose modes
// are taken now as the shell's (nullptr from shell_modes() where there are
// none).
void remember_shell_terminal(int in, int out);
const termios* shell_modes();

// What goes to the terminal's output when it is given back: the terminfo
// strings that end curses's settings and its alternate screen (the terminal
// description must be loaded), or nothing.
void prepare_restore_bytes();
void clear_restore_bytes();

// From here on every way out gives the terminal back (restore_terminal_now):
// the signals, and the ways out that raise none, exit() from anywhere and a
// sanitizer's report.
void guard_terminal();
// Async-signal-safe: puts the terminal back as the shell had it, once.
void restore_terminal_now();
// The terminal was given back (by curses, or restore_terminal_now): the
// guard and its signal handlers are taken away.
void unguard_terminal();

// Throws Interrupted when SIGINT, SIGTERM or SIGHUP arrived.
void check_stop_signal();
// Ctrl-C typed at the terminal is the PC's Ctrl-Break: it reaches the
// program's handler where it has one, and otherwise ends the program as
// SIGINT does, whatever the program was waiting for.
void ctrl_c(emu::Machine& machine);

// Writes all of the bytes to fd (a terminal), however the writes are split.
void write_fd(int fd, const char* bytes, size_t count);
void write_string(int fd, const std::string& bytes);

// A terminfo string capability, or nullptr where the terminal has none.
char* string_capability(const char* name);
// A terminfo string without its padding ($<5> and the like).
std::string capability(const char* name);
// A terminal string (a capability, or what tiparm made of one) without its
// padding; empty for nullptr.
std::string without_padding(const char* s);

// The locale's characters are UTF-8.
bool utf8_locale();

}  // namespace host
