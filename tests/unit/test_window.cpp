/*
 * Exercises draw_window on the emulated PC by comparing screen memory, the hardware cursor and the
 * toolkit's text state before and after a call. Each case boots a machine with a chosen display
 * and fills both video segments with a known cell, so whatever the call writes stands out against
 * the fill. The checks then look at the frame, the shadow outside the box, the text window left
 * open and the refusal of bad arguments. The growing box is observed through a hook that samples
 * the screen during the call.
 */
#include "fixture.h"
#include "toolkit/colours.h"
#include "toolkit/window.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Edges are screen coordinates counted from 1 and all four are inclusive, so a one-row box has top
// equal to bottom. That leaves {0, 0, 0, 0} free to mean "no rectangle".
struct Rect {
    int top, left, bottom, right;
    bool operator==(const Rect&) const = default;
};
// Lets SCOPED_TRACE and failed comparisons print a box as (top,left)-(bottom,right).
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
}

using Cells = std::set<std::pair<int, int>>;

class Window : public MachineTest {
  protected:
    // Run once per case rather than once per test, so that a case starts from a full fill and not
    // from what the previous box left on the screen.
    void use(emu::Display display) {
        boot(emu::Config{{}, {}, display, 1, 1});
        detect_display();
        fill_screen();
    }
    // Every cell 'X' in yellow on blue, so that no attribute the window code
    // writes is there already; poison before and after the visible page.
    void fill_screen() {
        // Both segments are filled whichever display is in use, so that a write to the wrong one
        // is noticed. The 0x4000 bytes go well beyond the visible page, which takes 25 * 80 * 2 =
        // 4000, and so the rest reveals writes past its end.
        for (uint16_t segment : {emu::Machine::colour_segment, emu::Machine::mono_segment}) {
            for (uint32_t i = 0; i < 0x4000; i += 2) {
                m().write8(emu::Machine::linear(segment, 0) + i, 'X');
                m().write8(emu::Machine::linear(segment, 0) + i + 1, 0x1E);
            }
            // The 16 bytes just below the segment catch a cell address that comes out negative, as
            // a shadow left of column 1 in the top row could give.
            for (uint32_t i = 1; i <= 16; ++i) m().write8(emu::Machine::linear(segment, 0) - i, 0xA5);
        }
    }
    // Copies from "before" bytes below the segment up to offset "after". With before = 16, offset
    // 0 of the segment is at index 16 of the result, which callers must allow for when they
    // compare.
    std::vector<uint8_t> segment_bytes(uint16_t segment, int before, int after) {
        const uint32_t base = emu::Machine::linear(segment, 0);
        return {m().memory().begin() + base - before, m().memory().begin() + base + after};
    }
    // Cells outside r whose attribute is no longer the fill's.
    Cells changed_outside(const Rect& r) {
        // A cell counts as changed when either its attribute or its character differs from the
        // fill.
        Cells out;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                const bool inside = row >= r.top && row <= r.bottom && col >= r.left && col <= r.right;
                if (!inside && (m().attr_at(row, col) != 0x1E || m().char_at(row, col) != 'X'))
                    out.insert({row, col});
            }
        return out;
    }
    // The blank cells, which the clears of the box leave; as a rectangle,
    // or an empty one when the blanks do not form a filled rectangle.
    Rect blank_rect() {
        // Starts inside out, so that the first blank cell found sets all four edges.
        Rect r{99, 99, 0, 0};
        int count = 0;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col)
                if (m().char_at(row, col) == ' ') {
                    ++count;
                    r = {std::min(r.top, row), std::min(r.left, col), std::max(r.bottom, row),
                         std::max(r.right, col)};
                }
        // The blanks fill their bounding box exactly when their number equals its area. Blanks at
        // (3,10) and (4,11) alone span 2 by 2 cells, but 2 is not 4, so the result is the empty
        // rectangle.
        if (count == 0 || count != (r.bottom - r.top + 1) * (r.right - r.left + 1)) return {0, 0, 0, 0};
        return r;
    }

    // Draws a borderless box on a fresh screen and gives the rectangles of
    // blank cells the screen shows between the PC layer's calls, each once.
    std::vector<Rect> rectangles_drawing(const Rect& box, int16_t explode_flag) {
        use(emu::Display::vga);
        std::vector<Rect> seen;
        // Samples the screen at each service call made while the box is drawn. A rectangle is
        // dropped only when it equals the one stored just before it, so steps that draw the same
        // area merge into one entry.
        m().on_service = [&] {
            const Rect r = blank_rect();
            if (r != Rect{0, 0, 0, 0} && (seen.empty() || seen.back() != r)) seen.push_back(r);
        };
        draw_window(0, 0, 0, static_cast<int16_t>(box.top), static_cast<int16_t>(box.left),
                    static_cast<int16_t>(box.bottom), static_cast<int16_t>(box.right), explode_flag);
        // The hook holds references to locals of this function, so it has to go before they do.
        m().on_service = nullptr;
        // What is drawn after the last service call has not been sampled by the hook, so the final
        // screen is read once more here.
        const Rect last = blank_rect();
        if (last != Rect{0, 0, 0, 0} && (seen.empty() || seen.back() != last)) seen.push_back(last);
        return seen;
    }
};

// A refused call must return -1 before it touches anything: no firmware call, no byte of video
// memory, and no change to the colours, text window, position or wrapping. Shadow and explode are
// both requested, so drawing ahead of the checks would show.
TEST_F(Window, RejectedArgumentsChangeNothing) {
    struct Case {
        const char* name;
        int32_t back;
        int16_t border, top, left, bottom, right;
    };
    // 65537 would become 1, a valid background, if cut to 16 bits, so the range check has to see
    // the full 32-bit value. A single column is refused, although a single row is accepted, as the
    // frame test shows.
    const Case cases[] = {
        {"background 8", 8, 12, 5, 10, 10, 40},
        {"background -1", -1, 12, 5, 10, 10, 40},
        {"background 65537", 65537, 12, 5, 10, 10, 40},
        {"border -1", 1, -1, 5, 10, 10, 40},
        {"top 0", 1, 12, 0, 10, 10, 40},
        {"top 26", 1, 12, 26, 10, 26, 40},
        {"left 0", 1, 12, 5, 0, 10, 40},
        {"left 81", 1, 12, 5, 81, 10, 82},
        {"bottom 0", 1, 12, 5, 10, 0, 40},
        {"bottom 26", 1, 12, 5, 10, 26, 40},
        {"right 0", 1, 12, 5, 10, 10, 0},
        {"right 81", 1, 12, 5, 10, 10, 81},
        {"bottom above top", 1, 12, 10, 10, 9, 40},
        {"one column", 1, 12, 5, 10, 10, 10},
        {"right left of left", 1, 12, 5, 40, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(emu::Display::vga);
        // A state of its own: window, colours, wrapping off, cursor.
        scr_set_text_window(3, 5, 20, 70);
        scr_set_text_colour(4);
        scr_set_back_colour(6);
        scr_set_wrap(0);
        scr_set_text_position(2, 3);
        const std::vector<uint8_t> before = segment_bytes(emu::Machine::colour_segment, 16, 0x4000);
        // Drops the calls made by the setup above, so that an empty list afterwards speaks for
        // draw_window alone.
        m().calls.clear();

        EXPECT_EQ(draw_window(c.back, 1, c.border, c.top, c.left, c.bottom, c.right, 1), -1);

        EXPECT_TRUE(m().calls.empty());
        EXPECT_EQ(segment_bytes(emu::Machine::colour_segment, 16, 0x4000), before);
        EXPECT_EQ(scr_get_text_colour(), 4);
        EXPECT_EQ(scr_get_back_colour(), 6);
        const TextPosition p = scr_get_text_position();
        EXPECT_EQ(p.row, 2);
        EXPECT_EQ(p.column, 3);
        // Still the old window (screen row 4, from column 7) with wrapping
        // off: a long text ends at the window's right edge.
        scr_out_text(std::string(80, 'w').c_str());
        // Position (2, 3) in a window starting at (3, 5) is screen cell (4, 7). From there to the
        // right edge at column 70 there is room for 64 of the 80 characters; column 71 and the
        // start of the next row, where wrapped text would go, keep their 'X'.
        EXPECT_EQ(m().text_at(4, 7, 64), std::string(64, 'w'));
        EXPECT_EQ(m().char_at(4, 71), 'X');
        EXPECT_EQ(m().char_at(5, 5), 'X');
        // Background 6 in the high half and text colour 4 in the low half give 0x64: the colours
        // set before the refused call still apply.
        EXPECT_EQ(m().attr_at(4, 7), 0x64);
    }
}

TEST_F(Window, StateLeftAfterABox) {
    struct Case {
        emu::Display display;
        int16_t border;
        Rect text_window;  // screen coordinates
        int text_colour;   // -1: as before the call
        bool wrap_on;
    };
    // With a border, the text window is the box less one cell on each side, wrapping is turned on
    // and the text colour becomes 1, or 7 on the monochrome display. Without one, the window is
    // the whole box, and the earlier text colour and wrapping stay.
    const Case cases[] = {
        {emu::Display::vga, 12, {6, 11, 9, 39}, 1, true},
        {emu::Display::mda, 12, {6, 11, 9, 39}, 7, true},
        {emu::Display::vga, 0, {5, 10, 10, 40}, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "border " << c.border);
        use(c.display);
        scr_set_text_colour(4);
        scr_set_wrap(0);
        EXPECT_NE(draw_window(3, 0, c.border, 5, 10, 10, 40, 0), -1);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), c.text_window.top);
        EXPECT_EQ(m().cursor_column(), c.text_window.left);
        EXPECT_EQ(scr_get_text_colour(), c.text_colour == -1 ? 4 : c.text_colour);
        EXPECT_EQ(scr_get_back_colour(), 3);
        // The text window: position (99, 99) is clamped to its lower right.
        scr_set_text_position(99, 99);
        scr_place_cursor();
        EXPECT_EQ(m().cursor_row(), c.text_window.bottom);
        EXPECT_EQ(m().cursor_column(), c.text_window.right);
        // Puts 'a' in the last column of the window's first row, which is column 39 - 11 + 1 = 29
        // for the bordered box. 'b' then starts the next row if wrapping is on, and is lost
        // otherwise, leaving the blank of the cleared box.
        scr_set_text_position(1, c.text_window.right - c.text_window.left + 1);
        scr_out_text("ab");
        const int row = c.text_window.top;
        EXPECT_EQ(m().char_at(row, c.text_window.right), 'a');
        EXPECT_EQ(m().char_at(row + 1, c.text_window.left), c.wrap_on ? 'b' : ' ');
    }
}

TEST_F(Window, FrameLinesForTallShortAndOneRowBoxes) {
    const uint8_t tl = 218, tr = 191, bl = 192, br = 217, h = 196, v = 179;
    // Builds a row of the given width from two end characters and width - 2 middle ones, so at
    // width 2 the middle character does not appear at all.
    auto line = [](uint8_t first, uint8_t mid, uint8_t last, int width) {
        std::string s(1, static_cast<char>(first));
        s += std::string(width - 2, static_cast<char>(mid));
        return s + static_cast<char>(last);
    };
    struct Case {
        const char* name;
        Rect box;
        std::vector<std::string> rows;  // each row of the box, as shown
    };
    const std::string side = std::string(1, static_cast<char>(v)) + "   " + static_cast<char>(v);
    // In a one-row box the top and bottom lines fall on the same row, and the bottom line is the
    // one that remains. The full-screen case lists, and so compares, its first row only.
    const Case cases[] = {
        {"four rows", {3, 10, 6, 14}, {line(tl, h, tr, 5), side, side, line(bl, h, br, 5)}},
        {"two rows", {3, 10, 4, 14}, {line(tl, h, tr, 5), line(bl, h, br, 5)}},
        {"one row", {3, 10, 3, 14}, {line(bl, h, br, 5)}},
        {"two columns", {3, 10, 5, 11}, {line(tl, h, tr, 2), line(v, ' ', v, 2), line(bl, h, br, 2)}},
        {"full screen", {1, 1, 25, 80}, {line(tl, h, tr, 80)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(emu::Display::vga);
        EXPECT_NE(draw_window(2, 0, 12, static_cast<int16_t>(c.box.top), static_cast<int16_t>(c.box.left),
                              static_cast<int16_t>(c.box.bottom), static_cast<int16_t>(c.box.right), 0),
                  -1);
        const int width = c.box.right - c.box.left + 1;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const int row = c.box.top + static_cast<int>(i);
            EXPECT_EQ(m().text_at(row, c.box.left, width), c.rows[i]);
            // Background 2 and border colour 12 combine to 0x2C.
            EXPECT_EQ(m().attr_at(row, c.box.left), 0x2C);
            EXPECT_EQ(m().attr_at(row, c.box.right), 0x2C);
        }
        EXPECT_TRUE(changed_outside(c.box).empty());
    }
}

// With a border, boxes of one or two rows or of two columns have no cells left inside the frame.
// The text window must still lie within the box, or later text would spill onto the screen around
// it.
TEST_F(Window, BoxWithoutAnInsideLeavesAWindowWithinTheBox) {
    const Rect boxes[] = {{3, 10, 3, 30}, {3, 10, 4, 30}, {3, 10, 8, 11}, {25, 79, 25, 80}, {1, 1, 2, 2}};
    for (const Rect& b : boxes) {
        SCOPED_TRACE(b);
        use(emu::Display::vga);
        draw_window(2, 0, 12, static_cast<int16_t>(b.top), static_cast<int16_t>(b.left),
                    static_cast<int16_t>(b.bottom), static_cast<int16_t>(b.right), 0);
        // Writing, wrapping and scrolling in the window left open stays in the box.
        scr_out_text(std::string(300, 'o').c_str());
        // The 300 characters before this overfill even the largest of these boxes, which has 42
        // cells. Now a position out of range in both directions has to be brought back into the
        // window.
        scr_set_text_position(-5, 200);
        scr_out_text("p");
        EXPECT_TRUE(changed_outside(b).empty());
        scr_place_cursor();
        EXPECT_GE(m().cursor_row(), b.top);
        EXPECT_LE(m().cursor_row(), b.bottom);
        EXPECT_GE(m().cursor_column(), b.left);
        EXPECT_LE(m().cursor_column(), b.right);
    }
}

TEST_F(Window, ShadowCellsTakeTheShadowAttributeAndKeepTheirCharacters) {
    struct Case {
        const char* name;
        emu::Display display;
        int16_t type;
        Rect box;
        Cells cells;
        uint8_t attribute;
    };
    auto span = [](int row, int first, int last) {
        Cells c;
        for (int col = first; col <= last; ++col) c.insert({row, col});
        return c;
    };
    auto columns = [](int first_row, int last_row, int col) {
        Cells c;
        for (int row = first_row; row <= last_row; ++row) c.insert({row, col});
        return c;
    };
    // The result is a set, so a corner cell that belongs to both a column and the bottom span
    // counts once. The first case has 22 + 40 - 1 = 61 cells.
    auto join = [](std::initializer_list<Cells> parts) {
        Cells all;
        for (const Cells& p : parts) all.insert(p.begin(), p.end());
        return all;
    };
    // The shadow lies one row lower than the box and two columns to the side. Cells are addressed
    // in sequence through the page, so columns 81 and 82 of row 4 show up as columns 1 and 2 of
    // row 5, and columns -1 and 0 as 79 and 80 of the row above. Cells that would fall beyond row
    // 25, column 80 are not drawn.
    const std::vector<Case> cases = {
        {"park window, left",
         emu::Display::vga,
         1,
         {7, 20, 17, 60},
         join({columns(8, 18, 18), columns(8, 18, 19), span(18, 19, 58)}),
         8},
        {"right, cga",
         emu::Display::cga,
         2,
         {3, 10, 6, 30},
         join({columns(4, 7, 31), columns(4, 7, 32), span(7, 12, 30)}),
         7},
        {"right at column 80 wraps to the row below",
         emu::Display::ega,
         2,
         {3, 60, 5, 80},
         join({columns(5, 7, 1), columns(5, 7, 2), span(6, 62, 80)}),
         8},
        {"left at column 1 wraps to the row above",
         emu::Display::vga,
         1,
         {3, 1, 5, 20},
         join({columns(3, 5, 79), columns(3, 5, 80), span(6, 1, 18)}),
         8},
        {"monochrome, segment B000h",
         emu::Display::hercules,
         1,
         {10, 30, 12, 50},
         join({columns(11, 13, 28), columns(11, 13, 29), span(13, 29, 48)}),
         7},
        {"bottom row 25, right: nothing past the page",
         emu::Display::vga,
         2,
         {20, 10, 25, 30},
         join({columns(21, 25, 31), columns(21, 25, 32)}),
         8},
        {"whole height at column 1, left",
         emu::Display::mda,
         1,
         {1, 1, 25, 10},
         join({columns(1, 25, 79), columns(1, 25, 80)}),
         7},
        {"type 0: none", emu::Display::vga, 0, {5, 10, 8, 20}, {}, 8},
        {"type 3: none", emu::Display::vga, 3, {5, 10, 8, 20}, {}, 8},
        {"type -1: none", emu::Display::vga, -1, {5, 10, 8, 20}, {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.display);
        const uint16_t seg = m().is_mono() ? emu::Machine::mono_segment : emu::Machine::colour_segment;
        const uint16_t other = m().is_mono() ? emu::Machine::colour_segment : emu::Machine::mono_segment;
        const std::vector<uint8_t> other_before = segment_bytes(other, 16, 0x4000);
        // Taken with nothing before the segment, so its indexes are plain offsets, while those of
        // "after" below are 16 higher. This is why the tails are compared from 4000 and from 16 +
        // 4000.
        const std::vector<uint8_t> past_page = segment_bytes(seg, 0, 0x4000);

        EXPECT_NE(draw_window(4, c.type, 0, static_cast<int16_t>(c.box.top), static_cast<int16_t>(c.box.left),
                              static_cast<int16_t>(c.box.bottom), static_cast<int16_t>(c.box.right), 0),
                  -1);

        EXPECT_EQ(changed_outside(c.box), c.cells);
        for (const auto& [row, col] : c.cells) {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            EXPECT_EQ(m().attr_at(row, col), c.attribute);
            EXPECT_EQ(m().char_at(row, col), 'X');
        }
        EXPECT_EQ(segment_bytes(other, 16, 0x4000), other_before);
        const std::vector<uint8_t> after = segment_bytes(seg, 16, 0x4000);
        EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 16), std::vector<uint8_t>(16, 0xA5));
        EXPECT_EQ(std::vector<uint8_t>(after.begin() + 16 + 4000, after.end()),
                  std::vector<uint8_t>(past_page.begin() + 4000, past_page.end()));
    }
}

// The explode effect, seen on the screen between the PC layer's calls: the
// blank cells make the rectangle of each drawing step in turn (each clear
// fills the step's rows from the top down), then the box's own.
TEST_F(Window, ExplodeGrowsOutOfTheCentre) {
    struct Case {
        Rect box;
        std::vector<std::pair<int, Rect>> some_steps;  // 1-based step, rectangle
    };
    // Step n reaches n - 1 columns and (n - 1) / 3 rows from the centre, cut off at the box's
    // edges. In the first box, centred on (12, 25), step 15 covers columns 11 to 39, and its 4
    // rows each way are cut to rows 11 to 13. Centres round down: rows 5 and 6 give 5.
    const Case cases[] = {
        {{11, 10, 13, 40},
         {{1, {12, 25, 12, 25}},
          {2, {12, 24, 12, 26}},
          {3, {12, 23, 12, 27}},
          {4, {11, 22, 13, 28}},
          {15, {11, 11, 13, 39}}}},
        // Narrow and tall: the columns stop at the edges, the rows go on
        // growing every third step.
        {{1, 1, 25, 4},
         {{1, {13, 2, 13, 2}},
          {2, {13, 1, 13, 3}},
          {3, {13, 1, 13, 4}},
          {4, {12, 1, 14, 4}},
          {36, {2, 1, 24, 4}}}},
        {{5, 10, 5, 11}, {{1, {5, 10, 5, 10}}}},
        {{5, 10, 6, 12}, {{1, {5, 11, 5, 11}}, {2, {5, 10, 5, 12}}, {3, {5, 10, 5, 12}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const std::vector<Rect> seen = rectangles_drawing(c.box, 1);
        // In order: every step's rectangle, then the box.
        size_t at = 0;
        // The search skips the partly cleared rectangles between steps. It does not move past a
        // match, so two steps with the same rectangle, such as steps 2 and 3 of the last box, can
        // both match one entry.
        for (const auto& [n, rect] : c.some_steps) {
            SCOPED_TRACE(n);
            while (at < seen.size() && seen[at] != rect) ++at;
            EXPECT_LT(at, seen.size()) << "step " << n << " not seen in order";
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.box);
        EXPECT_NE(seen.front(), c.box);
    }
}

TEST_F(Window, ExplodeOnlyForFlagOne) {
    for (const int16_t flag : {0, 2, -1}) {
        SCOPED_TRACE(flag);
        const Rect box{11, 10, 13, 40};
        // Only the box's own clear, its rows from the top down.
        const std::vector<Rect> seen = rectangles_drawing(box, flag);
        ASSERT_FALSE(seen.empty());
        // A growing box would begin at its centre, column 25, so finding the left, right and top
        // edges in place from the first sample on rules the effect out. The bottom may differ
        // while the rows are still being cleared.
        for (const Rect& r : seen) {
            EXPECT_EQ(r.left, box.left);
            EXPECT_EQ(r.right, box.right);
            EXPECT_EQ(r.top, box.top);
        }
        EXPECT_EQ(seen.back(), box);
    }
}

}  // namespace
