// The screenshot: console fonts read from PSF1 and PSF2 files (Unicode table
// or code page 437 order, gzip or plain, malformed files refused), and the
// picture of the emulated screen: glyph dots, the ninth column, the palette
// and DAC, blink, the monochrome renditions, and the PNG file itself.
#include "platform/host/screenshot.h"

#include "tests/unit/fixture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using host::Cp437Font;
using host::Picture;
using host::Rgb;

namespace {

// Glyph g of the synthetic fonts: row r is g + r (mod 256), so every glyph
// and row differs.
uint8_t synthetic_row(size_t glyph, size_t row) { return static_cast<uint8_t>(glyph + row * 17U); }

std::string synthetic_bitmaps(size_t count) {
    std::string b;
    for (size_t g = 0; g < count; ++g)
        for (size_t r = 0; r < 16; ++r) b.push_back(static_cast<char>(synthetic_row(g, r)));
    return b;
}

std::string le32(uint32_t v) {
    return {static_cast<char>(v & 0xFFU), static_cast<char>((v >> 8U) & 0xFFU),
            static_cast<char>((v >> 16U) & 0xFFU), static_cast<char>(v >> 24U)};
}

std::string psf1(uint8_t mode, uint8_t height, const std::string& bitmaps, const std::string& table = {}) {
    return std::string("\x36\x04", 2) + static_cast<char>(mode) + static_cast<char>(height) + bitmaps + table;
}

std::string psf2(uint32_t count, uint32_t height, uint32_t width, const std::string& table,
                 uint32_t header_size = 32) {
    std::string b = "\x72\xB5\x4A\x86" + le32(0) + le32(header_size) + le32(table.empty() ? 0 : 1) +
                    le32(count) + le32(height * ((width + 7) / 8)) + le32(height) + le32(width);
    return b + synthetic_bitmaps(count) + table;
}

// One glyph's entry of a Unicode table: code points of its own, and one
// sequence (several code points together) that it shows.
struct TableEntry {
    std::vector<char32_t> singles;
    std::vector<char32_t> sequence;
};

std::string utf8(char32_t c) {
    if (c < 0x80) return {static_cast<char>(c)};
    if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
}

// PSF1: 16-bit code points, FFFEh before a sequence, FFFFh ending an entry.
std::string psf1_table(const std::vector<TableEntry>& entries) {
    std::string t;
    auto u16 = [&t](uint32_t v) { t += {static_cast<char>(v & 0xFFU), static_cast<char>(v >> 8U)}; };
    for (const TableEntry& e : entries) {
        for (const char32_t c : e.singles) u16(c);
        if (!e.sequence.empty()) u16(0xFFFE);
        for (const char32_t c : e.sequence) u16(c);
        u16(0xFFFF);
    }
    return t;
}

// PSF2: UTF-8, FEh before a sequence, FFh ending an entry.
std::string psf2_table(const std::vector<TableEntry>& entries) {
    std::string t;
    for (const TableEntry& e : entries) {
        for (const char32_t c : e.singles) t += utf8(c);
        if (!e.sequence.empty()) t += '\xFE';
        for (const char32_t c : e.sequence) t += utf8(c);
        t += '\xFF';
    }
    return t;
}

void expect_glyph(const Cp437Font& font, uint8_t ch, std::optional<size_t> glyph) {
    for (size_t r = 0; r < 16; ++r)
        EXPECT_EQ(font.rows[ch][r], glyph ? synthetic_row(*glyph, r) : 0)
            << "character " << int{ch} << " row " << r;
}

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()))).string();
}

}  // namespace

TEST(ConsoleFont, Psf1WithoutTableIsInCodePage437Order) {
    std::string error;
    const auto font = host::parse_cp437_font(psf1(0, 16, synthetic_bitmaps(256)), error);
    ASSERT_TRUE(font) << error;
    for (const uint8_t ch : {0x00, 0x41, 0xC4, 0xFF}) expect_glyph(*font, ch, ch);
}

// With a Unicode table each character gets the glyph of its meaning, wherever
// the font keeps it; a glyph named only in a sequence does not count; a
// character the font lacks shows its ASCII stand-in, else a blank.
TEST(ConsoleFont, UnicodeTableMapsCodePage437Meanings) {
    std::vector<TableEntry> entries(256);
    entries[1] = {{0x2554}, {}};       // double top-left corner: C9h
    entries[2] = {{'A'}, {}};          // 41h
    entries[3] = {{}, {'B', 0x301}};   // only in a sequence: B with an accent
    entries[4] = {{'-', 0x2500}, {}};  // '-' and the horizontal line C4h
    entries[5] = {{0x20A7}, {}};       // peseta: 9Eh
    entries[6] = {{'='}, {}};          // CDh (U+2550) has the stand-in '-', not '='
    const struct {
        const char* what;
        std::string file;
    } files[] = {
        {"PSF1", psf1(0x02, 16, synthetic_bitmaps(256), psf1_table(entries))},
        {"PSF2", psf2(256, 16, 8, psf2_table(entries))},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        std::string error;
        const auto font = host::parse_cp437_font(f.file, error);
        ASSERT_TRUE(font) << error;
        expect_glyph(*font, 0xC9, 1);
        expect_glyph(*font, 'A', 2);
        expect_glyph(*font, 'B', std::nullopt);
        expect_glyph(*font, 0xC4, 4);
        expect_glyph(*font, '-', 4);
        expect_glyph(*font, 0x9E, 5);
        expect_glyph(*font, 0xCD, 4);  // no U+2550: its stand-in '-'
    }
}

TEST(ConsoleFont, MalformedFilesAreRefused) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"no PSF magic", std::string(4096, 'x')},
        {"PSF1 cut short", psf1(0, 16, synthetic_bitmaps(200))},
        {"PSF1 8x14", psf1(0, 14, synthetic_bitmaps(256))},
        {"PSF2 header only", psf2(0, 16, 8, {}).substr(0, 20)},
        {"PSF2 8x14", psf2(256, 14, 8, {})},
        {"PSF2 16 dots wide", psf2(256, 16, 16, {})},
        {"PSF2 header size beyond the file", psf2(4, 16, 8, {}, 1U << 30U)},
        {"PSF2 glyphs cut short", psf2(256, 16, 8, {}).substr(0, 32 + 100 * 16)},
        {"PSF2 without table, too few glyphs", psf2(128, 16, 8, {})},
        {"PSF2 malformed UTF-8 in the table", psf2(2, 16, 8, "\xE2\x95\xFF\xFF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(host::parse_cp437_font(c.file, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ConsoleFont, ReadsGzipAndPlainFilesAndNamesAMissingOne) {
    const std::string bytes = psf1(0, 16, synthetic_bitmaps(256));
    const std::string plain = temp_path("font.psf");
    const std::string packed = temp_path("font.psf.gz");
    std::ofstream(plain, std::ios::binary) << bytes;
    gzFile gz = gzopen(packed.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
    for (const std::string& path : {plain, packed}) {
        SCOPED_TRACE(path);
        std::string error;
        const auto font = host::load_cp437_font(path, error);
        ASSERT_TRUE(font) << error;
        expect_glyph(*font, 0xB0, 0xB0);
    }
    std::filesystem::remove(plain);
    std::filesystem::remove(packed);
    std::string error;
    EXPECT_FALSE(host::load_cp437_font(plain, error));
    EXPECT_NE(error.find(plain), std::string::npos) << error;
}

// The pictures are drawn with the font the programs use.
class ScreenPicture : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        std::string error;
        auto f = host::load_cp437_font(host::default_font_path, error);
        if (!f) GTEST_SKIP() << error;
        font_ = *f;
    }
    void put(int row, int column, uint8_t ch, uint8_t attr) {
        const uint16_t offset = static_cast<uint16_t>(2 * (80 * (row - 1) + column - 1));
        m().write8(emu::Machine::linear(m().text_segment(), offset), ch);
        m().write8(emu::Machine::linear(m().text_segment(), static_cast<uint16_t>(offset + 1)), attr);
    }
    // The dot at (x, y) of cell (row, column), 1-based cells.
    static Rgb dot(const Picture& p, int row, int column, int x, int y) {
        return p.at((column - 1) * Picture::cell_width + x, (row - 1) * Picture::cell_height + y);
    }
    // Expects the 9 x 16 dots of a cell to be its glyph in fg on bg.
    void expect_cell(const Picture& p, int row, int column, uint8_t ch, Rgb fg, Rgb bg) {
        for (int y = 0; y < 16; ++y) {
            const uint8_t bits = font_.rows[ch][static_cast<size_t>(y)];
            for (int x = 0; x < 9; ++x) {
                const bool on =
                    x < 8 ? ((bits >> (7 - x)) & 1U) != 0 : ch >= 0xC0 && ch <= 0xDF && (bits & 1U) != 0;
                ASSERT_EQ(dot(p, row, column, x, y), on ? fg : bg)
                    << "character " << int{ch} << " dot " << x << "," << y;
            }
        }
    }
    Cp437Font font_;
};

TEST_F(ScreenPicture, TheDebianFontIsInCodePage437Order) {
    for (size_t r = 0; r < 16; ++r) EXPECT_EQ(font_.rows[' '][r], 0) << r;
    for (size_t r = 2; r < 16; ++r) EXPECT_EQ(font_.rows[0xDB][r], 0xFF) << r;  // full block
    EXPECT_NE(font_.rows['A'], font_.rows['B']);
    EXPECT_NE(font_.rows[0xC9], font_.rows[0xBB]);
    int lit_rows = 0;
    for (size_t r = 0; r < 16; ++r) lit_rows += font_.rows[0xC4][r] == 0xFF ? 1 : 0;  // a horizontal line
    EXPECT_EQ(lit_rows, 1);
}

// Each cell is its glyph; the ninth column repeats the eighth for C0h-DFh
// only, so that horizontal lines join and other glyphs keep a gap.
TEST_F(ScreenPicture, GlyphDotsAndTheNinthColumn) {
    const uint8_t chars[] = {'A', 'g', 0xB3, 0xBF, 0xC0, 0xC4, 0xCD, 0xDB, 0xDF, 0xE0, 0xB0, 0xFE};
    int column = 1;
    for (const uint8_t ch : chars) put(3, column++, ch, 0x1E);
    const Picture p = host::render_screen(m(), font_);
    EXPECT_EQ(p.pixels.size(), size_t{720} * 400);
    column = 1;
    for (const uint8_t ch : chars) {
        SCOPED_TRACE(int{ch});
        expect_cell(p, 3, column++, ch, host::standard_colour(14), host::standard_colour(1));
    }
    // Two joined line cells light the gap between them; a vertical line's does not.
    int line_row = 0;
    while (line_row < 15 && font_.rows[0xC4][static_cast<size_t>(line_row)] != 0xFF) ++line_row;
    EXPECT_EQ(dot(p, 3, 6, 8, line_row), host::standard_colour(14));
    EXPECT_EQ(dot(p, 3, 3, 8, 8), host::standard_colour(1));
    // Untouched cells: blanks in 07h, all black.
    expect_cell(p, 25, 80, ' ', host::standard_colour(7), host::standard_colour(0));
}

// Colours come from the palette as it is now: a remapped DAC entry, an EGA
// palette register; bit 7 blinks (shown in its visible phase), so a
// background is one of the eight dark colours.
TEST_F(ScreenPicture, ColoursFollowThePaletteAndBlinkKeepsDarkBackgrounds) {
    const struct {
        emu::Display display;
        Rgb remapped;
    } displays[] = {
        {emu::Display::vga, {0, 0, 255}}, {emu::Display::ega, {0, 0, 255}}, {emu::Display::cga, {0, 170, 0}}};
    for (const auto& d : displays) {
        SCOPED_TRACE(d.display);
        emu::Config config;
        config.display = d.display;
        boot(config);
        scr_remap_palette(2, 0x3F0000);  // 0x00BBGGRR: colour 2 becomes bright blue
        put(1, 1, 'X', 0x24);
        put(1, 2, 'X', 0x9E);  // blinking yellow on blue
        put(1, 3, 'X', 0xFA);  // blinking light green on grey
        const Picture p = host::render_screen(m(), font_);
        expect_cell(p, 1, 1, 'X', host::standard_colour(4), d.remapped);
        expect_cell(p, 1, 2, 'X', host::standard_colour(14), host::standard_colour(1));
        expect_cell(p, 1, 3, 'X', host::standard_colour(10), host::standard_colour(7));
    }
}

// Monochrome text in its own colours: the monochrome adapter's green, the
// Hercules card's amber, grey and white on a VGA or EGA in mode 7; normal,
// bright, reverse, underline (the bottom dot row, all nine dots), invisible.
TEST_F(ScreenPicture, MonochromeRenditions) {
    const struct {
        emu::Display display;
        bool mode_7;
    } machines[] = {{emu::Display::mda, false},
                    {emu::Display::hercules, false},
                    {emu::Display::vga, true},
                    {emu::Display::ega, true}};
    for (const auto& machine : machines) {
        SCOPED_TRACE(machine.display);
        emu::Config config;
        config.display = machine.display;
        boot(config);
        if (machine.mode_7) scr_set_video_mode(7);
        const host::MonoLevels l = host::mono_levels(machine.display);
        EXPECT_NE(l.normal, l.bright);
        EXPECT_GT(l.normal.r + l.normal.g + l.normal.b, 0);
        EXPECT_GT(l.bright.r + l.bright.g + l.bright.b, l.normal.r + l.normal.g + l.normal.b);
        const struct {
            uint8_t attr;
            Rgb fg, bg;
            bool underline;
        } cases[] = {
            {0x07, l.normal, l.off, false}, {0x0F, l.bright, l.off, false}, {0x87, l.normal, l.off, false},
            {0x70, l.off, l.normal, false}, {0x78, l.off, l.bright, false}, {0x01, l.normal, l.off, true},
            {0x09, l.bright, l.off, true},  {0x00, l.off, l.off, false},    {0x88, l.off, l.off, false},
            {0x1F, l.bright, l.off, false},
        };
        int column = 1;
        for (const auto& c : cases) put(5, column++, 'W', c.attr);
        const Picture p = host::render_screen(m(), font_);
        column = 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(int{c.attr});
            if (!c.underline) {
                expect_cell(p, 5, column++, 'W', c.fg, c.bg);
                continue;
            }
            ASSERT_EQ(font_.rows['W'][15], 0);  // the underline row is the font's blank bottom row
            for (int x = 0; x < 9; ++x) EXPECT_EQ(dot(p, 5, column, x, 15), c.fg) << x;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(dot(p, 5, column, x, y),
                              ((font_.rows['W'][static_cast<size_t>(y)] >> (7 - x)) & 1U) != 0 ? c.fg : c.bg);
            ++column;
        }
    }
}

// The PNG holds the picture, dot for dot.
TEST_F(ScreenPicture, PngFileHoldsThePicture) {
    put(12, 40, 0xC9, 0x1C);
    put(12, 41, 'P', 0x4F);
    const Picture p = host::render_screen(m(), font_);
    const std::string path = temp_path("screen.png");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string error;
    EXPECT_TRUE(host::write_png(f, p, error)) << error;
    std::fclose(f);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 720U);
    EXPECT_EQ(image.height, 400U);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    std::filesystem::remove(path);
    size_t mismatches = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i)
        mismatches += Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]} == p.pixels[i] ? 0 : 1;
    EXPECT_EQ(mismatches, 0U);
}
