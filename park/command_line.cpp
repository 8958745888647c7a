#include "park/command_line.h"

#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t tail_start = 0x81;  // the tail's text, closed by CR
constexpr uint16_t tail_end = 0x100;   // the program segment prefix ends here

// The module's state, all of it BSS, so it costs no file bytes.
struct State {
    char word[tail_end - tail_start + 3] = {};  // the tail's first word and room for CR LF
};
constinit State state;

}  // namespace

void reset_command_line_state() { state = State{}; }

int16_t park_command_line(const char* usage) {
    // Blanks, tabs and other control bytes end a word.
    const uint16_t psp = pc::psp_segment();
    char* end = state.word;
    for (uint16_t at = tail_start;; ++at) {
        // The end of the prefix ends the tail as its CR does.
        const auto c = static_cast<char>(at != tail_end ? pc::peek_byte(psp, at) : '\r');
        if (static_cast<uint8_t>(c) > ' ')
            *end++ = c;
        else if (end != state.word || c == '\r')
            break;
    }
    if (end == state.word) return -1;
    // The word's two bytes and "/?" compared as one 16-bit word each.
    uint16_t first_two;
    uint16_t help;
    __builtin_memcpy(&first_two, state.word, 2);
    __builtin_memcpy(&help, "/?", 2);
    if (end - state.word == 2 && first_two == help) {
        write_raw(usage);
        return 0;
    }
    *end++ = '\r';
    *end++ = '\n';
    *end = '\0';
    write_raw("Invalid argument - ");
    write_raw(state.word);
    return 1;
}
