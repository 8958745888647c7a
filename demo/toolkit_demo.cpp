#include "demo/toolkit_demo.h"

#include "demo/command_tail.h"
#include "demo/demo_services.h"
#include "platform/helpers.h"
#include "platform/pc.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_box.h"
#include "toolkit/question.h"
#include "toolkit/snapshot.h"

namespace {

constexpr int usage_status = 255;

// What a command prints after its result.
enum class Report : uint8_t { result, with_text, with_field };

struct Command {
    const char* name;
    const char* arguments;  // for the usage text
    int16_t needed;         // arguments the command must have
    Report report;
};

// Command numbers are indexes into this table.
enum : int16_t {
    c_yesno,
    c_prompt,
    c_keep,
    c_promptat,
    c_edit,
    c_field,
    c_error,
    c_flash,
    c_notice,
    c_topnotice,
    c_wait,
    c_openerr,
    c_readerr,
    c_backdrop,
    c_count
};
const Command commands[c_count] = {
    {"YESNO", "question", 1, Report::result},
    {"PROMPT", "prompt width", 2, Report::with_text},
    {"KEEP", "prompt width [text]", 2, Report::with_text},
    {"PROMPTAT", "top prompt width", 3, Report::with_text},
    {"EDIT", "max [text]", 1, Report::with_text},
    {"FIELD", "max [text]", 1, Report::with_field},
    {"ERROR", "message", 1, Report::result},
    {"FLASH", "message", 1, Report::result},
    {"NOTICE", "message", 1, Report::result},
    {"TOPNOTICE", "message", 1, Report::result},
    {"WAIT", "message", 1, Report::result},
    {"OPENERR", "file", 1, Report::result},
    {"READERR", "file", 1, Report::result},
    {"BACKDROP", "[text back [char]]", 0, Report::result},
};

// A whole decimal number from -32768 to 32767, nothing else.
bool parse_number(const char* text, int16_t& value) {
    const bool negative = *text == '-';
    uint32_t v = 0;
    if (!parse_unsigned(negative ? text + 1 : text, v) || v > (negative ? 32768U : 32767U)) return false;
    value = static_cast<int16_t>(negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
    return true;
}

// The usage for /?: 20 lines, so that it stays on a 25-row screen with the
// command line above it and the prompt below. The toolkit calls go two to a
// line.
void print_usage() {
    write_text(
        "Shows the text-window toolkit: framed windows, message boxes, line editors,\n"
        "questions, a pop-up menu, the critical-error handler and the serial driver.\n"
        "\n"
        "TKDEMO              a menu of every dialog, critical errors, serial terminal\n"
        "TKDEMO TOUR         every dialog in turn\n"
        "TKDEMO command [arguments]     one toolkit call, for a batch file:\n");
    constexpr uint16_t second_column = 33;
    for (int16_t i = 0; i < c_count; i = static_cast<int16_t>(i + 2)) {
        char line[80];
        uint16_t n = format_text(line, sizeof line, "  %s %s", commands[i].name, commands[i].arguments);
        if (i + 1 < c_count) {
            while (n < second_column - 1) line[n++] = ' ';
            format_text(line + n, static_cast<uint16_t>(sizeof line - n), "%s %s", commands[i + 1].name,
                        commands[i + 1].arguments);
        }
        print_text("%s\n", line);
    }
    services_usage();
    write_text(
        "Prints the result (and the edited text); the errorlevel is the result, 255\n"
        "for a refused call or a malformed command line (the reason on standard\n"
        "error), 0 after the menu, TOUR and /?. Runs on any 8086-class PC with 46 KB\n"
        "of memory free.\n");
}

// The first argument of arg[0..count-1] that is not a whole number, or null.
const char* not_a_number(const char* const* arg, int16_t count, int16_t* values) {
    for (int16_t i = 0; i < count; ++i)
        if (!parse_number(arg[i], values[i])) return arg[i];
    return nullptr;
}

// Copies text into a buffer of size bytes, cut to fit.
void copy_text(char* buffer, uint16_t size, const char* text) {
    uint16_t n = 0;
    for (; text != nullptr && text[n] != '\0' && n + 1U < size; ++n) buffer[n] = text[n];
    buffer[n] = '\0';
}

// What the tour's questions returned; printed once the screen is back, so
// that on DOS the lines go below the prompt, not across the backdrop.
struct Answer {
    const char* name = nullptr;
    int16_t key = 0;
    char text[edit_buffer_size] = {};
};

// The module's state, all of it BSS.
struct State {
    char field[longest_edit + 2] = {};  // the FIELD command's text
    Answer answers[4] = {};             // the tour's answers
    CommandLine command_line = {};      // the parsed tail, kept off the small stack
};
constinit State state;

// Why the toolkit refused a call (-1), on standard error: the limit that
// the call's arguments broke, tested in the order the toolkit tests them.
// text is the question, prompt, message or file name; top and width are
// the prompts' numbers.
void explain_refusal(int16_t which, const char* text, int16_t top, int16_t width) {
    print_text_to(dos_stderr, "%s: %s refused: ", program_name(), commands[which].name);
    // Texts are at most a command line long: an int16_t holds them.
    const auto length = static_cast<int16_t>(text_length(text));
    switch (which) {
        case c_yesno:
            print_text_to(dos_stderr, "the question has %d characters, more than %d\n", length,
                          longest_question);
            break;
        case c_prompt:
        case c_keep:
        case c_promptat:
            if (width < 0)
                print_text_to(dos_stderr, "the width is %d, below 0\n", width);
            else if (length + width > longest_question)
                print_text_to(dos_stderr, "prompt %d + width %d = %u characters, more than %d\n", length,
                              width, static_cast<unsigned>(length + width), longest_question);
            else
                print_text_to(dos_stderr, "top row %d is outside 1 to 23\n", top);
            break;
        case c_openerr:
        case c_readerr:
        case c_error:
        case c_flash:
        case c_notice:
        case c_topnotice:
        case c_wait: {
            // The file boxes' message is their prefix and the name.
            const char* prefix = which == c_openerr   ? "Cannot open file: "
                                 : which == c_readerr ? "Error when reading file: "
                                                      : "";
            print_text_to(dos_stderr, "the message has %d characters, more than %d\n",
                          static_cast<int16_t>(text_length(prefix)) + length, int{longest_message});
            break;
        }
        default: write_text_to(dos_stderr, "its arguments are out of range\n"); break;
    }
}

int shell_answer(int16_t which, int16_t result, const char* const* arg, const char* text, int16_t n1,
                 int16_t n2);

int run_command(const CommandLine& line) {
    int16_t which = 0;
    while (which < c_count && !same_word(line.args[0], commands[which].name)) ++which;
    if (which == c_count) return refuse_command("unknown command %s", line.args[0]);
    const Command& command = commands[which];
    const int16_t given = static_cast<int16_t>(line.count - 1);
    if (given < command.needed) return refuse_command("%s needs %s", command.name, command.arguments);
    const char* const* arg = line.args + 1;
    const char* text = given >= 1 ? arg[0] : "";
    // The numbers among the arguments: n[0], n[1], n[2] in order.
    int16_t n[3] = {0, 0, 176};
    const char* wrong = nullptr;
    switch (which) {
        case c_prompt:
        case c_keep: wrong = not_a_number(arg + 1, 1, n); break;
        case c_promptat:
            wrong = not_a_number(arg, 1, n);
            if (wrong == nullptr) wrong = not_a_number(arg + 2, 1, n + 1);
            break;
        case c_edit:
        case c_field: wrong = not_a_number(arg, 1, n); break;
        case c_backdrop:
            n[0] = 1;
            n[1] = 7;
            wrong = not_a_number(arg, given < 3 ? given : 3, n);
            break;
        default: break;
    }
    if (wrong != nullptr) return refuse_command("%s: %s is not a number", command.name, wrong);
    const int16_t n1 = n[0];
    const int16_t n2 = n[1];
    const int16_t n3 = n[2];

    // As a program on the toolkit starts: the display detected, the cursor
    // shape kept for restore_cursor.
    detect_display();
    read_cursor_shape();
    const TextPosition start = scr_get_text_position();

    int16_t result = 0;
    switch (which) {
        case c_yesno: result = ask_yes_no(text); break;
        case c_prompt: result = prompt_input(text, n1); break;
        case c_keep:
            copy_text(edit_buffer, sizeof edit_buffer, given >= 3 ? arg[2] : "");
            result = prompt_input_keep(text, n1);
            break;
        case c_promptat: result = prompt_input_at(n1, arg[1], n2); break;
        case c_edit:
            copy_text(edit_buffer, sizeof edit_buffer, given >= 2 ? arg[1] : "");
            result = edit_line(n1, 0);
            break;
        case c_field: {
            // The field holds what fits of the text in its room.
            int16_t room = n1 < 0 ? 0 : (n1 > longest_edit ? longest_edit : n1);
            copy_text(state.field, static_cast<uint16_t>(room + 1), given >= 2 ? arg[1] : "");
            result = edit_field(state.field, room, 0);
            break;
        }
        case c_error: result = error_box(text); break;
        case c_flash: result = flash_notice(text); break;
        case c_notice: result = show_notice(text); break;
        case c_topnotice: result = show_notice_top(text); break;
        case c_wait: result = please_wait_box(text); break;
        case c_openerr: result = open_error_box(text); break;
        case c_readerr: result = read_error_box(text); break;
        case c_backdrop:
            save_screen();
            fill_screen_with(n1, n2, n3);
            break;
        default: break;
    }

    // A box that stays is left on the screen; the cursor goes back where it
    // was, with its shape, so that what DOS writes next goes there.
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(start.row, start.column);
    restore_cursor();

    if (!pc::shell_answers()) {
        print_text("%d\n", result);
        if (result == -1)
            explain_refusal(which, which == c_promptat ? arg[1] : text, n1, which == c_promptat ? n2 : n1);
        if (commands[which].report == Report::with_text && result != -1) print_text("%s\n", edit_buffer);
        if (commands[which].report == Report::with_field) print_text("%s\n", state.field);
        return result < 0 ? usage_status : (result & 0xFF);
    }
    return shell_answer(which, result, arg, text, n1, n2);
}

// The answer to a shell script: on standard output only the text it asks
// for (the editors' text), the exit status as the shell_ constants say.
int shell_answer(int16_t which, int16_t result, const char* const* arg, const char* text, int16_t n1,
                 int16_t n2) {
    if (result == -1) {
        explain_refusal(which, which == c_promptat ? arg[1] : text, n1, which == c_promptat ? n2 : n1);
        return shell_refused;
    }
    if (commands[which].report == Report::with_text) print_text("%s\n", edit_buffer);
    if (commands[which].report == Report::with_field) print_text("%s\n", state.field);
    // The boxes that show a message answer nothing; the question and the
    // editors by their key.
    if (which == c_yesno) return result == 'Y' ? shell_yes : result == key_esc ? shell_esc : shell_no;
    if (commands[which].report == Report::result) return shell_yes;
    return result == key_enter ? shell_yes : result == key_esc ? shell_esc : shell_no;
}

// --- the tour ---------------------------------------------------------------

// A fresh backdrop with a caption on top, for each step.
void step(const char* caption) {
    demo_backdrop();
    show(show_notice_top, caption);
}

void keep_answer(Answer& a, const char* name, int16_t key, const char* text) {
    a.name = name;
    a.key = key;
    copy_text(a.text, sizeof a.text, text);
}

void tour() {
    detect_display();
    read_cursor_shape();
    const int16_t text_colour = scr_get_text_colour();
    const int32_t back_colour = scr_get_back_colour();
    save_startup_screen();
    save_screen();
    begin_answers();

    step("show_notice leaves its box on the screen");
    show(show_notice, "A notice - hit a key");
    hold();

    step("please_wait_box also stays, in its own colours");
    show(please_wait_box, "hit a key");
    hold();
    set_colours(saved_text_colour, saved_back_colour);

    step("flash_notice came and went - hit a key");
    show(flash_notice, "Now you see it");
    hold();

    step("error_box beeps and waits for Esc");
    show(error_box, "Something went wrong");
    step("open_error_box and read_error_box name the file");
    show(open_error_box, "C:\\DATA\\MISSING.TXT");
    show(read_error_box, "C:\\DATA\\BROKEN.DAT");

    step("ask_yes_no returns the key, upper-cased");
    keep_answer(state.answers[0], "YESNO", show(ask_yes_no, "Do you like what you see"), "");

    step("prompt_input starts with an empty field");
    keep_answer(state.answers[1], "PROMPT", show(prompt_input, "Your name", 20), edit_buffer);

    step("prompt_input_keep offers the last input again");
    keep_answer(state.answers[2], "KEEP", show(prompt_input_keep, "Your name once more", 20), edit_buffer);

    step("prompt_input_at stands where the program puts it");
    keep_answer(state.answers[3], "PROMPTAT", prompt_input_at(6, "Your town", 24), edit_buffer);

    step("That was every dialog - hit a key to end");
    hold();

    restore_startup_screen();
    restore_cursor();
    set_colours(text_colour, back_colour);
    print_text("%s %d\n", state.answers[0].name, state.answers[0].key);
    for (int16_t i = 1; i < 4; ++i)
        print_text("%s %d %s\n", state.answers[i].name, state.answers[i].key, state.answers[i].text);
    write_answers();
}

}  // namespace

int refuse_command(const char* format, const char* first, const char* second) {
    print_text_to(dos_stderr, "%s: ", program_name());
    print_text_to(dos_stderr, format, first, second);
    print_text_to(dos_stderr, "\n%s lists the commands and their arguments.\n",
                  pc::shell_answers() ? "toolkit_demo --help" : "TKDEMO /?");
    return pc::shell_answers() ? shell_refused : usage_status;
}

void reset_toolkit_demo_state() { state = State{}; }

int toolkit_demo_main() {
    CommandLine& line = state.command_line;
    read_command_tail(line);
    if (line.count == 0) {
        services_session();
        return 0;
    }
    if (same_word(line.args[0], "/?")) {
        print_usage();
        return 0;
    }
    if (same_word(line.args[0], "TOUR")) {
        tour();
        return 0;
    }
    int status = 0;
    if (services_command(line, status)) return status;
    return run_command(line);
}
