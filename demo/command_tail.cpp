#include "demo/command_tail.h"

#include "platform/helpers.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t tail_offset = 0x80;
// The tail's bytes from 81h on: at most the longest tail and its 0Dh.
constexpr uint8_t longest_tail = pc::longest_command_tail + 1;

bool blank(uint8_t c) { return c == ' ' || c == '\t'; }

}  // namespace

void read_command_tail(CommandLine& line) {
    line.count = 0;
    line.cut = false;
    const uint16_t psp = pc::psp_segment();
    uint8_t length = pc::peek_byte(psp, tail_offset);
    if (length > longest_tail) length = longest_tail;

    // Each argument takes at most its characters and a terminator, so the
    // characters of the longest tail always fit in text.
    uint16_t out = 0;
    uint8_t i = 0;
    while (i < length) {
        uint8_t c = pc::peek_byte(psp, static_cast<uint16_t>(tail_offset + 1 + i));
        if (c == 0x0D) break;
        if (blank(c)) {
            ++i;
            continue;
        }
        const bool keep = line.count < most_arguments;
        if (!keep) line.cut = true;
        if (keep) line.args[line.count] = line.text + out;
        bool quoted = false;
        while (i < length && c != 0x0D && (quoted || !blank(c))) {
            if (c == '"')
                quoted = !quoted;
            else if (keep)
                line.text[out++] = static_cast<char>(c);
            ++i;
            if (i < length) c = pc::peek_byte(psp, static_cast<uint16_t>(tail_offset + 1 + i));
        }
        if (keep) {
            line.text[out++] = '\0';
            ++line.count;
        }
    }
}

bool same_word(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (to_upper(static_cast<uint8_t>(*a)) != to_upper(static_cast<uint8_t>(*b))) return false;
    return *a == *b;
}

bool parse_unsigned(const char* text, uint32_t& value) {
    if (*text == '\0') return false;
    uint32_t v = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        v = v * 10 + static_cast<uint32_t>(*text - '0');
        if (v > 1000000) return false;
    }
    value = v;
    return true;
}
