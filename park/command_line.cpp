#include "park/command_line.h"

#include "platform/helpers.h"
#include "platform/pc.h"

int16_t park_command_line(const char* usage) {
    // The first word of the tail (offsets 81h to FFh, closed by CR); BSS, so
    // it costs no file bytes. Blanks, tabs and other control bytes end it.
    static char word[128];
    const uint16_t psp = pc::psp_segment();
    uint8_t n = 0;
    for (uint16_t at = 0x81; at < 0x100; ++at) {
        const auto c = static_cast<char>(pc::peek_byte(psp, at));
        if (static_cast<uint8_t>(c) > ' ')
            word[n++] = c;
        else if (n != 0 || c == '\r')
            break;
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
