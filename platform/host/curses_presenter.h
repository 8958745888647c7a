// The presenter on a terminal that can move the cursor, drawn with curses.
#pragma once

#include "platform/host/presenter.h"

#include <memory>

namespace host {

// Draws the emulated screen on the terminal, taken over when the program
// first waits for or polls a key. in, out: the terminal; own_fd: a
// descriptor opened for them, closed at the end (-1: none); colours: how many
// the terminal description names; type: the terminal type to draw for
// (empty: TERM's).
std::unique_ptr<Presenter> make_curses_presenter(emu::Machine& machine, TerminalScreen screen, int in,
                                                 int out, int own_fd, int colours, const std::string& type);

}  // namespace host
