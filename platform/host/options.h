// Machine options of the Linux programs: they set up the emulated PC.
#pragma once

#include "platform/emu/machine.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    emu::Config machine;
    std::string keys;  // bytes typed before any from the terminal
    bool keys_given = false;
    bool headless = false;
    bool crlf = false;            // standard output keeps the DOS program's CR LF
    std::string screen_dump;      // file for the 4000-byte page dump
    std::string screen_text;      // file for the UTF-8 rows
    std::string trace;            // file for the firmware call log
    std::string screenshot;       // PNG file of the final screen
    std::string screenshot_font;  // its 8 x 16 font; empty: the default
    bool dos_results = false;     // a program that answers shell scripts answers as on DOS
    bool help = false;
    bool version = false;
    std::vector<std::string> arguments;     // the program's own command line
    std::string serial[2];                  // far ends of COM1 and COM2: tcp:PORT, file:IN[,OUT]
    std::optional<uint8_t> critical_error;  // disk calls on drive A: meet this DOS critical error
};

// Parses argv[1..]. On a malformed option returns nullopt with a one-line
// message naming the option in error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// Key script: a literal character is its byte, {Name} a named key (extended
// keys as 0 then the code), {0xNN} a raw byte, {{ a literal {.
std::optional<std::string> parse_key_script(const std::string& script, std::string& error);

// Exit statuses of the tool's own failures, apart from what programs answer
// (a menu answers 1 to 20 or 27, a key its code, a refused call 255).
inline constexpr int status_tool_failed = 125;  // a malformed option, an output that cannot be written
inline constexpr int status_no_keys = 124;      // a headless run waits for a key and none is left
inline constexpr int status_esc_small = 123;    // Esc at the notice that the terminal is too small
inline constexpr int status_signal_base = 128;  // ended by signal n: 128 + n

// The --help text: the program's own (what it does, its arguments), then the
// machine options, the terminal (where the screen is drawn) and the exit
// statuses.
std::string usage(const std::string& program_help, TerminalScreen screen = TerminalScreen::normal,
                  Answers answers = Answers::dos);

// One trace line for a firmware interrupt.
std::string trace_line(const emu::CallRecord& call);

}  // namespace host
