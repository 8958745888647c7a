#include "platform/host/cp437.h"

namespace host {
namespace {

// Code page 437 as video memory shows it, 16 glyphs to a row as the code
// page is laid out: glyphs, not control codes, for 00h to 1Fh and 7Fh; 00h as
// a space; FFh the no-break space.
constexpr char32_t glyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"        // 00h
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"        // 10h
    U" !\"#$%&'()*+,-./"       // 20h
    U"0123456789:;<=>?"        // 30h
    U"@ABCDEFGHIJKLMNO"        // 40h
    U"PQRSTUVWXYZ[\\]^_"       // 50h
    U"`abcdefghijklmno"        // 60h
    U"pqrstuvwxyz{|}~⌂"        // 70h
    U"ÇüéâäàåçêëèïîìÄÅ"        // 80h
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 90h
    U"áíóúñÑªº¿⌐¬½¼¡«»"        // A0h
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // B0h
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // C0h
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // D0h
    U"αßΓπΣσµτΦΘΩδ∞φε∩"        // E0h
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // F0h
static_assert(sizeof glyphs / sizeof glyphs[0] == 256 + 1, "256 glyphs and the terminating zero");

}  // namespace

char32_t cp437_glyph(uint8_t ch) { return glyphs[ch]; }

std::string cp437_utf8(uint8_t ch) {
    const char32_t c = glyphs[ch];
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

char cp437_ascii(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
    switch (ch) {
        case 179:
        case 186: return '|';
        case 196:
        case 205: return '-';
        case 218:
        case 191:
        case 192:
        case 217:
        case 201:
        case 187:
        case 200:
        case 188: return '+';
        case 176:
        case 177:
        case 178:
        case 219: return '#';
        default: return ' ';
    }
}

bool empty_glyph(uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

}  // namespace host
