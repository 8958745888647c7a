#include "park/command_line.h"

#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t tail_offset = 0x80;  // length byte, then the text, then 0Dh
constexpr uint8_t longest_tail = 127;

void write_out(const char* text) { pc::dos_write(1, text, text_length(text)); }

}  // namespace

int16_t park_command_line(const char* usage) {
    // The first word, at most the whole tail; BSS, so it costs no file bytes.
    static char word[longest_tail + 1];
    const uint16_t psp = pc::psp_segment();
    uint8_t length = pc::peek_byte(psp, tail_offset);
    if (length > longest_tail) length = longest_tail;
    uint8_t n = 0;
    for (uint8_t i = 0; i < length; ++i) {
        const uint8_t c = pc::peek_byte(psp, static_cast<uint16_t>(tail_offset + 1 + i));
        if (c == 0x0D) break;
        if (c == ' ' || c == '\t') {
            if (n != 0) break;
            continue;
        }
        word[n++] = static_cast<char>(c);
    }
    if (n == 0) return -1;
    word[n] = '\0';
    if (n == 2 && word[0] == '/' && word[1] == '?') {
        write_out(usage);
        return 0;
    }
    write_out("Invalid argument - ");
    write_out(word);
    write_out("\r\n");
    return 1;
}
