// The terminal presenter: shows the emulated text page in the terminal and
// turns terminal keys into DOS console codes.
#pragma once

#include "platform/emu/machine.h"

#include <memory>
#include <string>

namespace host {

class Presenter : public emu::KeySource {
  public:
    // Shows the emulated screen as it is now.
    virtual void refresh() = 0;
    // Gives the terminal back in its normal mode and leaves the last frame
    // visible on the normal screen, the shell prompt below it.
    virtual void finish() = 0;
};

// Thrown out of a key wait (or poll) when SIGINT, SIGTERM or SIGHUP arrived:
// the program is ended, the terminal given back by finish().
struct Interrupted {
    int signal = 0;
};

// The name of a signal that ends a key wait ("SIGTERM").
const char* signal_name(int signal);

// A presenter on the controlling terminal (standard input and output), or
// nullptr with a reason in error when the terminal cannot be used. The
// terminal is taken over when the program first waits for or polls a key, or
// when a refresh finds the screen changed: a program that only writes to
// standard output leaves the terminal as it is.
std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& machine, std::string& error);

}  // namespace host
