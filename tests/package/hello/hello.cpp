// A program of one's own on the installed toolkit: a menu, an input box and
// a notice with the text typed, which stays on the screen. Exit status 0
// after the notice, 1 when Esc left the menu or the input box.
#include "platform/helpers.h"     // format_text
#include "platform/pc.h"          // PC_PROGRAM
#include "platform/screen.h"      // scr_set_text_window, scr_set_text_position
#include "services/keyboard.h"    // break_on
#include "services/toolkit.h"     // toolkit_open, toolkit_close
#include "toolkit/line_editor.h"  // edit_buffer: the text prompt_input took
#include "toolkit/menu.h"         // popup_menu
#include "toolkit/message_box.h"  // show_notice
#include "toolkit/question.h"     // prompt_input
#include "toolkit/snapshot.h"     // restore_cursor

static int hello() {
    toolkit_open();
    const char* const items[] = {"Greet", "Hello", "Good morning"};
    // 2 entries at row 3, column 5; shadow to the right, white frame, blue
    // menu, title centred; entries yellow and white, the bar yellow and
    // black on cyan, the title white; no explode; the screen put back after.
    const int16_t choice = popup_menu(items, 2, 3, 5, 2, 15, 1, 1, 14, 15, 14, 0, 3, 15, 0, 1);
    if (choice != 1 && choice != 2) {
        toolkit_close();
        return 1;
    }
    if (prompt_input("Your name", 20) != 13) {  // 13: Enter; 27 Esc
        toolkit_close();
        return 1;
    }
    char text[64];
    format_text(text, sizeof text, "%s, %s", items[choice], edit_buffer);
    show_notice(text);  // returns the box's left column (-1 when refused)
    // The notice stays: no toolkit_close, which would put the start-up
    // screen back. The whole screen as text window, the cursor below the
    // box (rows 11-13), Ctrl-Break checking and the cursor back.
    scr_set_text_window(1, 1, 25, 80);
    scr_set_text_position(15, 1);
    break_on();
    restore_cursor();
    return 0;
}

// Its --help text (Linux) and its --version text.
PC_PROGRAM(hello, "hello",
           "Usage: hello [OPTION]...\n"
           "Asks for a greeting and a name, and greets in a notice.\n",
           host::TerminalScreen::normal, "hello 1.0\n")
