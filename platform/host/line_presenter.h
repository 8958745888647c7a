// The presenter on a terminal that cannot move the cursor (TERM=dumb).
#pragma once

#include "platform/host/presenter.h"

#include <memory>

namespace host {

// Prints the screen's rows that changed as plain lines, whenever the program
// waits for a key and at the end. in, out: the terminal; own_fd: a
// descriptor opened for them, closed at the end (-1: none).
std::unique_ptr<Presenter> make_line_presenter(emu::Machine& machine, int in, int out, int own_fd);

}  // namespace host
