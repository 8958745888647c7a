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

// A presenter on the controlling terminal (standard input and output), or
// nullptr with a reason in error when the terminal cannot be used.
std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& machine, std::string& error);

}  // namespace host
