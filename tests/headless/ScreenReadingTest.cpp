/*
 * Checks that text can be located on a character screen and that blocks of it can be read back,
 * first on a grid filled by hand and then on the headless platform. The grid tests build a screen
 * from rows of text and run tables of cases against it, with -1, -1 standing for text not found
 * and an empty list for a refused rectangle. The last test puts text objects into a running game,
 * steps one frame and queries the platform with the same two calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/common/GameFixture.h"

// Finding text on the screen and reading a rectangle of it: the cell grid's
// own answers, and the headless platform's after a real frame.

namespace {

using Lines = std::vector<std::string>;

// A grid showing `rows` as they are written (spaces are blank cells).
bv::CellScreen showing(const Lines& rows) {
    bv::CellScreen screen;
    // The first row sets the grid's width, so `rows` must not be empty, and a longer row further
    // down would give cells beyond the right edge.
    screen.resize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    std::vector<bv::CellDrawing> cells;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            bv::CellDrawing cell;
            cell.column = static_cast<float>(column);
            cell.row = static_cast<float>(row);
            cell.character = rows[row][column];
            cells.push_back(cell);
        }
    }
    bv::FrameBatch batch;
    // The batch only points into `cells`, so the pointer is taken after the last push_back, which
    // could have moved the storage, and `cells` must live until the draw.
    batch.cells = cells.data();
    batch.cellCount = cells.size();
    screen.clear(0x000000FFu);
    screen.draw(batch);
    screen.show();
    return screen;
}

// The "[]" of the upper row starts at column 4 and that of the lower at column 3, so a search
// going column by column would answer 3, 2 instead of 4, 1.
const Lines BOARD = {
    "#########",
    "# @ [] .#",
    "#  []  .#",
    "#########",
};

TEST(CellScreenReading, FindTextAnswersTheFirstCellOfTheFirstPlaceItShows) {
    const bv::CellScreen screen = showing(BOARD);
    struct Case {
        std::string text;
        int column;
        int row;
    };
    const std::vector<Case> cases = {
        {"@", 2, 1},
        {"[]", 4, 1}, // the first of two, row by row
        {".#", 7, 1},
        {"#########", 0, 0},
        {"# ", 0, 1}, // blanks are spaces
        {"#  [", 0, 2},
        {"#\n#", -1, -1}, // within a row only
        {"#########\n", -1, -1},
        {"##########", -1, -1}, // longer than a row
        {"E", -1, -1},
        {"", -1, -1},
    };
    for (const Case& test : cases) {
        const bv::CellPosition at = screen.findText(test.text);
        EXPECT_EQ(at.column, test.column) << "'" << test.text << "'";
        EXPECT_EQ(at.row, test.row) << "'" << test.text << "'";
        // A column of -1 in the table doubles as the expectation that nothing is found.
        EXPECT_EQ(at.isFound(), test.column >= 0) << "'" << test.text << "'";
    }
    EXPECT_FALSE(bv::CellScreen().findText("#").isFound()); // no grid yet
}

TEST(CellScreenReading, ARectangleIsReadOnlyWhenItLiesWhollyInsideTheGrid) {
    const bv::CellScreen screen = showing(BOARD);
    struct Case {
        int column;
        int row;
        int width;
        int height;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {4, 1, 2, 2, {"[]", "] "}}, {0, 0, 9, 4, BOARD},
        {8, 3, 1, 1, {"#"}},        {2, 1, 1, 1, {"@"}},
        {0, 0, 0, 1, {}},           {0, 0, 1, 0, {}},
        {0, 0, -1, 2, {}},          {-1, 0, 2, 1, {}},
        {0, -1, 1, 2, {}},          {8, 0, 2, 1, {}},
        {0, 3, 1, 2, {}},           {1, 1, INT_MAX, 1, {}}, // a far corner past the largest int
        {1, 1, 1, INT_MAX, {}},     {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}},
    };
    for (const Case& test : cases) {
        // Nothing is clipped: column 8 with width 2 would need column 9 of a grid ending at 8, so
        // the answer is empty, not the one cell that exists.
        EXPECT_EQ(screen.getRectangle(test.column, test.row, test.width, test.height), test.lines)
            << test.column << ", " << test.row << ", " << test.width << " x " << test.height;
    }
}

// Draws a text at a position every frame.
class ShownText : public bv::Object {
public:
    // Inside the initializer's parentheses `text` is the parameter, which hides the member of the
    // same name.
    ShownText(bv::Vector where, std::string text) : text(std::move(text)) {
        setPosition(where);
        setSolidness(bv::SPECTRAL);
    }
    int draw() override {
        return bv::DisplayManager::getInstance().drawString(getPosition(), text, bv::LEFT_JUSTIFIED,
                                                            bv::WHITE, bv::TOP_ALIGNED);
    }

private:
    std::string text;
};

class HeadlessScreenReading : public GameFixture {};

TEST_F(HeadlessScreenReading, TheLastFrameShownIsSearchedAndRead) {
    bv::HeadlessPlatform& screen = bv::HeadlessPlatform::getInstance();
    new ShownText(bv::Vector(40, 12), "score: 120");
    new ShownText(bv::Vector(40, 13), "[]@");
    // Nothing shows before the first frame.
    EXPECT_FALSE(screen.findText("score").isFound());

    ASSERT_EQ(bv::GameManager::getInstance().runFrames(1), 1);
    const bv::CellPosition score = screen.findText("score: ");
    EXPECT_EQ(score.column, 40);
    EXPECT_EQ(score.row, 12);
    // "score: " is 7 characters long, so the number starts at column 40 + 7 = 47.
    EXPECT_EQ(screen.getRectangle(score.column + 7, score.row, 3, 1), Lines{"120"});
    // Columns 39 to 43 take in a blank on the left of both texts, and one on the right of the
    // shorter.
    EXPECT_EQ(screen.getRectangle(39, 12, 5, 2), (Lines{" scor", " []@ "}));
    // Columns 113 and 114 can be read, while starting one further would need column 115, which is
    // off the grid.
    EXPECT_EQ(screen.getRectangle(113, 29, 2, 1), Lines{"  "});
    EXPECT_TRUE(screen.getRectangle(114, 29, 2, 1).empty());
}

} // namespace
