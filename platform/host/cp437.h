// Code page 437 as the PC shows it: 256 glyphs, the control range included
// (video memory holds glyphs, not control codes). 0 shows as a blank.
#pragma once

#include <cstdint>
#include <string>

namespace host {

char32_t cp437_glyph(uint8_t ch);
// The glyph as UTF-8.
std::string cp437_utf8(uint8_t ch);
// An ASCII stand-in for terminals that cannot show the glyph.
char cp437_ascii(uint8_t ch);
// A glyph that shows nothing but its background: 0, the blank and 0xFF.
bool empty_glyph(uint8_t ch);

}  // namespace host
