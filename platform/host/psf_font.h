// An 8 x 16 console font in code page 437 order, read from a PC Screen Font
// file (PSF1 or PSF2, plain or gzip-compressed), for drawing the text screen
// as a VGA shows it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct Cp437Font {
    static constexpr int width = 8;
    static constexpr int height = 16;
    // Row r of the glyph of code page 437 character c: bit 7 is the leftmost dot.
    std::array<std::array<uint8_t, height>, 256> rows{};
};

// Where Debian's console-data package puts its 8 x 16 PC font.
inline constexpr const char* default_font_path = "/usr/share/consolefonts/default8x16.psf.gz";

// Reads an 8 x 16 font. A font with a Unicode table is mapped through it, so
// that each character gets the glyph of its code page 437 meaning wherever the
// font keeps it (a character the font lacks shows its ASCII stand-in, else a
// blank); a font without one is taken to be in code page 437 order. On
// failure returns nullopt with the reason in error.
std::optional<Cp437Font> load_cp437_font(const std::string& path, std::string& error);

// The same from the bytes of an uncompressed font file.
std::optional<Cp437Font> parse_cp437_font(const std::string& bytes, std::string& error);

}  // namespace host
