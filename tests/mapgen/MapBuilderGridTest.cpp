/*
 * Checks the builder's basic grid work: making and copying plans, turning two end points into a
 * list of tiles, and stamping lines, boxes and 2 x 2 plots into a plan. The tests draw their input
 * as rows of text, with '.' for open ground and '#' for a tree, while the plan itself is indexed
 * column first, so planFromRows and rowsOf convert on the way in and out. Failure messages gather
 * in a queue, so the tables of failing calls clear it before each case.
 */
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Box.h"
#include "engine/Vector.h"
#include "mapgen/MapBuilder.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using namespace mapgentest;
using pellun::mapTileIds::OPEN;
using pellun::mapTileIds::TREE;

using MapGenGridTest = MapGenBuilderTest;

TEST_F(MapGenGridTest, StartingMapIsSolidForestOfTheAskedSize) {
    const MapPlan plan = builder.createStartingMap(53, 26, TREE);
    ASSERT_EQ(plan.size(), 53u);
    for (const auto& column : plan) {
        ASSERT_EQ(column.size(), 26u);
    }
    EXPECT_EQ(countOf(plan, TREE), 53 * 26);
    // A width of 0 gives a plan with no columns at all, whereas a height of 0 still gives the
    // three columns, each of them empty. Code that reads plan[0] must therefore rule out an empty
    // plan first.
    EXPECT_TRUE(builder.createStartingMap(0, 5, TREE).empty());
    const MapPlan flat = builder.createStartingMap(3, 0, TREE);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_TRUE(flat[0].empty());
}

TEST_F(MapGenGridTest, CopyMapIsIndependent) {
    MapPlan plan = planFromRows({"..", "##"});
    MapPlan copy = builder.copyMap(plan);
    // Tile (0, 0) starts open, so a copy sharing its columns with the source would turn the first
    // row of plan into "#.".
    copy[0][0] = TREE;
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"..", "##"}));
}

TEST_F(MapGenGridTest, BresenhamLinesMatchTheWorkedExamples) {
    struct Case {
        int x0, y0, x1, y1;
        Tiles expected;
    };
    // A diagonal move is split into two edge steps, with the x step first in these examples: from
    // (0, 0) to (3, 1) the line goes right to (1, 0), down to (1, 1) and then right twice. The
    // order of the points is part of the expectation.
    const std::vector<Case> cases = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}}},
        {0, 0, 2, 2, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
        // Straight lines come out in ascending order whatever the direction.
        {2, 5, 2, 1, {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {4, 3, 1, 3, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {7, 7, 7, 7, {{7, 7}}},
        // Steep and backwards: y is the major axis, x steps down.
        {3, 0, 1, 3, {{3, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        EXPECT_EQ(tilesOf(builder.generateBresenhamLine(c.x0, c.y0, c.x1, c.y1)), c.expected);
    }
}

// A creature that only steps up, down, left or right must be able to follow
// every line: consecutive points share an edge, no point repeats, and both
// ends are on it.
TEST_F(MapGenGridTest, EveryBresenhamLineIsFourConnectedWithoutRepeats) {
    // Nine values for each of four coordinates make 6561 lines, among them 81 whose two ends are
    // the same tile.
    for (int x0 = -4; x0 <= 4; ++x0) {
        for (int y0 = -4; y0 <= 4; ++y0) {
            for (int x1 = -4; x1 <= 4; ++x1) {
                for (int y1 = -4; y1 <= 4; ++y1) {
                    const Tiles line = tilesOf(builder.generateBresenhamLine(x0, y0, x1, y1));
                    const std::set<Tile> distinct(line.begin(), line.end());
                    ASSERT_EQ(distinct.size(), line.size());
                    ASSERT_EQ(distinct.count({x0, y0}), 1u);
                    ASSERT_EQ(distinct.count({x1, y1}), 1u);
                    // A shortest walk of edge steps from (0, 0) to (3, 1) takes 3 + 1 steps and
                    // touches 5 tiles. Together with the step check below, this length leaves no
                    // room for a detour.
                    ASSERT_EQ(static_cast<int>(line.size()),
                              std::abs(x1 - x0) + std::abs(y1 - y0) + 1);
                    for (std::size_t i = 1; i < line.size(); ++i) {
                        ASSERT_EQ(std::abs(line[i].first - line[i - 1].first) +
                                      std::abs(line[i].second - line[i - 1].second),
                                  1)
                            << x0 << "," << y0 << " -> " << x1 << "," << y1;
                    }
                }
            }
        }
    }
}

TEST_F(MapGenGridTest, XYLineFlagsChooseTheCorner) {
    struct Case {
        bool first, second;
        Tiles expected;
    };
    // The first flag puts the vertical leg at the front of the list; the second makes the front
    // leg the one that holds the first point, (1, 1). Equal flags thus bend the path at (1, 3) and
    // unequal ones at (4, 1). The corner belongs to both legs and is listed twice, giving 3 + 4 =
    // 7 entries, so a caller may not take the points as distinct.
    const std::vector<Case> cases = {
        {true, true, {{1, 1}, {1, 2}, {1, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {true, false, {{4, 1}, {4, 2}, {4, 3}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {false, true, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 1}, {4, 2}, {4, 3}}},
        {false, false, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {1, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << c.second);
        EXPECT_EQ(tilesOf(builder.generateXYLine(1, 1, 4, 3, c.first, c.second)), c.expected);
    }
    // Without a width or a height there is no corner: the result is a single leg in ascending
    // order, with no doubled tile.
    EXPECT_EQ(tilesOf(builder.generateXYLine(2, 3, 2, 1, true, false)),
              (Tiles{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(tilesOf(builder.generateXYLine(3, 1, 1, 1, false, false)),
              (Tiles{{1, 1}, {2, 1}, {3, 1}}));
}

TEST_F(MapGenGridTest, DrawLineWritesEveryPoint) {
    MapPlan plan = planFromRows({"####", "####"});
    EXPECT_EQ(builder.drawLine(plan, builder.generateBresenhamLine(0, 0, 3, 1), OPEN), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"..##", "#..."}));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(errorShown());
}

// A failing draw keeps what it wrote before the bad point, queues its
// message and shows the error stage.
TEST_F(MapGenGridTest, DrawLineFailuresNameTheBadPoint) {
    struct Case {
        const char* name;
        MapPlan plan;
        std::vector<bv::Vector> points;
        std::vector<std::string> rowsAfter;
        std::string message;
    };
    // Bounds are checked point by point while drawing. In the x case (0, 0) and (1, 0) are opened,
    // x = -1 ends the call, and (2, 0) stays a tree though it is valid. Messages are compared
    // whole, so their spacing and the six decimals count too.
    const std::vector<Case> cases = {
        {"empty map", {}, {bv::Vector(0, 0)}, {}, "drawLineError: error 0 map empty!"},
        {"empty line", planFromRows({"##"}), {}, {"##"}, "drawLineError: error 1 line empty!"},
        {"x outside",
         planFromRows({"###", "###"}),
         {bv::Vector(0, 0), bv::Vector(1, 0), bv::Vector(-1, 0), bv::Vector(2, 0)},
         {"..#", "###"},
         "drawLineError: error 2 line extends outside map! invalid point is x: -1.000000 map size "
         "is: Width: 3!"},
        {"y outside",
         planFromRows({"###", "###"}),
         {bv::Vector(2, 1), bv::Vector(2, 2)},
         {"###", "##."},
         "drawLineError: error 2 line extends outside map! invalid point is  y: 2.000000 map size "
         "is:  height: 2!"},
    };
    // Taken by value because drawLine writes into the plan it is given, and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        EXPECT_EQ(builder.drawLine(c.plan, c.points, OPEN), -1);
        EXPECT_EQ(rowsOf(c.plan), c.rowsAfter);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(errorShown());
    }
}

TEST_F(MapGenGridTest, RectangleCoversWidthColumnsFromItsCorner) {
    MapPlan plan = planFromRows({"#####", "#####", "#####"});
    EXPECT_EQ(builder.drawRectangle(plan, bv::Box(bv::Vector(3, 1), 2, 2), OPEN), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"#####", "###..", "###.."}));
    EXPECT_FALSE(errorShown());
}

TEST_F(MapGenGridTest, RectangleFailures) {
    struct Case {
        const char* name;
        MapPlan plan;
        bv::Box box;
        std::vector<std::string> rowsAfter;
        std::string message;
    };
    // A short last column makes the rows check fire after earlier columns
    // were written.
    MapPlan ragged = planFromRows({"###", "###", "###"});
    // The outer index is the column, so this cuts column 2 to two tiles and leaves the other two
    // at three.
    ragged[2].pop_back();
    // A box with a bad size, origin or right edge is refused before the first write: columns 3 to
    // 3 + 3 - 1 = 5 don't fit a width of 5. Height is checked while drawing. In the tall case
    // column 1 gets rows 1 and 2 and column 2 gets row 1, then y = 2 meets that column's height of
    // 2.
    const std::vector<Case> cases = {
        {"empty map", {}, bv::Box(bv::Vector(0, 0), 1, 1), {}, "drawSquare: error 0 map empty!"},
        {"width 0",
         planFromRows({"###"}),
         bv::Box(bv::Vector(0, 0), 0, 1),
         {"###"},
         "drawSquare: error 1 invalid square dimensions or coordinates! values are: width:0 "
         "height: "
         "1 x: 0 y: 0!"},
        {"x -1",
         planFromRows({"###"}),
         bv::Box(bv::Vector(-1, 0), 2, 1),
         {"###"},
         "drawSquare: error 1 invalid square dimensions or coordinates! values are: width:2 "
         "height: "
         "1 x: -1 y: 0!"},
        {"one column past the edge",
         planFromRows({"#####"}),
         bv::Box(bv::Vector(3, 0), 3, 1),
         {"#####"},
         "drawSquare: error 2 invalid square size or coordinates! values are: max square x: 5 map "
         "width: 5!"},
        {"too tall",
         ragged,
         bv::Box(bv::Vector(1, 1), 2, 2),
         {"###", "#..", "#."},
         "drawSquare: error 3 invalid square size or coordinates! values are: y:2 map x: 2 map "
         "height at map x: 2!"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        EXPECT_EQ(builder.drawRectangle(c.plan, c.box, OPEN), -1);
        EXPECT_EQ(rowsOf(c.plan), c.rowsAfter);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(errorShown());
    }
}

TEST_F(MapGenGridTest, SquarePlotWritesTwoByTwoOrNothing) {
    MapPlan plan = planFromRows({"###", "###", "###"});
    EXPECT_EQ(builder.squarePlot(plan, bv::Vector(1, 1), OPEN), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"###", "#..", "#.."}));

    struct Case {
        const char* name;
        MapPlan plan;
        bv::Vector corner;
        std::string message;
    };
    // Corner 0 is the point given and corner 1 the one diagonally opposite. In the last column x =
    // 2 fits a width of 3 but x + 1 = 3 does not, which is error 3; the message still prints the
    // given 2.
    const std::vector<Case> cases = {
        {"empty map", {}, bv::Vector(0, 0), "squarePlot: error 0 empty map!"},
        {"x outside", planFromRows({"###", "###"}), bv::Vector(-1, 0),
         "squarePlot: error 1 plot corner 0 x invalid! values: pos x: -1 map x: 3!"},
        {"y outside", planFromRows({"###", "###"}), bv::Vector(0, 2),
         "squarePlot: error 2 corner 0 Y invalid! values: pos y: 2 map Y: 2!"},
        {"last column", planFromRows({"###", "###"}), bv::Vector(2, 0),
         "squarePlot: error 3 corner 1 x invalid! values: pos x: 2 map x: 3!"},
        {"last row", planFromRows({"###", "###"}), bv::Vector(0, 1),
         "squarePlot: error 4 corner 1 Y invalid! values: pos y: 1 map Y: 2!"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        // Unlike drawLine, a refused plot may not leave a partial result, so the whole plan is
        // compared with a copy taken before the call.
        const MapPlan before = c.plan;
        EXPECT_EQ(builder.squarePlot(c.plan, c.corner, OPEN), -1);
        EXPECT_EQ(c.plan, before);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(errorShown());
    }
}

} // namespace
