/*
 * Runs the park program's screen entry point on an emulated machine and compares the character and
 * attribute cells of the display with an expected screen painted by hand. A key source plays the
 * user: when the program waits, it captures the screen and palette, then hands over a key. One run
 * therefore gives two states, the window as it stood at the wait, read through keys(), and the
 * display after the program ended, read from m(). The expected screen is painted window first and
 * texts second, because a later write replaces an earlier one.
 */
#include "fixture.h"
#include "park/engine.h"
#include "park/park_screen.h"
#include "toolkit/colours.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// The one key of the run, typed when the program waits; the screen and the
// palette are taken at that moment.
class KeyAtWait final : public emu::KeySource {
  public:
    KeyAtWait(emu::Machine& machine, std::string key) : machine_(machine), key_(std::move(key)) {}
    // The capture comes before the key is returned, so it shows the display before the program can
    // react to that key.
    std::optional<uint8_t> wait_key() override {
        // A second wait gets no key and leaves the first capture untouched.
        if (waits_++ > 0) return std::nullopt;
        screen = machine_.screen_dump();
        dac1 = machine_.dac[1];
        palette1 = machine_.palette[1];
        // Only the first byte is delivered here; the further codes of a longer key have to be
        // typed ahead, as run() does.
        return static_cast<uint8_t>(key_[0]);
    }
    // Polling finds nothing, so it neither uses up the key nor triggers the capture.
    std::optional<uint8_t> poll_key() override { return std::nullopt; }

    std::vector<uint8_t> screen;
    uint32_t dac1 = 0;
    uint8_t palette1 = 0;

  private:
    emu::Machine& machine_;
    std::string key_;
    int waits_ = 0;
};

// What the screen shows: the boot screen (blanks in 07h), the window's
// shadow, frame, cleared inside and the texts of the lines given.
struct Line {
    // Both count from 1, as Screen::index expects.
    int row, column;
    std::string text;
    int colour;  // text colour on background 1, before any monochrome mapping
};

// The expected display as character and attribute pairs, row by row, in the layout compared with
// screen_dump().
class Screen {
  public:
    // 4000 bytes are 25 rows of 80 cells, two bytes to a cell.
    explicit Screen(bool mono) : mono_(mono), cells_(4000) {
        for (size_t i = 0; i < cells_.size(); i += 2) {
            cells_[i] = ' ';
            cells_[i + 1] = 0x07;
        }
    }
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        cells_[index(row, col)] = ch;
        cells_[index(row, col) + 1] = attr;
    }
    // Changes the attribute alone, so a character already under the shadow stays.
    void shade(int row, int col, uint8_t attr) { cells_[index(row, col) + 1] = attr; }
    // Turns a text colour into an attribute byte on background 1; bit 4 of the colour moves to bit
    // 7, the blink bit. Colour 31 gives 10h + 0Fh + 80h = 9Fh. On monochrome the colour is mapped
    // first: 1 becomes 7, 8 to 15 become 15, and anything above 15 becomes 30, so 12 gives 1Fh and
    // 31 gives 9Eh.
    uint8_t on_blue(int colour) const {
        if (mono_)
            colour = colour == 1 ? 7 : (colour >= 8 && colour <= 15 ? 15 : (colour > 15 ? 30 : colour));
        return static_cast<uint8_t>(0x10 | (colour & 0x0F) | ((colour & 0x10) != 0 ? 0x80 : 0));
    }
    // The shadow lies two columns to the left of the frame and one row below it. It shares no cell
    // with the window, so the order of the two parts does not matter, but the inside is blanked,
    // so texts must be put after this call.
    void window(uint8_t shadow) {
        for (int row = 8; row <= 18; ++row) shade(row, 18, shadow), shade(row, 19, shadow);
        for (int col = 19; col <= 58; ++col) shade(18, col, shadow);
        const uint8_t frame = on_blue(12);
        for (int row = 7; row <= 17; ++row)
            for (int col = 20; col <= 60; ++col) {
                const bool edge_row = row == 7 || row == 17, edge_col = col == 20 || col == 60;
                uint8_t ch = ' ';
                if (edge_row && edge_col)
                    ch = row == 7 ? (col == 20 ? 218 : 191) : (col == 20 ? 192 : 217);
                else if (edge_row)
                    ch = 196;
                else if (edge_col)
                    ch = 179;
                // The cleared inside is 17h on monochrome too; only the frame goes through the
                // colour mapping.
                put(row, col, ch, edge_row || edge_col ? frame : 0x17);
            }
    }
    void text(const Line& l) {
        for (size_t i = 0; i < l.text.size(); ++i)
            put(l.row, l.column + static_cast<int>(i), static_cast<uint8_t>(l.text[i]), on_blue(l.colour));
    }
    const std::vector<uint8_t>& cells() const { return cells_; }

  private:
    // Row and column 1 map to byte 0. Row 16, column 53 gives 2 * (80 * 15 + 52) = 2504 for the
    // character, with its attribute at 2505.
    static size_t index(int row, int col) { return 2 * static_cast<size_t>(80 * (row - 1) + col - 1); }
    bool mono_;
    std::vector<uint8_t> cells_;
};

// The first cells that differ, as row:column char/attr, for a readable failure.
std::string differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    std::string out;
    int shown = 0;
    // Stops after eight cells, so a wholly wrong screen still gives a short message.
    for (size_t i = 0; i + 1 < want.size() && shown < 8; i += 2)
        if (got[i] != want[i] || got[i + 1] != want[i + 1]) {
            // Undoes Screen::index: byte 2504 is cell 1252, which prints as 16:53.
            const size_t cell = i / 2;
            out += std::to_string(cell / 80 + 1) + ":" + std::to_string(cell % 80 + 1) + " got " +
                   std::to_string(got[i]) + "/" + std::to_string(got[i + 1]) + " want " +
                   std::to_string(want[i]) + "/" + std::to_string(want[i + 1]) + "; ";
            ++shown;
        }
    return out;
}

const Line title{8, 25, " - FIXED DISK PARK UTILITY -", 15};
const Line prompt{16, 22, "Hit any key for DOS, or SWITCH ", 15};
// The prompt is 31 characters from column 22, so this word follows directly at 53. It is a
// separate line because its colour has the blink bit.
const Line off{16, 53, "OFF", 31};
// 35 characters from column 22 reach column 56, which covers the prompt and OFF completely.
const Line closing{16, 22, "  OK, you have been returned to DOS", 7};
// The last track is one below the cylinder count, and the park track one beyond that: 615
// cylinders give 614 and 615.
const std::vector<Line> two_drives{{10, 22, "Last track on drive No 1 is .. 614", 15},
                                   {11, 29, "Parked at track 615", 14},
                                   {13, 22, "Last track on drive No 2 is .. 819", 15},
                                   {14, 29, "Parked at track 820", 14}};
const std::vector<Line> one_drive{{10, 22, "Last track on drive No 1 is .. 306", 15},
                                  {11, 29, "Parked at track 307", 14},
                                  {13, 24, "Only one hard drive installed .. ", 15}};

class ParkScreen : public MachineTest {
  protected:
    int run(emu::Config config, const std::string& key = "x", uint8_t bios_disk_count = 0) {
        boot(std::move(config));
        // Written after boot so that the count can claim more drives than the configuration has,
        // which produces a silent second drive.
        if (bios_disk_count != 0) m().write8(0x475, bios_disk_count);  // 0040:0075
        // A new source for this run starts its wait count at 0 and refers to the machine just
        // booted.
        keys_.emplace(m(), key);
        // The machine is given a pointer, so the source is kept as a member; it also has to
        // outlive run() for the tests to read its capture.
        m().key_source = &*keys_;
        if (key.size() > 1) m().type(key);  // typed ahead, all codes at once
        const int status = park_screen_main();
        scr_place_cursor();  // as the start-up code ends the program
        return status;
    }
    static emu::Config machine(emu::Display display, std::vector<emu::Disk> disks, int row = 1, int col = 1) {
        emu::Config c;
        c.display = display;
        c.disks = std::move(disks);
        c.cursor_row = row;
        c.cursor_column = col;
        return c;
    }
    // Valid only after run() has filled keys_.
    KeyAtWait& keys() { return *keys_; }

  private:
    std::optional<KeyAtWait> keys_;
};

TEST_F(ParkScreen, WindowCellsBeforeAndAfterTheKey) {
    struct Case {
        const char* name;
        emu::Display display;
        std::vector<emu::Disk> disks;
        // Points at the lists above or at the locals below, which outlive the table.
        const std::vector<Line>* lines;
        emu::Firmware firmware = emu::Firmware::strict;
        int status = 0;
        uint8_t bios_disk_count = 0;
    };
    const std::vector<emu::Disk> two{{615, 4, 17}, {820, 6, 26}};
    const std::vector<emu::Disk> one{{307, 4, 17}};
    const std::vector<Line> none{{13, 24, "No hard drive installed .. ", 15}};
    // Seeks refused: each drive's park line says so, in the same place, in
    // light red (on a monochrome display blinking and bright, 31 mapped to 30).
    const std::vector<Line> refused{{10, 22, "Last track on drive No 1 is .. 614", 15},
                                    {11, 29, "Not parked .. status FFh", 12},
                                    {13, 22, "Last track on drive No 2 is .. 819", 15},
                                    {14, 29, "Not parked .. status FFh", 12}};
    const std::vector<Line> refused_mono{{10, 22, "Last track on drive No 1 is .. 614", 15},
                                         {11, 29, "Not parked .. status FFh", 31},
                                         {13, 22, "Last track on drive No 2 is .. 819", 15},
                                         {14, 29, "Not parked .. status FFh", 31}};
    // The second drive reported but silent: its line instead of a query line.
    const std::vector<Line> silent{{10, 22, "Last track on drive No 1 is .. 614", 15},
                                   {11, 29, "Parked at track 615", 14},
                                   {13, 22, "Drive No 2 does not answer .. ", 15}};
    const Case cases[] = {
        {"vga, two drives", emu::Display::vga, two, &two_drives},
        {"vga, one drive", emu::Display::vga, one, &one_drive},
        {"ega, two drives", emu::Display::ega, two, &two_drives},
        {"cga, one drive", emu::Display::cga, one, &one_drive},
        {"mda, two drives", emu::Display::mda, two, &two_drives},
        {"hercules, one drive", emu::Display::hercules, one, &one_drive},
        {"vga, no drive", emu::Display::vga, {}, &none},
        {"vga, seeks refused", emu::Display::vga, two, &refused, emu::Firmware::dosbox, 1},
        {"mda, seeks refused", emu::Display::mda, two, &refused_mono, emu::Firmware::dosbox, 1},
        {"hercules, seeks refused", emu::Display::hercules, two, &refused_mono, emu::Firmware::dosbox, 1},
        {"cga, seeks refused", emu::Display::cga, two, &refused, emu::Firmware::dosbox, 1},
        {"vga, second drive silent", emu::Display::vga, {{615, 4, 17}}, &silent, emu::Firmware::strict, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emu::Config config = machine(c.display, c.disks);
        config.firmware = c.firmware;
        EXPECT_EQ(run(config, "x", c.bios_disk_count), c.status);
        const bool mono = c.display == emu::Display::mda || c.display == emu::Display::hercules;
        const bool palette = c.display == emu::Display::vga || c.display == emu::Display::ega;
        Screen want(mono);
        // The shadow attribute is 8 on EGA and VGA, and 7 on the other displays.
        want.window(palette ? 8 : 7);
        want.text(title);
        for (const Line& l : *c.lines) want.text(l);
        want.text(prompt);
        want.text(off);
        EXPECT_EQ(keys().screen, want.cells()) << differences(keys().screen, want.cells());
        // Painted over the same expected screen, so apart from the closing line nothing may have
        // changed since the wait.
        want.text(closing);
        EXPECT_EQ(m().screen_dump(), want.cells()) << differences(m().screen_dump(), want.cells());
    }
}

// Checks literal attribute bytes, independent of the mapping in Screen::on_blue, so a mistake
// there cannot hide one in the program.
TEST_F(ParkScreen, MonochromeShowsParkLinesIn15AndOffIn30) {
    run(machine(emu::Display::hercules, {{615, 4, 17}, {820, 6, 26}}));
    const std::vector<uint8_t>& s = keys().screen;
    auto attr = [&s](int row, int col) { return s[2 * static_cast<size_t>(80 * (row - 1) + col - 1) + 1]; };
    EXPECT_EQ(attr(11, 29), 0x1F);
    EXPECT_EQ(attr(14, 29), 0x1F);
    EXPECT_EQ(attr(16, 53), 0x9E);
    EXPECT_EQ(attr(7, 20), 0x1F);  // the frame's 12 as 15
}

TEST_F(ParkScreen, PaletteIndexOneRemappedOnlyOnEgaAndVgaAndBlueAgainAtTheEnd) {
    struct Case {
        emu::Display display;
        bool palette;
    };
    const Case cases[] = {{emu::Display::vga, true},
                          {emu::Display::ega, true},
                          {emu::Display::cga, false},
                          {emu::Display::mda, false},
                          {emu::Display::hercules, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        run(machine(c.display, {{615, 4, 17}}));
        std::vector<emu::CallRecord> palette_calls;
        for (const emu::CallRecord& call : m().calls_to(0x10))
            if (call.in.ah() == 0x10) palette_calls.push_back(call);
        // Without palette hardware no palette call may be made at all, and there is then no last
        // call to examine.
        if (!c.palette) {
            EXPECT_TRUE(palette_calls.empty());
            continue;
        }
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(palette_calls.empty());
        const emu::CallRecord& last = palette_calls.back();
        if (c.display == emu::Display::vga) {
            EXPECT_EQ(keys().dac1, 0x001000U);  // green 10h while the window is up
            EXPECT_EQ(m().dac[1], 0x00002AU);   // blue 2Ah at the end
            EXPECT_EQ(last.in.ax, 0x1010);
            EXPECT_EQ(last.in.bx, 0x0001);
            // CH is green and CL blue, with red in DH, so these registers set pure blue 2Ah.
            EXPECT_EQ(last.in.cx, 0x002A);
            EXPECT_EQ(last.in.dh(), 0x00);
        } else {
            EXPECT_EQ(keys().palette1, 0x10);  // rgbRGB: dark green
            EXPECT_EQ(m().palette[1], 0x01);   // blue
            EXPECT_EQ(last.in.ax, 0x1000);
            // BL is the palette register and BH its value, both 1 here.
            EXPECT_EQ(last.in.bx, 0x0101);
        }
    }
}

TEST_F(ParkScreen, TwoCodeKeyEndsTheWaitWithItsFirstCode) {
    // The length is given because the string starts with a zero byte, which would otherwise end it
    // at once.
    run(machine(emu::Display::vga, {{615, 4, 17}}), std::string("\0;", 2));  // F1
    EXPECT_EQ(m().keys_read, 1);
    // The second code is still queued, so the program took just one code and left the other
    // unread.
    ASSERT_EQ(m().keys.size(), 1U);
    EXPECT_EQ(m().keys.front(), ';');
    const auto dos = m().calls_to(0x21);
    ASSERT_EQ(dos.size(), 1U);
    EXPECT_EQ(dos[0].in.ah(), 0x07);
    EXPECT_EQ(dos[0].out.al(), 0x00);
}

TEST_F(ParkScreen, TextPositionAtTheEndIsTheOneAtStart) {
    struct Case {
        int row, col;
    };
    // The cases cover two screen corners, a place inside the window, the start of the prompt line
    // and a place below the window.
    const Case cases[] = {{1, 1}, {12, 30}, {16, 22}, {25, 80}, {20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ":" << c.col);
        run(machine(emu::Display::vga, {{615, 4, 17}}, c.row, c.col));
        EXPECT_EQ(m().cursor_row(), c.row);
        EXPECT_EQ(m().cursor_column(), c.col);
        const TextPosition p = scr_get_text_position();
        EXPECT_EQ(p.row, c.row);
        EXPECT_EQ(p.column, c.col);
        // The whole screen is the text window again.
        scr_set_text_position(99, 99);
        // The two positions off the screen are expected to stop at its corners, 25:80 and 1:1; a
        // text window still confined to the frame would stop them sooner.
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), 25);
        EXPECT_EQ(m().cursor_column(), 80);
        scr_set_text_position(-9, -9);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), 1);
        EXPECT_EQ(m().cursor_column(), 1);
    }
}

}  // namespace
