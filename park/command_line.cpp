#include "park/command_line.h"

#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t tail_offset = 0x80;  // length byte, then the text, then 0Dh
constexpr uint8_t longest_tail = 127;

}  // namespace

int16_t park_command_line(const char* usage) {
    // The first word; BSS, so it costs no file bytes.
    static char word[longest_tail + 1];
    const uint16_t psp = pc::psp_segment();
    uint8_t length = pc::peek_byte(psp, tail_offset);
    if (length > longest_tail) length = longest_tail;
    uint8_t n = 0;
    for (uint8_t i = 1; i <= length; ++i) {
        // Blanks, tabs, the closing CR and other control bytes end a word.
        const auto c = static_cast<char>(pc::peek_byte(psp, static_cast<uint16_t>(tail_offset + i)));
        if (static_cast<uint8_t>(c) <= ' ') {
            if (n != 0) break;
            continue;
        }
        word[n++] = c;
    }
    if (n == 0) return -1;
    word[n] = '\0';
    if (n == 2 && word[0] == '/' && word[1] == '?') {
        write_raw(usage);
        return 0;
    }
    write_raw("Invalid argument - ");
    write_raw(word);
    write_raw("\r\n");
    return 1;
}
