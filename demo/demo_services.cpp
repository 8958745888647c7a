#include "demo/demo_services.h"

#include "demo/demo_serial.h"
#include "platform/helpers.h"
#include "platform/pc.h"
#include "platform/screen.h"
#include "services/keyboard.h"
#include "services/toolkit.h"
#include "toolkit/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/menu.h"
#include "toolkit/message_box.h"
#include "toolkit/question.h"
#include "toolkit/snapshot.h"

namespace {

// What the session's dialogs answered, printed once the screen is back.
char answers[1024];
// Index of the terminating zero in answers, where the next line starts: after "YESNO 89" and its
// newline it is 9.
uint16_t answers_used;

// Adds a line to the answers; what does not fit is cut.
[[gnu::format(printf, 1, 2)]] void note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Stores at most the room left but the terminating zero's byte.
    const uint16_t n = format_text_v(answers + answers_used,
                                     static_cast<uint16_t>(sizeof answers - answers_used), format, args);
    va_end(args);
    // n is at most the room less one, so answers_used stops at 1023 and the room passed next time
    // is at least the one byte for the zero.
    answers_used = static_cast<uint16_t>(answers_used + n);
}

bool parse_hex(const char* text, uint16_t& value) {
    if (*text == '\0') return false;
    uint16_t v = 0;
    for (; *text != '\0'; ++text) {
        const uint8_t c = to_upper(static_cast<uint8_t>(*text));
        uint16_t d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Another digit would take the number past FFFF.
        if (v > 0x0FFF) return false;
        v = static_cast<uint16_t>(v * 16 + d);
    }
    value = v;
    return true;
}

// A DOS call on drive A: (free space, function 36h). With a drive that is
// not ready, DOS raises a critical error; the handler shows its box and the
// call comes back failed.
RegisterBlock drive_a_call() {
    RegisterBlock r{};
    // The function number goes in AH. In DL below, 1 means A:, since 0 would mean the current
    // drive.
    r.ax = 0x3600;
    r.dx = 0x0001;
    pc::firmware_interrupt(0x21, r, r);
    return r;
}

void critical_demo() {
    show(show_notice_top, "A DOS call on drive A: with no disk: a critical error");
    const RegisterBlock r = drive_a_call();
    char line[60];
    format_text(line, sizeof line, "Free space on A: gave AX=%x; critical error seen: %u", r.ax,
                critical_error_flag);
    show(show_notice, line);
    hold();
    note("CRITICAL %x %s\n", r.ax, critical_error_flag != 0 ? "handled" : "none");
}

// The title is entry 0, so an entry's index is also the number popup_menu returns and the case
// label in services_session. A new entry needs all three changed together, main_count included,
// and Quit must stay last because the session ends on main_count.
const char* const main_items[] = {
    "Toolkit demo",            // title
    "Notice",                  // 1
    "Please wait box",         // 2
    "Flash notice",            // 3
    "Error box",               // 4
    "Open error box",          // 5
    "Read error box",          // 6
    "Yes/no question",         // 7
    "Input prompt",            // 8
    "Keep the last input",     // 9
    "At a chosen row",         // 10
    "Line editor",             // 11
    "Critical error",          // 12
    "Serial terminal (COM1)",  // 13
    "Backdrop",                // 14
    "Typed field editor",      // 15
    "Wiped line editor",       // 16
    "Quit",                    // 17
};
constexpr int16_t main_count = 17;
// Where the MENU command puts its window (count + 5 rows by longest + 8
// columns) when it fits there.
constexpr int16_t menu_top = 3;
constexpr int16_t menu_left = 5;
// A struct, so that the whole text can be put back by one assignment from initial_field.
struct Field {
    char text[40 + 2];  // edit_field needs its maximum + 2 bytes
};
constexpr Field initial_field{"Field text"};
Field field = initial_field;

// The menu's instruction line, on the top row of the backdrop: the menu
// reaches from row 4 to the bottom, so a notice (rows 2 to 4) would stand
// under its frame.
void help_line(const char* text) {
    set_colours(colour::white, colour::blue);
    scr_set_text_window(1, 1, 1, 80);
    scr_clear(2);
    scr_set_text_position(1, static_cast<int16_t>((80 - text_length(text)) / 2 + 1));
    scr_out_text(text);
    scr_set_text_window(1, 1, 25, 80);
}

}  // namespace

void reset_demo_services_state() {
    answers_used = 0;
    for (char& c : answers) c = '\0';
    field = initial_field;
}

const char* program_name() { return pc::shell_answers() ? "toolkit_demo" : "TKDEMO"; }

int16_t show(int16_t (*dialog)(const char*), const char* text) {
    const int16_t result = dialog(text);
    if (result == -1) note("REFUSED %s\n", text);
    return result;
}

int16_t show(int16_t (*dialog)(const char*, int16_t), const char* text, int16_t width) {
    const int16_t result = dialog(text, width);
    if (result == -1) note("REFUSED %s\n", text);
    return result;
}

// Waits for one key press. An extended key arrives as 0 followed by its code; the second read
// takes that code, which would otherwise count as a key press in the next dialog.
void hold() {
    if (read_key() == 0) read_key();
}

void demo_backdrop() { fill_backdrop(colour::blue, colour::light_grey); }

void begin_answers() {
    answers_used = 0;
    answers[0] = '\0';
}

void write_answers() { write_text(answers); }

void services_session() {
    begin_answers();
    toolkit_open();
    const int16_t text_colour = scr_get_text_colour();
    const int32_t back_colour = scr_get_back_colour();
    for (;;) {
        demo_backdrop();
        help_line("Pick with the cursor keys and Enter, or the first letter; Esc ends");
        const int16_t choice =
            popup_menu(main_items, main_count, 4, 26, 2, 15, 1, 0, 14, 15, 1, 0, 3, 10, 0, 1);
        if (choice == key_esc || choice == main_count) break;
        demo_backdrop();
        int16_t key = 0;
        switch (choice) {
            case 1:
                show(show_notice, "A notice stays on the screen - hit a key");
                hold();
                break;
            case 2:
                show(please_wait_box, "hit a key");
                hold();
                set_colours(saved_text_colour, saved_back_colour);
                break;
            case 3:
                show(flash_notice, "Now you see it");
                show(show_notice, "The flash notice came and went - hit a key");
                hold();
                break;
            case 4: show(error_box, "Something went wrong"); break;
            case 5: show(open_error_box, "C:\\DATA\\MISSING.TXT"); break;
            case 6: show(read_error_box, "C:\\DATA\\BROKEN.DAT"); break;
            case 7:
                key = show(ask_yes_no, "Do you like what you see");
                note("YESNO %d%s\n", key, "");
                break;
            case 8:
                key = show(prompt_input, "Your name", 20);
                note("PROMPT %d %s\n", key, edit_buffer);
                break;
            case 9:
                key = show(prompt_input_keep, "Your name once more", 20);
                note("KEEP %d %s\n", key, edit_buffer);
                break;
            case 10:
                key = prompt_input_at(6, "Your town", 24);
                if (key == -1) note("REFUSED Your town\n");
                note("PROMPTAT %d %s\n", key, edit_buffer);
                break;
            case 11:
                show(show_notice_top, "Edit the line; Enter, Esc, Tab, Up or Down ends");
                scr_set_text_window(12, 20, 12, 60);
                set_colours(15, 0);
                scr_clear(2);
                key = edit_line(40, 0);
                note("EDIT %d %s\n", key, edit_buffer);
                break;
            case 12: critical_demo(); break;
            case 13: serial_terminal(1, 9600); break;
            case 14:
                show(show_notice, "The backdrop: character 176, blue on grey - hit a key");
                hold();
                break;
            case 15:
            case 16:
                show(show_notice_top, choice == 15 ? "Edit the field in place; Enter ends"
                                                   : "A line editor that starts empty; Enter ends");
                scr_set_text_window(12, 20, 12, 60);
                set_colours(15, 0);
                scr_clear(2);
                if (choice == 15) {
                    key = edit_field(field.text, 40, 0);
                    note("FIELD %d %s\n", key, field.text);
                } else {
                    key = edit_blank_line(40, 1);
                    note("BLANK %d %s\n", key, edit_buffer);
                }
                break;
            default: break;
        }
    }
    toolkit_close();
    set_colours(text_colour, back_colour);
    write_answers();
}

// The names and limits here repeat those services_command checks, so they must be changed
// together.
void services_usage() {
    write_text(
        "  MENU title entry...           a pop-up menu of 1 to 20 entries\n"
        "  CRITICAL                      free space on A: via the critical-error handler\n"
        "  CRITFRAME function code       enters the critical-error handler as DOS does\n"
        "  SERIAL port baud count        echoes count bytes on COM1 or COM2; Esc ends\n");
}

bool services_command(const CommandLine& line, int& status) {
    const char* name = line.args[0];
    const int16_t given = static_cast<int16_t>(line.count - 1);
    if (same_word(name, "MENU")) {
        if (given < 2) {
            status = refuse_command("MENU needs title entry...");
            return true;
        }
        if (given > most_menu_entries + 1 || line.cut) {
            status = refuse_command("MENU takes at most 20 entries");
            return true;
        }
        const auto count = static_cast<int16_t>(given - 1);
        uint16_t longest = 0;
        for (int16_t i = 1; i <= given; ++i) {
            const uint16_t n = text_length(line.args[i]);
            if (n > longest) longest = n;
        }
        // As far up and left as it must to fit, so that 20 entries and texts
        // of up to 72 characters fit; a wider one is refused.
        const int bottom_gap = 25 - (menu_top + count + 4);
        const int right_gap = 80 - (menu_left + static_cast<int16_t>(longest) + 7);
        const auto top = static_cast<int16_t>(menu_top + (bottom_gap < 0 ? bottom_gap : 0));
        const int left_fit = menu_left + (right_gap < 0 ? right_gap : 0);
        const auto left = static_cast<int16_t>(left_fit < 1 ? 1 : left_fit);
        detect_display();
        read_cursor_shape();
        const TextPosition start = scr_get_text_position();
        const int16_t result =
            popup_menu(line.args + 1, count, top, left, 2, 15, 1, 0, 14, 15, 1, 0, 3, 10, 0, 1);
        scr_set_text_window(1, 1, 25, 80);
        scr_set_text_position(start.row, start.column);
        const bool shell = pc::shell_answers();
        if (!shell) print_text("%d\n", result);
        if (result < 0) {
            print_text_to(dos_stderr,
                          "%s: MENU refused: a text has %u characters, more than the %u that fit\n",
                          program_name(), longest, widest_menu_text);
            status = shell ? shell_refused : 255;
        } else if (!shell) {
            status = result;
        } else if (result == key_esc) {
            status = shell_esc;
        } else {
            print_text("%s\n", line.args[1 + result]);
            status = shell_yes;
        }
        return true;
    }
    if (same_word(name, "CRITICAL")) {
        toolkit_open();
        const RegisterBlock r = drive_a_call();
        toolkit_close();
        print_text("AX=%x CF=%u flag=%u\n", r.ax, r.carry, critical_error_flag);
        status = 0;
        return true;
    }
    if (same_word(name, "CRITFRAME")) {
        uint16_t function = 0;
        uint16_t code = 0;
        if (given != 2) {
            status = refuse_command("CRITFRAME needs function code");
            return true;
        }
        if (!parse_hex(line.args[1], function) || !parse_hex(line.args[2], code) || function > 0xFF) {
            status = refuse_command("CRITFRAME: function (00 to FF) and code are hex numbers");
            return true;
        }
        toolkit_open();
        RegisterBlock call{};
        call.ax = static_cast<uint16_t>((function << 8) | 0x77);
        call.bx = 0x1111;
        call.cx = 0x2222;
        call.dx = 0x3333;
        call.si = 0x4444;
        call.di = 0x5555;
        RegisterBlock out{};
        const uint16_t flags =
            pc::raise_critical_error(call, 0x1A00, code, pc::FarPointer{0x0016, 0x0070}, out);
        toolkit_close();
        print_text("AX=%x BX=%x CX=%x DX=%x SI=%x DI=%x CF=%x flags-CF=%u flag=%u\n", out.ax, out.bx, out.cx,
                   out.dx, out.si, out.di, out.carry, flags & 1U, critical_error_flag);
        status = 0;
        return true;
    }
    if (same_word(name, "SERIAL")) {
        uint32_t port = 0;
        uint32_t baud = 0;
        uint32_t count = 0;
        const char* fault = nullptr;
        if (given != 3)
            fault = "SERIAL needs port baud count";
        else if (!parse_unsigned(line.args[1], port) || (port != 1 && port != 2))
            fault = "SERIAL: the port is 1 or 2";
        else if (!parse_unsigned(line.args[2], baud) || baud < 2 || baud > 115200)
            fault = "SERIAL: the baud rate is 2 to 115200";
        else if (!parse_unsigned(line.args[3], count) || count > 65535)
            fault = "SERIAL: the count is 0 to 65535";
        if (fault != nullptr) {
            status = refuse_command("%s", fault);
            return true;
        }
        print_text_to(dos_stderr,
                      "COM%" FORMAT_U32 " at %" FORMAT_U32 " baud: each of %" FORMAT_U32
                      " bytes is awaited up to %u seconds; Esc ends\n",
                      port, baud, count, serial_echo_wait_seconds);
        const int32_t echoed = serial_echo(static_cast<int16_t>(port), baud, static_cast<uint16_t>(count));
        if (echoed < 0) {
            print_text_to(dos_stderr, "%s: COM%" FORMAT_U32 ": no interrupt entry is free\n", program_name(),
                          port);
            status = 1;
            return true;
        }
        print_text("%" FORMAT_D32 " bytes echoed\n", echoed);
        status = static_cast<uint32_t>(echoed) == count ? 0 : 1;
        return true;
    }
    return false;
}
