/*
 * Checks the display through the vertices it queues: a drawn character becomes one or two quads,
 * and the tests read their positions, colours and count back before a flush empties the queue.
 * Vertex indices count from the start of that queue, so the fixture clears it in SetUp and the
 * table-driven loops clear it again before each case. The tests built on the fixture work on a
 * started display, while the first test needs one that is still stopped. Drawing calls answer 0 or
 * -1, but the colour setters answer 1 when they take the colour and 0 when they refuse it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

// Drawn for a colour value outside the table. It differs from bv::BROWN, which is 0x875F00FF, so a
// failed lookup cannot pass for a real brown.
constexpr unsigned int UNDEFINED_BROWN = 0x9D692EFFu; // 157, 105, 46, opaque
constexpr unsigned int OPAQUE_BLACK = 0x000000FFu;
// A printable character takes two quads: vertices 0 to 5 are its background and 6 to 11 its glyph.
// A blank has the background alone.
constexpr std::size_t QUAD = 6; // vertices per quad

using presentation::display;

// A queued character cell, read back from its background quad.
struct Cell {
    int column;
    int row;
    // Row before column gives reading order: column 9 of row 0 sorts before column 7 of row 1.
    bool operator<(const Cell& other) const {
        return std::pair(row, column) < std::pair(other.row, other.column);
    }
    bool operator==(const Cell& other) const { return column == other.column && row == other.row; }
};

// The background quad's top-left corner lies a tenth of a cell left of and a
// fifth of a cell above the cell's pixel position.
Cell cellOfQuadAt(std::size_t firstVertex) {
    // firstVertex must be the first vertex of a background quad; a glyph's quad has other offsets
    // and would give a wrong cell.
    const bv::Vector corner = display().getQueuedVertexPosition(firstVertex);
    const float w = bv::charWidth();
    const float h = bv::charHeight();
    // Undoes the offset, then divides by the cell size. With cells of 12.8 by 32, a corner at
    // (126.72, 57.6) gives 128 / 12.8 = 10 and 64 / 32 = 2. Rounding absorbs the float error that
    // a plain cast could turn into the cell before.
    return Cell{static_cast<int>(std::lround((corner.getX() + w / 10) / w)),
                static_cast<int>(std::lround((corner.getY() + h / 5) / h))};
}

// Cells of a queue made only of printable characters (two quads each).
std::vector<Cell> queuedLetterCells() {
    std::vector<Cell> cells;
    // The step is fixed at 12 vertices. A space in the text would queue 6 and put every later read
    // out of step, so the layout cases use just letters and newlines.
    for (std::size_t v = 0; v < display().getQueuedVertexCount(); v += 2 * QUAD) {
        cells.push_back(cellOfQuadAt(v));
    }
    return cells;
}

class DisplayTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // Leaves the queue empty, so that vertex 0 belongs to the first character the test draws.
        display().clear();
    }
};

// A plain TEST, so the fixture does not start the display first. The assertion on isStarted stops
// the test early if something else has left it running.
TEST(DisplayStoppedTest, RefusesEverythingBeforeStartUp) {
    ASSERT_FALSE(display().isStarted());
    // A stopped display reports a cell of 1 by 1, not 0, so dividing by the cell size stays
    // defined.
    EXPECT_FLOAT_EQ(bv::charWidth(), 1.0f);
    EXPECT_FLOAT_EQ(bv::charHeight(), 1.0f);
    EXPECT_EQ(display().drawCh(bv::Vector(1, 1), 'a', bv::RED), -1);
    EXPECT_EQ(
        display().drawString(bv::Vector(1, 1), "ab", bv::LEFT_JUSTIFIED, bv::RED, bv::TOP_ALIGNED),
        -1);
    // An empty text has nothing to refuse, so it succeeds even here, unlike "ab" above.
    EXPECT_EQ(
        display().drawString(bv::Vector(1, 1), "", bv::LEFT_JUSTIFIED, bv::RED, bv::TOP_ALIGNED),
        0);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
    EXPECT_EQ(display().flush(), -1);
    EXPECT_EQ(display().swapBuffers(), -1);
    EXPECT_EQ(display().clear(), -1);
    EXPECT_EQ(display().getHorizontal(), -1);
    EXPECT_EQ(display().getVerticalPixels(), -1);
    EXPECT_EQ(display().getWindow(), nullptr);
    EXPECT_EQ(display().setApplyCamera(true), -1);
    EXPECT_EQ(display().getApplyCamera(), -1);
    // From here 0 means refused, and the getters show that the refused values were not stored.
    EXPECT_EQ(display().setCustomColor(0x11223344u), 0);
    EXPECT_EQ(display().getCustomColor(), 0u);
    EXPECT_EQ(display().setBackgroundColor(bv::RED), 0);
    EXPECT_EQ(display().getBackgroundColor(), bv::UNDEFINED_COLOR);
    EXPECT_EQ(display().setCustomBackgroundColor(0x11223344u), 0);
    EXPECT_EQ(display().getCustomWindowBackgroundColor(), 0u);
}

TEST(ColorHelpersTest, PackAndUnpackChannels) {
    // Red goes into the highest byte and alpha into the lowest, so the hex digits read in argument
    // order.
    const unsigned int packed = bv::RGBAToUInt32ColorConverter(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(packed, 0x12345678u);
    EXPECT_EQ(bv::extractInt32ColorChannel(packed, bv::RED_CHANNEL), 0x12);
    EXPECT_EQ(bv::extractInt32ColorChannel(packed, bv::GREEN_CHANNEL), 0x34);
    EXPECT_EQ(bv::extractInt32ColorChannel(packed, bv::BLUE_CHANNEL), 0x56);
    EXPECT_EQ(bv::extractInt32ColorChannel(packed, bv::ALPHA_CHANNEL), 0x78);
    // A selector that names none of the four channels gives the alpha byte.
    EXPECT_EQ(bv::extractInt32ColorChannel(packed, static_cast<bv::channelToExtract>(9)), 0x78);
}

TEST_F(DisplayTest, GridAndCellSize) {
    EXPECT_EQ(display().getHorizontal(), 115);
    EXPECT_EQ(display().getVertical(), 30);
    EXPECT_EQ(display().getHorizontalPixels(), 1472);
    EXPECT_EQ(display().getVerticalPixels(), 960);
    // The picture's size divided by the grid: 1472 / 115 = 12.8 and 960 / 30 = 32.
    EXPECT_FLOAT_EQ(bv::charWidth(), 12.8f);
    EXPECT_FLOAT_EQ(bv::charHeight(), 32.0f);
    const bv::Vector pixels = bv::spacesToPixels(bv::Vector(10, 2));
    EXPECT_FLOAT_EQ(pixels.getX(), 128.0f);
    EXPECT_FLOAT_EQ(pixels.getY(), 64.0f);
    // Fractions of a cell are kept: 32 / 12.8 = 2.5, not 2.
    const bv::Vector cells = bv::pixelsToSpaces(bv::Vector(32, 64));
    EXPECT_FLOAT_EQ(cells.getX(), 2.5f);
    EXPECT_FLOAT_EQ(cells.getY(), 2.0f);
    EXPECT_NE(display().getWindow(), nullptr);
    EXPECT_EQ(display().getStartUpError(), "");
    EXPECT_EQ(display().startUp(), 0); // a second start changes nothing
    EXPECT_EQ(display().getHorizontal(), 115);
}

TEST_F(DisplayTest, DrawChKeepsToTheGridInclusively) {
    struct BoundsCase {
        float x;
        float y;
        bool queued;
    };
    // Both far edges count as inside, so 115 and 30 are queued while 115.5 and 30.5 are not. NAN
    // compares false with every number; a check that merely looked for values below 0 or above the
    // limit would let it through.
    const BoundsCase cases[] = {
        {0, 0, true},      {115, 0, true},     {0, 30, true},     {115, 30, true},
        {57.5f, 3, true},  {115.5f, 0, false}, {-0.5f, 0, false}, {0, 30.5f, false},
        {0, -0.1f, false}, {NAN, 0, false},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        display().clear();
        // Off the grid the call still returns 0, so the vertex count is what tells whether the
        // character was queued.
        EXPECT_EQ(display().drawCh(bv::Vector(c.x, c.y), 'a', bv::WHITE), 0);
        EXPECT_EQ(display().getQueuedVertexCount(), c.queued ? 2 * QUAD : 0u);
    }
}

TEST_F(DisplayTest, BlanksQueueOnlyTheirBackground) {
    // Where char is signed, 0xE9 is negative. The case makes sure that such a character still gets
    // a glyph and is not taken for a blank.
    const std::pair<char, std::size_t> cases[] = {
        {' ', QUAD},
        {'\t', QUAD},
        {'\n', QUAD},
        {'a', 2 * QUAD},
        {'#', 2 * QUAD},
        {'~', 2 * QUAD},
        {static_cast<char>(0xE9), 2 * QUAD},
    };
    for (const auto& [ch, vertices] : cases) {
        // Going through unsigned char makes the trace show 233 for 0xE9, where a signed char would
        // show -23.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(ch)));
        display().clear();
        display().drawCh(bv::Vector(3, 3), ch, bv::WHITE);
        EXPECT_EQ(display().getQueuedVertexCount(), vertices);
    }
}

TEST_F(DisplayTest, EveryColourOfTheTable) {
    // Must come before the loop, because the CUSTOM_COLOR row expects this value.
    ASSERT_EQ(display().setCustomColor(0x11223344u), 1);
    EXPECT_EQ(display().getCustomColor(), 0x11223344u);
    const std::pair<int, unsigned int> cases[] = {
        {bv::BLACK, 0x000000FFu},  {bv::RED, 0xFF0000FFu},    {bv::GREEN, 0x00FF00FFu},
        {bv::YELLOW, 0xFFFF00FFu}, {bv::ORANGE, 0xFF9E00FFu}, {bv::BROWN, 0x875F00FFu},
        {bv::BLUE, 0x0000FFFFu},   {bv::PURPLE, 0x800080FFu}, {bv::MAGENTA, 0xFF00FFFFu},
        {bv::CYAN, 0x00FFFFFFu},   {bv::WHITE, 0xFFFFFFFFu},  {bv::CUSTOM_COLOR, 0x11223344u},
        {-1, UNDEFINED_BROWN},     {12, UNDEFINED_BROWN},     {99, UNDEFINED_BROWN},
        {-7, UNDEFINED_BROWN},
    };
    for (const auto& [color, packed] : cases) {
        SCOPED_TRACE(color);
        display().clear();
        display().drawCh(bv::Vector(1, 1), 'X', static_cast<bv::Color>(color));
        // Stops here on a wrong count, since the loop below reads up to vertex 11.
        ASSERT_EQ(display().getQueuedVertexCount(), 2 * QUAD);
        // The text colour reaches the glyph's quad alone; the background quad stays black for
        // every row of the table. 'X' is used because a blank would have no glyph to look at.
        for (std::size_t v = 0; v < QUAD; ++v) {
            EXPECT_EQ(display().getQueuedVertexColor(v), OPAQUE_BLACK);
            EXPECT_EQ(display().getQueuedVertexColor(QUAD + v), packed);
        }
    }
}

TEST_F(DisplayTest, QuadsAreTwoTrianglesAroundTheCell) {
    display().drawCh(bv::Vector(10, 2), 'X', bv::WHITE);
    ASSERT_EQ(display().getQueuedVertexCount(), 2 * QUAD);
    const float w = bv::charWidth();
    const float h = bv::charHeight();
    // For column 10 and row 2 the corner is 128 - 1.28 = 126.72 across and 64 - 6.4 = 57.6 down.
    const float left = 10 * w - w / 10;
    const float top = 2 * h - h / 5;
    // The two triangles share the diagonal from the top right to the bottom left corner, so those
    // two corners appear twice.
    const std::pair<float, float> corners[QUAD] = {
        {left, top},     {left + w, top}, {left, top + h},
        {left, top + h}, {left + w, top}, {left + w, top + h},
    };
    for (std::size_t v = 0; v < QUAD; ++v) {
        const bv::Vector p = display().getQueuedVertexPosition(v);
        EXPECT_FLOAT_EQ(p.getX(), corners[v].first) << v;
        EXPECT_FLOAT_EQ(p.getY(), corners[v].second) << v;
    }
    // The glyph sits inside its cell's neighbourhood, below the cell's top.
    const bv::Vector glyphTopLeft = display().getQueuedVertexPosition(QUAD);
    // The sixth vertex of a quad is its bottom right corner, as in the table above.
    const bv::Vector glyphBottomRight = display().getQueuedVertexPosition(QUAD + 5);
    EXPECT_LT(glyphTopLeft.getX(), glyphBottomRight.getX());
    EXPECT_LT(glyphTopLeft.getY(), glyphBottomRight.getY());
    // The glyph may reach into the neighbouring columns, but by less than a cell: here it must lie
    // between 113.92 and 152.32.
    EXPECT_GT(glyphTopLeft.getX(), left - w);
    EXPECT_LT(glyphBottomRight.getX(), left + 2 * w);
}

// One text with its anchor and the cells it should fill. The cells are compared as a sequence, so
// a change in drawing order fails too.
struct LayoutCase {
    const char* name;
    bv::Vector pos;
    std::string text;
    bv::Justification just;
    bv::HeightAllignment valign;
    std::vector<Cell> cells; // in drawing order
};

TEST_F(DisplayTest, DrawStringLaysOutLinesAndColumns) {
    // J and A make values outside the enums, for the cases that check the fallback to left and
    // top.
    const auto J = [](int v) { return static_cast<bv::Justification>(v); };
    const auto A = [](int v) { return static_cast<bv::HeightAllignment>(v); };
    // Right-justified text ends just before the anchor: 10 - 3 = 7. Centring subtracts half the
    // length rounded down: 10 - 3 / 2 = 9 for "abc" and 10 - 4 / 2 = 8 for "abcd". Rows work the
    // same way with the number of lines, where every newline adds one: "abc\n" has two lines and
    // starts at 10 - 2 / 2 = 9, "a\n\n" has three and, bottom aligned, starts at 10 - 3 = 7.
    const std::vector<LayoutCase> cases = {
        {"left", {10, 5}, "abc", bv::LEFT_JUSTIFIED, bv::TOP_ALIGNED, {{10, 5}, {11, 5}, {12, 5}}},
        {"right", {10, 5}, "abc", bv::RIGHT_JUSTIFIED, bv::TOP_ALIGNED, {{7, 5}, {8, 5}, {9, 5}}},
        {"centre odd",
         {10, 5},
         "abc",
         bv::CENTER_JUSTIFIED,
         bv::TOP_ALIGNED,
         {{9, 5}, {10, 5}, {11, 5}}},
        {"centre even",
         {10, 5},
         "abcd",
         bv::CENTER_JUSTIFIED,
         bv::TOP_ALIGNED,
         {{8, 5}, {9, 5}, {10, 5}, {11, 5}}},
        {"unknown justification is left", {10, 5}, "ab", J(7), bv::TOP_ALIGNED, {{10, 5}, {11, 5}}},
        {"bottom", {10, 10}, "a\nb", bv::LEFT_JUSTIFIED, bv::BOTTOM_ALIGNED, {{10, 8}, {10, 9}}},
        {"trailing newline counts a line",
         {10, 10},
         "abc\n",
         bv::LEFT_JUSTIFIED,
         bv::MIDDLE_ALIGNED,
         {{10, 9}, {11, 9}, {12, 9}}},
        {"middle of three",
         {10, 10},
         "a\nb\nc",
         bv::LEFT_JUSTIFIED,
         bv::MIDDLE_ALIGNED,
         {{10, 9}, {10, 10}, {10, 11}}},
        {"unknown alignment is top",
         {10, 10},
         "a\nb",
         bv::LEFT_JUSTIFIED,
         A(-4),
         {{10, 10}, {10, 11}}},
        {"each line centred on its own",
         {10, 0},
         "abc\nde",
         bv::CENTER_JUSTIFIED,
         bv::TOP_ALIGNED,
         {{9, 0}, {10, 0}, {11, 0}, {9, 1}, {10, 1}}},
        {"each line right-justified on its own",
         {10, 0},
         "a\nbcd",
         bv::RIGHT_JUSTIFIED,
         bv::TOP_ALIGNED,
         {{9, 0}, {7, 1}, {8, 1}, {9, 1}}},
        {"empty lines only move down",
         {4, 2},
         "\n\nab\n\nc",
         bv::LEFT_JUSTIFIED,
         bv::TOP_ALIGNED,
         {{4, 4}, {5, 4}, {4, 6}}},
        {"empty lines count for the bottom",
         {0, 10},
         "a\n\n",
         bv::LEFT_JUSTIFIED,
         bv::BOTTOM_ALIGNED,
         {{0, 7}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        display().clear();
        EXPECT_EQ(display().drawString(c.pos, c.text, c.just, bv::WHITE, c.valign), 0);
        EXPECT_EQ(queuedLetterCells(), c.cells);
    }
}

TEST_F(DisplayTest, DrawStringOfNothingDrawsNothing) {
    EXPECT_EQ(display().drawString(bv::Vector(3, 3), "", bv::CENTER_JUSTIFIED, bv::WHITE,
                                   bv::MIDDLE_ALIGNED),
              0);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
}

TEST_F(DisplayTest, CameraShiftsOnlyWhenAppliedAndPresent) {
    // No camera: drawn where asked.
    display().drawCh(bv::Vector(12, 7), 'o', bv::WHITE);
    // The parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(cellOfQuadAt(0), (Cell{12, 7}));

    bv::CameraManager& cameras = bv::CameraManager::getInstance();
    // Adding the camera is enough for it to take effect, since applying it is on after the start.
    // Its position is subtracted: (12 - 10, 7 - 5) is cell (2, 2).
    ASSERT_EQ(cameras.addCamera("view", bv::Vector(10, 5)), 0);
    display().clear();
    display().drawCh(bv::Vector(12, 7), 'o', bv::WHITE);
    EXPECT_EQ(cellOfQuadAt(0), (Cell{2, 2}));

    // Turns the shift off while the camera itself stays in place.
    ASSERT_EQ(display().setApplyCamera(false), 0);
    EXPECT_EQ(display().getApplyCamera(), 0);
    display().clear();
    display().drawCh(bv::Vector(12, 7), 'o', bv::WHITE);
    EXPECT_EQ(cellOfQuadAt(0), (Cell{12, 7}));

    // Shifted out of the grid is simply not drawn.
    ASSERT_EQ(display().setApplyCamera(true), 0);
    display().clear();
    // Column 5 - 10 = -5 is off the grid although 5 is on it: the bounds are checked after the
    // shift. The call still reports success.
    EXPECT_EQ(display().drawCh(bv::Vector(5, 7), 'o', bv::WHITE), 0);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
}

TEST_F(DisplayTest, CustomBackgroundShowsOnlyOnceSelected) {
    display().drawCh(bv::Vector(1, 1), 'a', bv::WHITE);
    // Stores the colour without selecting it, so the character drawn next still has a black
    // background.
    ASSERT_EQ(display().setCustomBackgroundColor(0x20406080u), 1);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u); // the queue is dropped
    EXPECT_EQ(display().getCustomWindowBackgroundColor(), 0x20406080u);
    display().drawCh(bv::Vector(1, 1), 'a', bv::WHITE);
    EXPECT_EQ(display().getQueuedVertexColor(0), OPAQUE_BLACK);

    ASSERT_EQ(display().setBackgroundColor(bv::CUSTOM_COLOR), 1);
    EXPECT_EQ(display().getBackgroundColor(), bv::CUSTOM_COLOR);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
    display().drawCh(bv::Vector(1, 1), 'a', bv::WHITE);
    EXPECT_EQ(display().getQueuedVertexColor(0), 0x20406080u);

    // A value outside the table is accepted, returning 1, and is painted in the brown of undefined
    // colours.
    ASSERT_EQ(display().setBackgroundColor(static_cast<bv::Color>(40)), 1);
    display().clear();
    // A space is enough here, because its one quad is the background being checked.
    display().drawCh(bv::Vector(1, 1), ' ', bv::WHITE);
    EXPECT_EQ(display().getQueuedVertexColor(0), UNDEFINED_BROWN);

    ASSERT_EQ(display().setBackgroundColor(bv::BLUE), 1);
    display().clear();
    display().drawCh(bv::Vector(1, 1), ' ', bv::WHITE);
    EXPECT_EQ(display().getQueuedVertexColor(0), 0x0000FFFFu);
}

TEST_F(DisplayTest, FlushDrawsAndEmptiesTheQueue) {
    EXPECT_EQ(display().flush(), 0); // nothing queued
    for (int row = 0; row < 30; ++row) {
        display().drawString(bv::Vector(0, static_cast<float>(row)), std::string(115, 'w'),
                             bv::LEFT_JUSTIFIED, bv::GREEN, bv::TOP_ALIGNED);
    }
    // 115 * 30 = 3450 characters of 12 vertices make 41400, a full grid in one queue.
    EXPECT_EQ(display().getQueuedVertexCount(), 115u * 30u * 2 * QUAD);
    EXPECT_EQ(display().flush(), 0);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
    display().drawCh(bv::Vector(1, 1), 'a', bv::WHITE);
    // No flush comes before this swap, so it shows that swapBuffers empties the queue by itself.
    EXPECT_EQ(display().swapBuffers(), 0);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
}

TEST_F(DisplayTest, ShutDownForgetsTheWindowAndCanStartAgain) {
    display().drawCh(bv::Vector(1, 1), 'a', bv::WHITE);
    display().shutDown();
    EXPECT_EQ(display().getWindow(), nullptr);
    EXPECT_EQ(display().getQueuedVertexCount(), 0u);
    // Back to the cell size of a stopped display, the same as before the first start.
    EXPECT_FLOAT_EQ(bv::charWidth(), 1.0f);
    ASSERT_EQ(display().startUp(), 0);
    EXPECT_NE(display().getWindow(), nullptr);
    EXPECT_EQ(display().getBackgroundColor(), bv::BLACK);
    EXPECT_FLOAT_EQ(bv::charWidth(), 12.8f);
}

TEST_F(DisplayTest, ARestartForgetsTheCustomBackground) {
    // Opaque blue, a colour that cannot be mistaken for the black expected after the restart.
    ASSERT_EQ(display().setCustomBackgroundColor(0x0000FFFFu), 1);
    display().shutDown();
    ASSERT_EQ(display().startUp(), 0);
    // A started display falls back to opaque black, whereas a stopped one reports 0.
    EXPECT_EQ(display().getCustomWindowBackgroundColor(), OPAQUE_BLACK);
    // Selecting the custom colour makes the cells use the stored value, so the check covers what
    // is painted as well as what the getter says.
    ASSERT_EQ(display().setBackgroundColor(bv::CUSTOM_COLOR), 1);
    display().drawCh(bv::Vector(1, 1), ' ', bv::WHITE);
    EXPECT_EQ(display().getQueuedVertexColor(0), OPAQUE_BLACK) << "the old custom colour paints";
}

} // namespace
