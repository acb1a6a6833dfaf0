/*
 * Checks how the builder finds open areas in a map plan and joins them: listing tiles, flood
 * filling, grouping tiles into zones, measuring distances, picking the shortest link and opening
 * tiles until one zone is left. Plans are drawn as rows of text but indexed as plan[x][y], so
 * expected tiles read as {x, y}. The tests use the fixture's builder and check results together
 * with the queued messages and the error flag. Since these pile up, clearFailure has to run
 * between two expected failures in one test. Fixed seeds make the random cases repeatable.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Vector.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using namespace mapgentest;
using pellun::mapTileIds::FILLED;
using pellun::mapTileIds::OPEN;
using pellun::mapTileIds::SEED;
using pellun::mapTileIds::TREE;
using MapGenZonesTest = MapGenBuilderTest;

// Sets nothing but the time limit; the other settings keep their defaults. A limit of 0 makes
// joining time out on its first pass.
pellun::MapGenConfig withTimeout(int seconds) {
    pellun::MapGenConfig config;
    config.setTimeoutSeconds(seconds);
    return config;
}

TEST_F(MapGenZonesTest, FindCoordsScansColumnMajor) {
    // Scanning goes down each column before moving to the next: column 0 gives (0, 0) and (0, 1),
    // column 1 only (1, 1), column 2 only (2, 0). Zone order further down relies on this order.
    const MapPlan plan = planFromRows({".#.", "..#"});
    EXPECT_EQ(tilesOf(builder.findCoordsOfValue(plan, OPEN)),
              (Tiles{{0, 0}, {0, 1}, {1, 1}, {2, 0}}));
    EXPECT_EQ(builder.findCoordsOfValueCount(plan, OPEN), 4);
    // No match is a valid answer of 0; the count uses -1 for a failure.
    EXPECT_EQ(builder.findCoordsOfValueCount(plan, SEED), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenZonesTest, FindCoordsFailsOnAnEmptyMapOrColumn) {
    MapPlan ragged = planFromRows({"..", ".."});
    ragged[1].clear();
    // The listing and the counting function queue different texts for the same fault, so each case
    // carries both. They are compared letter by letter, spelling included.
    struct Case {
        const char* name;
        MapPlan plan;
        std::vector<std::string> listMessages;
        std::vector<std::string> countMessages;
    };
    const std::vector<Case> cases = {
        {"no columns",
         {},
         {"findOpenCoords: error 0 map empty!"},
         {"FindOpencoordsCount: error 0 map empty!"}},
        // Matches in column 0 do not save it.
        {"empty column",
         ragged,
         {"FindOpenCoords: error 1 map collumn empty!"},
         {"FindOpenCoordsCount: error 1 map collumn empty! empty y at x: 1!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the messages of the previous case would still be in the list and the
        // comparison would fail.
        clearFailure();
        EXPECT_TRUE(builder.findCoordsOfValue(c.plan, OPEN).empty());
        EXPECT_EQ(messages(), c.listMessages);
        EXPECT_TRUE(errorShown());
        clearFailure();
        EXPECT_EQ(builder.findCoordsOfValueCount(c.plan, OPEN), -1);
        EXPECT_EQ(messages(), c.countMessages);
        EXPECT_TRUE(errorShown());
    }
}

TEST_F(MapGenZonesTest, FloodFillTakesTheFourConnectedRegionBreadthFirst) {
    // From (1, 0) the queue takes (0, 0) and (2, 0), then their lower neighbours. (1, 2) can be
    // reached from (0, 2) and from (2, 2) but is listed once, because tiles are marked when first
    // met. (4, 0) and (4, 1) stay open: (4, 1) touches the region only diagonally, at (3, 2).
    MapPlan plan = planFromRows({"...#.", ".#.#.", "....#"});
    const Tiles filled =
        tilesOf(builder.floodFillReturnCoords(plan, bv::Vector(1, 0), FILLED, OPEN));
    // Neighbours are queued left, right, up, down.
    EXPECT_EQ(filled,
              (Tiles{{1, 0}, {0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}, {1, 2}, {3, 2}}));
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"FFF#.", "F#F#.", "FFFF#"}));

    MapPlan other = planFromRows({"..#", "#.."});
    EXPECT_EQ(builder.floodFill(other, bv::Vector(0, 0), SEED, OPEN), 0);
    EXPECT_EQ(rowsOf(other), (std::vector<std::string>{"@@#", "#@@"}));
    EXPECT_TRUE(messages().empty());
}

// A start tile that does not hold the target value is no error. The result is empty, the plan is
// unchanged and neither a message nor the error flag is set, so an empty list alone does not mean
// failure.
TEST_F(MapGenZonesTest, FloodFillFromANonTargetTileFindsNothingQuietly) {
    MapPlan plan = planFromRows({".#."});
    EXPECT_TRUE(builder.floodFillReturnCoords(plan, bv::Vector(1, 0), FILLED, OPEN).empty());
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{".#."}));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(errorShown());
}

TEST_F(MapGenZonesTest, FloodFillFailures) {
    // An empty plainMessage means that the plain fill is expected to succeed for this case and to
    // return 0.
    struct Case {
        const char* name;
        MapPlan plan;
        bv::Vector start;
        pellun::mapTileIds::mapTileId fill;
        std::string collectingMessage;
        std::string plainMessage;
    };
    const std::vector<Case> cases = {
        {"no columns",
         {},
         bv::Vector(0, 0),
         FILLED,
         "floodfillReturnCoords: error 0 map empty!",
         "floodfill: error 0 map empty!"},
        {"outside", planFromRows({".."}), bv::Vector(2, 0), FILLED,
         "floodfillreturnCoords: error 1 point outside map!",
         "floodfill: error 1 point outside map!"},
        {"fill equals target", planFromRows({".."}), bv::Vector(0, 0), OPEN,
         "floodfillReturnCoords: error 1 fill value is equal to emtpy value! fill and empty value: "
         "1",
         ""},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        // Both fills work in place, so each starts from its own copy of the case's plan. Otherwise
        // the second would see what the first had written.
        MapPlan plan = c.plan;
        EXPECT_TRUE(builder.floodFillReturnCoords(plan, c.start, c.fill, OPEN).empty());
        EXPECT_EQ(messages(), std::vector<std::string>{c.collectingMessage});
        EXPECT_TRUE(errorShown());
        clearFailure();
        plan = c.plan;
        // The plain fill has no equal-values test: its visited marks keep it finite.
        EXPECT_EQ(builder.floodFill(plan, c.start, c.fill, OPEN), c.plainMessage.empty() ? 0 : -1);
        EXPECT_EQ(messages(), c.plainMessage.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.plainMessage});
    }
}

TEST_F(MapGenZonesTest, ZonesComeInOrderOfTheirFirstTileAndLeaveThePlanAlone) {
    // Zones are ordered by the column-major scan, not by rows: (0, 2) comes first although it lies
    // in the bottom row, because its column is scanned first. Within a zone the tiles keep the
    // order of the flood fill.
    const MapPlan plan = planFromRows({"#..#.", "##.#.", ".####"});
    const auto zones = builder.findZones(plan, TREE, OPEN);
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(tilesOf(zones[0]), (Tiles{{0, 2}}));
    EXPECT_EQ(tilesOf(zones[1]), (Tiles{{1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(tilesOf(zones[2]), (Tiles{{4, 0}, {4, 1}}));
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"#..#.", "##.#.", ".####"}));
}

TEST_F(MapGenZonesTest, DiagonalContactDoesNotConnect) {
    // The four corners and the centre touch only at their corners, which gives five zones of one
    // tile each.
    const MapPlan plan = planFromRows({".#.", "#.#", ".#."});
    const auto zones = builder.findZones(plan, TREE, OPEN);
    EXPECT_EQ(zones.size(), 5u);
    for (const auto& zone : zones) {
        EXPECT_EQ(zone.size(), 1u);
    }
    // A plan without open tiles gives an empty list and no message. Joining, in contrast, treats
    // the same situation as an error.
    EXPECT_TRUE(builder.findZones(planFromRows({"###"}), TREE, OPEN).empty());
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenZonesTest, ZoneSearchFailures) {
    EXPECT_TRUE(builder.findZones({}, TREE, OPEN).empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"FindZones: error 0 map empty!"});
    clearFailure();
    MapPlan ragged = planFromRows({"..", ".."});
    // The fault is noticed by the tile listing inside the zone search, so two messages are queued,
    // the inner one first. A caller that reads just the last message misses the actual cause.
    ragged[0].clear();
    EXPECT_TRUE(builder.findZones(ragged, TREE, OPEN).empty());
    EXPECT_EQ(messages(), (std::vector<std::string>{"FindOpenCoords: error 1 map collumn empty!",
                                                    "FindZones: error 1 find open coords error!"}));
}

TEST_F(MapGenZonesTest, LargestZoneIsTheFirstOfTheBiggest) {
    // Only the number of tiles matters here, so the zones are filled with copies of one point.
    auto zoneOf = [](int size) { return std::vector<bv::Vector>(size, bv::Vector(0, 0)); };
    // Sizes 3, 5 and 5 give index 1: a later zone of equal size does not replace the one already
    // found.
    EXPECT_EQ(builder.findLargestZone({zoneOf(3), zoneOf(5), zoneOf(5)}), 1);
    EXPECT_EQ(builder.findLargestZone({}), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"findLargestZone: error 0 empty zones list!"});
    clearFailure();
    // When all zones are empty the answer is -1 and not index 0, so a returned index always points
    // to a zone with tiles.
    EXPECT_EQ(builder.findLargestZone({zoneOf(0), zoneOf(0)}), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"findLargestZone: error 1 all zones empty!"});
}

TEST_F(MapGenZonesTest, DistancesAndClosestPoints) {
    EXPECT_FLOAT_EQ(builder.findDistance(bv::Vector(1, 1), bv::Vector(4, 5)), 5.0f);
    // The distances are taken per axis and without sign: from 4 to 1 is 3, and from 1 to 5 is 4.
    const bv::Vector apart =
        builder.getXYDistanceBetweenTwoPoint(bv::Vector(4, 1), bv::Vector(1, 5));
    EXPECT_FLOAT_EQ(apart.getX(), 3.0f);
    EXPECT_FLOAT_EQ(apart.getY(), 4.0f);

    // (2, 0) and (0, 2) are equally near: the earlier one is kept.
    const std::vector<bv::Vector> zone = {bv::Vector(5, 5), bv::Vector(2, 0), bv::Vector(0, 2)};
    EXPECT_EQ(tileOf(builder.findClosestPointInOtherZone(bv::Vector(0, 0), zone)), (Tile{2, 0}));
    // The fallback (0, 0) is also a valid tile, so just the message tells a failed search from a
    // real result.
    EXPECT_EQ(tileOf(builder.findClosestPointInOtherZone(bv::Vector(0, 0), {})), (Tile{0, 0}));
    EXPECT_EQ(messages(),
              std::vector<std::string>{
                  "find closest point in other zone: error 0 empty other points vector!"});
}

TEST_F(MapGenZonesTest, SmallestConnectionLineTakesTheFirstNearestPair) {
    // The nearest pairs compete across zones: (0, 3)-(3, 3) is 3 apart and (0, 0)-(5, 0) is 5
    // apart, so the winner comes from the second zone, at about 2.24. Stopping at the first zone
    // would return the wrong pair.
    const std::vector<bv::Vector> start = {bv::Vector(0, 0), bv::Vector(0, 3)};
    const pellun::MapBuilder::ZoneList others = {
        {bv::Vector(5, 0), bv::Vector(3, 3)},
        {bv::Vector(2, 1), bv::Vector(2, 2)},
    };
    const pellun::CoordinatePair pair = builder.findSmallestConnectionLine(start, others);
    // (0,0)-(2,1) and (0,3)-(2,2) are both sqrt(5) apart; the first one found wins.
    EXPECT_EQ(tileOf(pair.getPoint0()), (Tile{0, 0}));
    EXPECT_EQ(tileOf(pair.getPoint1()), (Tile{2, 1}));
    EXPECT_TRUE(messages().empty());

    struct Case {
        const char* name;
        std::vector<bv::Vector> start;
        pellun::MapBuilder::ZoneList others;
        std::string message;
    };
    // One empty zone among filled ones is enough to fail the whole search. Whether it is the first
    // or a later one decides which text is queued, and the later one names its index, here 1.
    const std::vector<Case> cases = {
        {"no start", {}, others, "findSmallestConnectionLine: error 0 empty start zone!"},
        {"no others", start, {}, "findSmallestConnectionLine: error 1 empty other zones vector!"},
        {"first other empty",
         start,
         {{}, others[0]},
         "findSmallestConnectionLine: error 2 empty other zone vector 0!"},
        {"later other empty",
         start,
         {others[0], {}},
         "findSmallestConnectionLine: error 2 empty other zone! other zones index: 1!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        const pellun::CoordinatePair failed = builder.findSmallestConnectionLine(c.start, c.others);
        // A failed search returns a pair with both points at (0, 0), which looks like a link of
        // length 0. Callers have to check for the error before using it.
        EXPECT_EQ(tileOf(failed.getPoint0()), (Tile{0, 0}));
        EXPECT_EQ(tileOf(failed.getPoint1()), (Tile{0, 0}));
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(errorShown());
    }
}

// The pair a walk over every start point and, for each, every other point
// keeps when only a strictly shorter distance replaces the best.
std::pair<bv::Vector, bv::Vector> pairOfFullWalk(const std::vector<bv::Vector>& start,
                                                 const pellun::MapBuilder::ZoneList& others) {
    // The walk starts from the first pair, so there must be at least one start point and one point
    // in the first zone, and that pair must be finite. If its distance were not a number, no
    // comparison could ever replace it.
    std::pair<bv::Vector, bv::Vector> best(start[0], others[0][0]);
    // The builder's own distance function is used so that both sides round alike. A different
    // formula could order nearly equal distances differently and choose another pair.
    float bestDistance = pellun::MapBuilder::straightDistance(
        start[0].getX(), start[0].getY(), others[0][0].getX(), others[0][0].getY());
    for (const bv::Vector& from : start) {
        for (const auto& zone : others) {
            for (const bv::Vector& to : zone) {
                const float distance = pellun::MapBuilder::straightDistance(
                    from.getX(), from.getY(), to.getX(), to.getY());
                // The strict comparison settles ties in favour of the earlier pair. It also keeps
                // out points that are not finite: a comparison with NaN is false, and infinity is
                // never below a finite distance.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = {from, to};
                }
            }
        }
    }
    return best;
}

TEST_F(MapGenZonesTest, SmallestConnectionLineMatchesAWalkOverEveryPair) {
    // Small boxes of whole numbers give many equal distances; thin, far-off,
    // fractional and huge coordinates test the search's bounds; points that
    // are not finite must never win.
    struct Shape {
        const char* name;
        float width;
        float height;
        bool whole;
    };
    const std::vector<Shape> shapes = {
        {"small box", 6, 5, true},       {"plan", 60, 30, true},     {"one row", 200, 0, true},
        {"one column", 0, 150, true},    {"fractions", 9, 7, false}, {"thin", 500, 3, true},
        {"huge", 3.0e9f, 2.0e9f, false}, {"one spot", 0, 0, true},
    };
    // One engine runs through all shapes and rounds. Adding, removing or reordering a shape
    // therefore changes the points that later shapes get.
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // For whole shapes the draw is rounded down, so an extent of 6 gives 0 to 5 and many ties.
        // An extent of 0 always gives 0, which puts all points on one line or one spot. The shift
        // is added last.
        auto coordinate = [&](float extent, float shift) {
            std::uniform_real_distribution<float> draw(0.0f, extent);
            const float value = draw(random);
            return (shape.whole ? std::floor(value) : value) + shift;
        };
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(round);
            // Start points now and then lie far outside the other zones' box.
            const float shift = round % 4 == 3 ? -2.0f * shape.width - 50.0f : 0.0f;
            std::vector<bv::Vector> start;
            // The 1 added to each random count keeps the start list, the zone list and each zone
            // from being empty, which the search would report as an error.
            const int startCount = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < startCount; ++i) {
                start.emplace_back(coordinate(shape.width, shift), coordinate(shape.height, 0));
            }
            pellun::MapBuilder::ZoneList others(1 + random() % 4);
            for (auto& zone : others) {
                const int count = 1 + static_cast<int>(random() % 30);
                for (int k = 0; k < count; ++k) {
                    zone.emplace_back(coordinate(shape.width, 0), coordinate(shape.height, 0));
                }
            }
            // This happens in rounds 5, 15, 25 and so on. The odd points are added at the end of
            // their lists, so the first pair, from which the full walk starts, stays finite.
            if (round % 10 == 5) {
                const float inf = std::numeric_limits<float>::infinity();
                others.back().emplace_back(std::nanf(""), 1.0f);
                others.back().emplace_back(inf, -inf);
                start.emplace_back(-inf, 2.0f);
            }
            const auto expected = pairOfFullWalk(start, others);
            const pellun::CoordinatePair found = builder.findSmallestConnectionLine(start, others);
            // The coordinates are compared exactly and not within a tolerance: the search must
            // choose the very same pair, ties included, and return its coordinates unrounded.
            EXPECT_EQ(found.getPoint0().getX(), expected.first.getX());
            EXPECT_EQ(found.getPoint0().getY(), expected.first.getY());
            EXPECT_EQ(found.getPoint1().getX(), expected.second.getX());
            EXPECT_EQ(found.getPoint1().getY(), expected.second.getY());
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenZonesTest, JoiningTwoTilesOpensTheTileBetweenWhateverTheDraws) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        builder.seedGenerationEngine(seed);
        // The plan is drawn anew for each seed because joining changes it in place. Its two open
        // tiles are (0, 0) and (2, 0), with just (1, 0) between them.
        MapPlan plan = planFromRows({".#.", "###", "###"});
        EXPECT_EQ(builder.eliminateDisperateZones(plan, TREE, OPEN, withTimeout(5)), 0);
        // A line, a right-angle line or a box of width 2 at (0, 0): all open
        // just the middle of the top row.
        EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"...", "###", "###"}));
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenZonesTest, JoiningOneZoneChangesNothingAndDrawsNothing) {
    MapPlan plan = planFromRows({"..#", "#.."});
    builder.seedGenerationEngine(11);
    EXPECT_EQ(builder.eliminateDisperateZones(plan, TREE, OPEN, withTimeout(5)), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"..#", "#.."}));
    // A second builder with the same seed that joined nothing serves as the yardstick. If joining
    // had used up even one draw, the two would be at different places in the sequence and the next
    // numbers would almost surely differ.
    pellun::MapBuilder reference;
    reference.seedGenerationEngine(11);
    EXPECT_EQ(builder.getRandom(0, 1 << 30), reference.getRandom(0, 1 << 30));
}

TEST_F(MapGenZonesTest, JoiningFailures) {
    MapPlan solid = planFromRows({"###"});
    // The zone search itself stays quiet about a plan without open tiles, so this single message
    // comes from the joining step.
    EXPECT_EQ(builder.eliminateDisperateZones(solid, TREE, OPEN, withTimeout(5)), -1);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"eliminateDisperateZones: error 5 no open zones found!"});
    clearFailure();

    MapPlan none;
    EXPECT_EQ(builder.eliminateDisperateZones(none, TREE, OPEN, withTimeout(5)), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"eliminateDisperateZones: error 0 empty map!"});
    clearFailure();

    // A limit of 0 is already used up when the first pass starts.
    MapPlan apart = planFromRows({".#."});
    // The time check comes before any tile is opened, so the plan is still intact after the
    // timeout, as the last check shows.
    EXPECT_EQ(builder.eliminateDisperateZones(apart, TREE, OPEN, withTimeout(0)), -1);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"eliminateDisperateZones: error 3 process timeout!"});
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rowsOf(apart), (std::vector<std::string>{".#."}));
}

TEST_F(MapGenZonesTest, StopRequestEndsJoiningWithoutAMessage) {
    MapPlan apart = planFromRows({".#."});
    // The request is made before joining starts and must still be seen. The return value is -1, as
    // for a failure, and the error flag is set too; only the empty message list sets a stop apart
    // from a real error.
    builder.requestStop();
    EXPECT_EQ(builder.eliminateDisperateZones(apart, TREE, OPEN, withTimeout(5)), -1);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(errorShown());
}

// Random scatterings of open tiles: joining leaves exactly one zone and only
// ever opens tiles.
TEST_F(MapGenZonesTest, JoiningRandomPlansLeavesOneZoneAndClosesNothing) {
    // Two engines are at work: this one scatters the tiles, while the builder's own, seeded with
    // round + 1, makes the draws for joining. A failing round can be repeated from its number only
    // if the earlier rounds have scattered their tiles first.
    std::mt19937 scatter(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        MapPlan plan = builder.createStartingMap(17, 9, TREE);
        // Of the 17 * 9 = 153 tiles about 46 become open, thin enough to leave many separate zones
        // to join.
        std::bernoulli_distribution openTile(0.3);
        for (auto& column : plan) {
            for (auto& tile : column) {
                tile = openTile(scatter) ? OPEN : TREE;
            }
        }
        // Joining fails on a plan without open tiles, so such a round is skipped.
        if (countOf(plan, OPEN) == 0) {
            continue;
        }
        // The open tiles are noted before the call because joining overwrites the plan; afterwards
        // each of them must still be open.
        const Tiles openBefore = tilesWith(plan, OPEN);
        builder.seedGenerationEngine(static_cast<std::uint32_t>(round + 1));
        // An ASSERT ends the test here, since the zone count of a plan that was not fully joined
        // would say nothing.
        ASSERT_EQ(builder.eliminateDisperateZones(plan, TREE, OPEN, withTimeout(5)), 0);
        EXPECT_EQ(builder.findZones(plan, TREE, OPEN).size(), 1u);
        for (const Tile& tile : openBefore) {
            EXPECT_EQ(plan[tile.first][tile.second], OPEN);
        }
    }
    EXPECT_TRUE(messages().empty());
}

} // namespace
