// Which rows of the emulated screen a terminal of fewer than 25 rows shows:
// a blank row left out where there is one (not the cursor's), else a row
// that repeats the one above, else a run of rows that follows the cursor.
#include "platform/host/presenter.h"
#include "tests/unit/fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PresenterRows : public MachineTest {
  protected:
    // Text on each of rows, the cursor (shown) at cursor_row.
    void screen(const std::vector<int>& rows, int cursor_row) {
        for (int row : rows)
            m().write8(emu::Machine::linear(0xB800, static_cast<uint16_t>((row - 1) * 160 + 20)), 'x');
        scr_set_text_position(static_cast<int16_t>(cursor_row), 1);
        scr_place_cursor();  // as at a wait for a key, when the presenter draws
    }
    std::vector<int> shown(int terminal_rows, int& top) {
        const host::RowView view = host::choose_rows(m(), terminal_rows, top);
        return {view.rows.begin(), view.rows.begin() + view.count};
    }
    static std::vector<int> all_but(int hidden) {
        std::vector<int> rows;
        rows.reserve(25);
        for (int row = 1; row <= 25; ++row)
            if (row != hidden) rows.push_back(row);
        return rows;
    }
    static std::vector<int> run(int first, int count) {
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) rows.push_back(first + i);
        return rows;
    }
};

TEST_F(PresenterRows, ABlankRowIsLeftOut) {
    struct Case {
        const char* what;
        std::vector<int> text_rows;
        int cursor_row;
        int hidden;
    };
    const Case cases[] = {
        {"a blank screen: row 25", {}, 1, 25},
        {"the park window, rows 7-17: row 25", {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, 16, 25},
        {"text on row 25: row 1", {25}, 12, 1},
        {"text on rows 1 and 25: the lowest blank row", {1, 25}, 12, 24},
        {"row 25 holds the cursor: row 1", {}, 25, 1},
        {"only row 10 blank",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         3,
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        screen(c.text_rows, c.cursor_row);
        int top = 1;
        EXPECT_EQ(shown(24, top), all_but(c.hidden));
        EXPECT_EQ(shown(25, top), run(1, 25)) << "25 rows show every row";
    }
}

// No blank row, but a row that repeats the one above: that one goes.
TEST_F(PresenterRows, ARepeatedRowIsLeftOutWhenNoneIsBlank) {
    screen(run(1, 25), 12);                                        // rows 1 to 25 alike, 'x' in column 11
    m().write8(emu::Machine::linear(0xB800, 24 * 160 + 40), 'y');  // row 25 differs from row 24
    int top = 1;
    EXPECT_EQ(shown(24, top), all_but(24));
}

// No blank or repeated row: the view moves just enough to keep the cursor in
// it.
TEST_F(PresenterRows, OtherwiseTheViewFollowsTheCursor) {
    screen({}, 1);
    for (int row = 1; row <= 25; ++row)
        m().write8(emu::Machine::linear(0xB800, static_cast<uint16_t>((row - 1) * 160 + 2 * row)), 'x');
    int top = 1;
    EXPECT_EQ(shown(24, top), run(1, 24));
    const int steps[][2] = {{25, 2}, {10, 2}, {2, 2}, {1, 1}, {24, 1}};
    for (const auto& [cursor_row, first] : steps) {
        SCOPED_TRACE(cursor_row);
        scr_set_text_position(static_cast<int16_t>(cursor_row), 1);
        scr_place_cursor();  // as at a wait for a key, when the presenter draws
        EXPECT_EQ(shown(24, top), run(first, 24));
    }
}

}  // namespace
