/*
 * Turns a PC screen font file into a table of 256 glyphs indexed by code page 437 character. The
 * loader reads the whole file into memory through zlib and hands the bytes to the parser, which
 * picks the PSF1 or PSF2 reader by the magic bytes. Either reader first copies the bitmaps, then
 * fills the map from code point to glyph number, and the parser uses both to put the glyphs in
 * character order. A failure comes back as false or nullopt with its reason in error, and the
 * loader puts the path in front.
 */
#include "platform/host/psf_font.h"

#include "platform/host/cp437.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace host {
namespace {

// Compared with the bytes after decompression, so a small gzip file cannot fill the memory.
constexpr size_t max_file_size = 4U << 20U;  // far beyond any console font

// Needs at + 3 inside b. The cast through uint8_t keeps a byte of 80h or more from being
// sign-extended over the higher bits.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8U |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16U |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24U;
}

// One code point from UTF-8 at b[at], advancing at; nullopt for a malformed one.
std::optional<char32_t> utf8_at(const std::string& b, size_t end, size_t& at) {
    // The caller ensures at < end; only the continuation bytes are checked against end.
    const auto lead = static_cast<uint8_t>(b[at++]);
    int more = 0;
    char32_t cp = 0;
    if (lead < 0x80U) return lead;
    if ((lead & 0xE0U) == 0xC0U) {
        more = 1;
        cp = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        more = 2;
        cp = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        more = 3;
        cp = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    // Each continuation byte adds six bits: E2 96 88 gives 2h, then 96h, then 2588h.
    for (; more > 0; --more) {
        if (at >= end) return std::nullopt;
        const auto c = static_cast<uint8_t>(b[at]);
        if ((c & 0xC0U) != 0x80U) return std::nullopt;
        cp = cp << 6U | (c & 0x3FU);
        ++at;
    }
    return cp;
}

// What the font file holds: glyph bitmaps, one byte a row, and for each
// single code point of its Unicode table the first glyph that shows it.
struct FontFile {
    size_t glyph_count = 0;
    std::vector<uint8_t> bitmaps;        // glyph_count * 16 rows
    std::map<char32_t, size_t> unicode;  // empty: no table
};

// at must not exceed b.size(), or the unsigned subtraction wraps and the length test passes
// wrongly. The limits on count and glyph size are tested before the product, which therefore stays
// at or below 1 MiB.
bool read_bitmaps(const std::string& b, size_t at, size_t count, size_t bytes_per_glyph, FontFile& f,
                  std::string& error) {
    if (count == 0 || count > 65536 || bytes_per_glyph != Cp437Font::height ||
        b.size() - at < count * bytes_per_glyph) {
        error = "not an 8 x 16 font, or the file is cut short";
        return false;
    }
    f.glyph_count = count;
    f.bitmaps.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(at + count * bytes_per_glyph));
    return true;
}

// PSF1: 2-byte magic, mode, height; 256 or 512 glyphs of one byte a row; a
// table of 16-bit little-endian code points, FFFEh starting sequences, FFFFh
// ending each glyph's entry.
bool parse_psf1(const std::string& b, FontFile& f, std::string& error) {
    const auto mode = static_cast<uint8_t>(b[2]);
    const auto height = static_cast<uint8_t>(b[3]);
    const size_t count = (mode & 0x01U) != 0 ? 512 : 256;
    if (!read_bitmaps(b, 4, count, height, f, error)) return false;
    // With no table the map stays empty, which the caller takes as glyphs already in character
    // order.
    if ((mode & 0x06U) == 0) return true;
    size_t at = 4 + count * height;
    size_t glyph = 0;
    bool in_sequence = false;
    // A table that ends early is no error: the entries read so far count, and an odd last byte is
    // ignored.
    for (; at + 1 < b.size() && glyph < count; at += 2) {
        const uint32_t v =
            static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8U;
        if (v == 0xFFFFU) {
            ++glyph;
            in_sequence = false;
        } else if (v == 0xFFFEU) {
            in_sequence = true;
        } else if (!in_sequence) {
            // emplace keeps an existing entry: if glyphs 5 and 9 both list 41h, 5 stays.
            f.unicode.emplace(static_cast<char32_t>(v), glyph);
        }
    }
    return true;
}

// PSF2: 32-byte header (magic, version, header size, flags, glyph count,
// bytes per glyph, height, width); a table of UTF-8 code points, FEh starting
// sequences, FFh ending each glyph's entry.
bool parse_psf2(const std::string& b, FontFile& f, std::string& error) {
    if (b.size() < 32) {
        error = "the file is cut short";
        return false;
    }
    const uint32_t header_size = le32(b, 8);
    const uint32_t flags = le32(b, 12);
    const uint32_t count = le32(b, 16);
    const uint32_t bytes_per_glyph = le32(b, 20);
    const uint32_t height = le32(b, 24);
    const uint32_t width = le32(b, 28);
    if (width != Cp437Font::width || height != Cp437Font::height) {
        error = "a " + std::to_string(width) + " x " + std::to_string(height) + " font, not 8 x 16";
        return false;
    }
    // The bitmaps start where the header says it ends, so a longer header is accepted. The upper
    // bound is what read_bitmaps relies on.
    if (header_size < 32 || header_size > b.size()) {
        error = "the file is cut short";
        return false;
    }
    if (!read_bitmaps(b, header_size, count, bytes_per_glyph, f, error)) return false;
    if ((flags & 1U) == 0) return true;
    const size_t end = b.size();
    // 512 glyphs after a 32-byte header put the table at 32 + 512 * 16 = 8224.
    size_t at = header_size + size_t{count} * bytes_per_glyph;
    size_t glyph = 0;
    bool in_sequence = false;
    while (at < end && glyph < count) {
        // FEh and FFh never occur in UTF-8, so they can be tested before decoding.
        const auto c = static_cast<uint8_t>(b[at]);
        if (c == 0xFFU) {
            ++at;
            ++glyph;
            in_sequence = false;
        } else if (c == 0xFEU) {
            ++at;
            in_sequence = true;
        } else {
            // Code points within a sequence are decoded too, to move at past them; a malformed one
            // there also rejects the font.
            const std::optional<char32_t> cp = utf8_at(b, end, at);
            if (!cp) {
                error = "a malformed Unicode table";
                return false;
            }
            if (!in_sequence) f.unicode.emplace(*cp, glyph);
        }
    }
    return true;
}

}  // namespace

std::optional<Cp437Font> parse_cp437_font(const std::string& bytes, std::string& error) {
    FontFile f;
    if (bytes.size() >= 4 && bytes.compare(0, 2, "\x36\x04") == 0) {
        if (!parse_psf1(bytes, f, error)) return std::nullopt;
    } else if (bytes.size() >= 4 && bytes.compare(0, 4, "\x72\xB5\x4A\x86") == 0) {
        if (!parse_psf2(bytes, f, error)) return std::nullopt;
    } else {
        error = "not a PC screen font (PSF1 or PSF2)";
        return std::nullopt;
    }
    // Without a map the character is the glyph number, so all 256 must exist. Only PSF2 can fall
    // short, as PSF1 has 256 or 512.
    if (f.unicode.empty() && f.glyph_count < 256) {
        error = "fewer than 256 glyphs and no Unicode table";
        return std::nullopt;
    }
    Cp437Font font;
    for (size_t c = 0; c < 256; ++c) {
        std::optional<size_t> glyph;
        if (f.unicode.empty()) {
            glyph = c;
        } else {
            const auto ch = static_cast<uint8_t>(c);
            for (const char32_t cp : {cp437_glyph(ch), static_cast<char32_t>(cp437_ascii(ch))}) {
                const auto it = f.unicode.find(cp);
                if (it != f.unicode.end()) {
                    glyph = it->second;
                    break;
                }
            }
        }
        // The rows were zeroed when font was made.
        if (!glyph) continue;  // a blank
        // Glyph 65, row 3 is byte 65 * 16 + 3 = 1043. Glyph numbers from the map are below
        // glyph_count, since both readers stop at count.
        for (size_t r = 0; r < Cp437Font::height; ++r)
            font.rows[c][r] = f.bitmaps[*glyph * Cp437Font::height + r];
    }
    return font;
}

std::optional<Cp437Font> load_cp437_font(const std::string& path, std::string& error) {
    // gzread reads an uncompressed file as it stands.
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    int n = 0;
    // Reading stops soon after the limit is passed, so bytes exceeds it by at most one buffer.
    // That excess is what the size test below detects.
    while ((n = gzread(in, buffer, sizeof buffer)) > 0 && bytes.size() <= max_file_size)
        bytes.append(buffer, static_cast<size_t>(n));
    const bool failed = n < 0;
    gzclose(in);
    if (failed || bytes.size() > max_file_size) {
        error = path + ": " + (failed ? "cannot be read" : "too large for a console font");
        return std::nullopt;
    }
    std::optional<Cp437Font> font = parse_cp437_font(bytes, error);
    if (!font) error = path + ": " + error;
    return font;
}

}  // namespace host
