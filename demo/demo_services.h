// The demo's session on the whole toolkit, and its commands for the menu,
// critical errors and the serial port.
#pragma once

#include "demo/command_tail.h"

// Without arguments: toolkit_open, a backdrop and a pop-up menu that reaches
// every dialog, a critical-error demonstration and a serial terminal;
// toolkit_close at the end. What the dialogs answered is printed after.
void services_session();

// The session's answers and field as at load (the tests run many programs in
// one process).
void reset_demo_services_state();

// Runs one of the demo's dialogs on one of its own texts (with a field
// width). A refusal (-1: the text is over the toolkit's limit) is noted in
// the answers as "REFUSED text", so that a text that does not fit shows
// instead of its dialog being left out without a word. Returns the dialog's
// result.
int16_t show(int16_t (*dialog)(const char*), const char* text);
int16_t show(int16_t (*dialog)(const char*, int16_t), const char* text, int16_t width);

// Waits for one key; an extended key's code is read with it.
void hold();

// The demo's backdrop: character 176, blue on light grey, over the screen.
void demo_backdrop();

// The answers: emptied, and written to standard output.
void begin_answers();
void write_answers();

// The exit statuses of a command for a shell script (pc::shell_answers):
// yes, Enter or a choice made; no, or another key that ends a dialog; Esc;
// a call the toolkit refused, or a malformed command line. On DOS the
// errorlevel is the dialog's result (255 for the last two).
inline constexpr int shell_yes = 0;
inline constexpr int shell_no = 1;
inline constexpr int shell_esc = 255;
inline constexpr int shell_refused = 2;

// The program's name in its messages: TKDEMO on DOS (and where it answers
// as on DOS), toolkit_demo where it answers a shell script.
const char* program_name();

// MENU title entry..., CRITICAL, CRITFRAME function code, SERIAL port baud
// count. Returns false when line names none of them; else status is the
// exit status.
bool services_command(const CommandLine& line, int& status);

// The usage lines of these commands, on standard output.
void services_usage();

// A malformed command line: says on standard error what is wrong (after
// the program's name, format with up to two %s for first and second), then
// one line pointing at the usage. Returns the exit status for it: 255, or
// shell_refused for a shell script.
[[gnu::format(printf, 1, 0)]] int refuse_command(const char* format, const char* first = "",
                                                 const char* second = "");
