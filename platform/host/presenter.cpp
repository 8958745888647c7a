// The choice of presenter: the terminal found (standard input and output, or
// the controlling terminal) and its description checked, then curses where
// the terminal can move the cursor and plain lines where it cannot.
#include "platform/host/presenter.h"

#include "platform/host/curses_presenter.h"
#include "platform/host/line_presenter.h"
#include "platform/host/terminal_guard.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>

namespace host {

std::unique_ptr<Presenter> make_terminal_presenter(emu::Machine& machine, TerminalScreen screen,
                                                   std::string& error, std::string& notice) {
    notice.clear();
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
    // A type without a description here (a minimal system knows few of
    // them): drawn for one that surely is, else as plain lines.
    std::string type;
    bool addressable = false;
    if (setupterm(nullptr, out, &status) == OK) {
        addressable = string_capability("cup") != nullptr;
    } else {
        const std::string unknown = std::string("TERM=") + term + " is unknown here: ";
        if (setupterm(fallback_type, out, &status) == OK) {
            type = fallback_type;
            addressable = string_capability("cup") != nullptr;
            notice = unknown + "drawn as " + type + " (its own: package ncurses-term)";
        } else {
            notice = unknown +
                     "plain lines (the full screen: package ncurses-term, or TERM=" + fallback_type + ")";
        }
    }
    const int colours = std::max(tigetnum("colors"), 0);
    TERMINAL* checked = set_curterm(nullptr);
    del_curterm(checked);
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");
    if (!addressable) return make_line_presenter(machine, in, out, own);
    return make_curses_presenter(machine, screen, in, out, own, colours, type);
}

}  // namespace host
