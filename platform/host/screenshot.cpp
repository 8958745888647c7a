/*
 * Turns the emulated 80 x 25 text page into pixels and those into a PNG. ScreenshotFile::open
 * loads the font and opens the output; write then has render_screen choose the colours of each
 * cell and draw_cell set its dots, and passes the picture to write_png. The stream is given up on
 * the first write, so one object makes one picture. Failures return false or nothing, with the
 * reason in error.
 */
#include "platform/host/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace host {
namespace {

// The division rounds down: 255 at 67 percent is 17085 / 100 = 170. Above 100 percent a bright
// channel would wrap in its eight bits.
Rgb scaled(Rgb c, int percent) {
    auto s = [percent](uint8_t v) { return static_cast<uint8_t>(v * percent / 100); };
    return {s(c.r), s(c.g), s(c.b)};
}

// Foreground and background of one cell, and whether its bottom dot row is
// lit (the monochrome underline).
struct CellLook {
    Rgb fg, bg;
    bool underline = false;
};

// An empty palette will do, since cell_style reads none for monochrome. At 16 colours its black
// and white are 0 and 7, so the two are equal just for an invisible cell.
CellLook mono_look(uint8_t attr, const MonoLevels& levels) {
    // The monochrome renditions are the terminal presenter's: one rule for both.
    const CellStyle s = cell_style(attr, true, Palette16{}, 16);
    const Rgb lit = s.bold ? levels.bright : levels.normal;
    if (s.fg == s.bg) return {levels.off, levels.off};  // invisible
    // No underline is lost here: reverse needs foreground bits 000, underline 001.
    if (s.reverse) return {levels.off, lit};
    return {lit, levels.off, s.underline};
}

void draw_cell(Picture& p, int row, int column, uint8_t ch, const CellLook& look, const Cp437Font& font) {
    const bool line_graphics = ch >= 0xC0 && ch <= 0xDF;
    for (int y = 0; y < Picture::cell_height; ++y) {
        const uint32_t bits = font.rows[ch][static_cast<size_t>(y)];
        // Nine dots: the eight of the font and a ninth that repeats the eighth
        // for the line-drawing characters.
        const uint32_t dots = bits << 1U | (line_graphics ? bits & 1U : 0U);
        const bool underline_row = look.underline && y == Picture::cell_height - 1;
        // With 16-dot cells, row 1, column 2, y 3 starts at (16 + 3) * 720 + 18 = 13698.
        Rgb* out = &p.pixels[static_cast<size_t>(row * Picture::cell_height + y) * Picture::width +
                             static_cast<size_t>(column * Picture::cell_width)];
        for (int x = 0; x < Picture::cell_width; ++x) {
            // The leftmost dot is bit 8. A font row of FFh gives 1FFh for C4h, all nine dots lit,
            // but 1FEh for a letter, whose ninth stays dark.
            const bool on = underline_row || ((dots >> (Picture::cell_width - 1 - x)) & 1U) != 0;
            out[x] = on ? look.fg : look.bg;
        }
    }
}

}  // namespace

MonoLevels mono_levels(emu::Display display) {
    const Rgb full = display == emu::Display::hercules ? Rgb{255, 176, 0}
                     : display == emu::Display::mda    ? Rgb{80, 255, 64}
                                                       : Rgb{255, 255, 255};
    return {{0, 0, 0}, scaled(full, 67), full};
}

Picture render_screen(const emu::Machine& machine, const Cp437Font& font) {
    Picture p;
    // An EGA or a VGA in mode 7 shows monochrome text too.
    const bool mono = machine.is_mono() || machine.video_mode() == 7;
    const std::array<Rgb, 16> colours = text_colours(machine);
    const MonoLevels levels = mono_levels(machine.config().display);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            // The machine counts rows and columns from 1, the picture from 0. On a colour display
            // attribute 1Eh is colour 14 on colour 1.
            const uint8_t attr = machine.attr_at(row + 1, column + 1);
            const CellLook look = mono ? mono_look(attr, levels)
                                       : CellLook{colours[attr & 0x0FU], colours[(attr >> 4U) & 0x07U]};
            draw_cell(p, row, column, machine.char_at(row + 1, column + 1), look, font);
        }
    }
    return p;
}

bool write_png(std::FILE* out, const Picture& picture, std::string& error) {
    // A text screen has at most 16 colours (19 with the monochrome levels):
    // an indexed picture.
    std::vector<Rgb> colourmap;
    std::vector<uint8_t> indices(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const Rgb c = picture.pixels[i];
        auto it = std::find(colourmap.begin(), colourmap.end(), c);
        if (it == colourmap.end()) {
            colourmap.push_back(c);
            // push_back may move the colours and leave the old iterator dangling, so it is taken
            // anew.
            it = colourmap.end() - 1;
        }
        // One byte holds the index, so a picture may have at most 256 different colours.
        indices[i] = static_cast<uint8_t>(it - colourmap.begin());
    }
    std::vector<png_byte> map_bytes;
    for (const Rgb& c : colourmap) map_bytes.insert(map_bytes.end(), {c.r, c.g, c.b});

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Picture::width;
    image.height = Picture::height;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colourmap.size());
    if (png_image_write_to_stdio(&image, out, 0, indices.data(), Picture::width, map_bytes.data()) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<ScreenshotFile> ScreenshotFile::open(const std::string& path, const std::string& font_path,
                                                   std::string& error) {
    // The font comes first because "wb" empties an existing file: a font that fails to load leaves
    // that file as it was.
    const std::optional<Cp437Font> font = load_cp437_font(font_path, error);
    if (!font) {
        error = "font " + error;
        return std::nullopt;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return ScreenshotFile(path, f, *font);
}

bool ScreenshotFile::write(const emu::Machine& machine, std::string& error) {
    // Releasing the stream keeps Closer from closing it a second time after the fclose below, and
    // leaves null for a second call to find.
    std::FILE* f = file_.release();
    if (f == nullptr) {
        error = path_ + ": already written";
        return false;
    }
    bool written = write_png(f, render_screen(machine, font_), error);
    // A write that failed on the way (a full disk) shows in the stream's
    // error indicator, which fclose does not report.
    if (written && (std::fflush(f) != 0 || std::ferror(f) != 0)) {
        error = std::strerror(errno != 0 ? errno : EIO);
        written = false;
    }
    const bool closed = std::fclose(f) == 0;
    // Set only when all went well before, so that a failed close does not hide the earlier reason.
    if (written && !closed) error = std::strerror(errno);
    if (!written || !closed) error = path_ + ": " + error;
    return written && closed;
}

}  // namespace host
