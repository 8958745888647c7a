// The final text screen as a picture, the way a VGA shows 80 x 25 text: 9 x
// 16 dot cells (720 x 400), glyphs from an 8 x 16 code page 437 font, the
// ninth dot column repeating the eighth for the line-drawing characters
// C0h-DFh and blank otherwise, colours from the emulated palette.
#pragma once

#include "platform/emu/machine.h"
#include "platform/host/psf_font.h"
#include "platform/host/terminal_colours.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct Picture {
    static constexpr int cell_width = 9;
    static constexpr int cell_height = Cp437Font::height;
    static constexpr int width = 80 * cell_width;
    static constexpr int height = 25 * cell_height;
    std::vector<Rgb> pixels = std::vector<Rgb>(static_cast<size_t>(width) * height);
    [[nodiscard]] Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The three levels of monochrome text: off, normal and bright. The
// monochrome adapter's display glows green, the Hercules card's usual one
// amber; an EGA or VGA in mode 7 shows grey and white.
struct MonoLevels {
    Rgb off, normal, bright;
};
MonoLevels mono_levels(emu::Display display);

// The visible text page as the display shows it. Colour displays show the
// attribute's foreground (bits 0-3) on its background (bits 4-6) in the 16
// text colours the palette and the DAC give now; a blinking cell (bit 7) is
// shown in its visible phase. Monochrome text (the monochrome displays, and
// mode 7 on an EGA or VGA) shows the monochrome attributes (invisible, reverse, underlined on the bottom dot
// row, normal; bit 3 bright) in their own levels. The cursor is not drawn.
Picture render_screen(const emu::Machine& machine, const Cp437Font& font);

// Writes a picture as PNG (indexed colour). On failure returns false with
// the reason in error.
bool write_png(std::FILE* out, const Picture& picture, std::string& error);

// A screenshot asked for on the command line: the font is read and the file
// opened before the program runs, so that neither fails after it.
class ScreenshotFile {
  public:
    static std::optional<ScreenshotFile> open(const std::string& path, const std::string& font_path,
                                              std::string& error);
    // Writes the screen as it is now and closes the file.
    bool write(const emu::Machine& machine, std::string& error);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    ScreenshotFile(std::string path, std::FILE* file, const Cp437Font& font)
        : path_(std::move(path)), file_(file), font_(font) {}
    std::string path_;
    std::unique_ptr<std::FILE, Closer> file_;
    Cp437Font font_;
};

}  // namespace host
