/*
 * Checks the steps that depend on chance: picking and shuffling tiles, searching for pairs at a
 * distance, opening more ground, and placing trees, seeds, exit and owl. The steps share the
 * builder's one engine, so tests seed it to repeat a result, and compare its next draw with that
 * of an unused builder to show that nothing was drawn. Where the outcome may vary, a loop over
 * seeds asserts what must hold each time. When a helper fails, its message comes before that of
 * the step that called it.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Vector.h"
#include "mapgen/MapBuilder.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using namespace mapgentest;
using pellun::mapTileIds::EXIT;
using pellun::mapTileIds::OPEN;
using pellun::mapTileIds::OWL;
using pellun::mapTileIds::SEED;
using pellun::mapTileIds::TREE;
using MapGenPlacementTest = MapGenBuilderTest;

// The next draw of a builder seeded like `seed` that has drawn nothing yet:
// comparing it with the builder's next draw shows whether anything was drawn.
int firstDrawOf(std::uint32_t seed) {
    pellun::MapBuilder fresh;
    fresh.seedGenerationEngine(seed);
    // Callers must ask for the same range, 0 to 2^30, because the number made from the engine's
    // output depends on the range. One this wide makes an accidental match very unlikely.
    return fresh.getRandom(0, 1 << 30);
}

TEST_F(MapGenPlacementTest, RandomListIsAShuffleOfTheMatchingTiles) {
    const MapPlan plan = planFromRows({"..#..", "#...#", "..#.."});
    Tiles expected = tilesOf(builder.findCoordsOfValue(plan, OPEN));
    builder.seedGenerationEngine(5);
    Tiles shuffled = tilesOf(builder.getRandomCoordListOfValue(plan, OPEN));
    // The first shuffle has moved the engine on, so it must be seeded again before the repeat.
    builder.seedGenerationEngine(5);
    EXPECT_EQ(tilesOf(builder.getRandomCoordListOfValue(plan, OPEN)), shuffled);
    // Seed 5 must really change the order of the 11 open tiles; sorting both lists then shows that
    // none was lost or doubled.
    EXPECT_NE(shuffled, expected);
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shuffled, expected);
}

// A seed must give the same order wherever the engine and the closed-range
// distribution agree, so the shuffle is one 64-bit draw per position rather
// than whatever the library's shuffle happens to do.
TEST_F(MapGenPlacementTest, ShuffleDrawsOneIndexPerPositionFromTheRest) {
    const MapPlan plan = planFromRows({"......", "......"});
    Tiles expected = tilesOf(builder.findCoordsOfValue(plan, OPEN));
    std::mt19937 engine(2024);
    // Position i swaps with a place between itself and the end. For 12 tiles the first offset is
    // drawn from 0 to 11 and the eleventh from 0 to 1; the last place has nothing left to choose,
    // which makes 11 draws.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        // The integer type is part of the expectation: a distribution over another type may use up
        // the engine differently and give another order for the same seed.
        std::uniform_int_distribution<long long> pick(
            0, static_cast<long long>(expected.size() - 1 - i));
        const long long j = pick(engine);
        if (j != 0) {
            std::swap(expected[i], expected[i + static_cast<std::size_t>(j)]);
        }
    }
    builder.seedGenerationEngine(2024);
    EXPECT_EQ(tilesOf(builder.getRandomCoordListOfValue(plan, OPEN)), expected);
}

TEST_F(MapGenPlacementTest, OneMatchingTileComesBackWithoutADraw) {
    const MapPlan plan = planFromRows({"#.#"});
    builder.seedGenerationEngine(9);
    EXPECT_EQ(tilesOf(builder.getRandomCoordListOfValue(plan, OPEN)), (Tiles{{1, 0}}));
    // Checked before the single pick below, which is free to draw. Had the list call touched the
    // engine, this number would no longer be a fresh builder's first one.
    EXPECT_EQ(builder.getRandom(0, 1 << 30), firstDrawOf(9));
    EXPECT_EQ(tileOf(builder.getRandomCoordOfValue(plan, OPEN)), (Tile{1, 0}));
}

TEST_F(MapGenPlacementTest, RandomPicksFailWithoutMatchingTiles) {
    const MapPlan plan = planFromRows({"###"});
    EXPECT_TRUE(builder.getRandomCoordListOfValue(plan, OPEN).empty());
    EXPECT_EQ(messages(),
              std::vector<std::string>{"generateRandomOpenCoordList: error 2 no open space!"});
    EXPECT_TRUE(errorShown());
    clearFailure();
    // A single pick has no empty result to return. It gives (0, 0), which is a tree here, so a
    // caller has to go by the error and not by the tile.
    EXPECT_EQ(tileOf(builder.getRandomCoordOfValue(plan, OPEN)), (Tile{0, 0}));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"generateRandomOpenCoord: error 2 no open space!"});
    clearFailure();
    EXPECT_TRUE(builder.getRandomCoordListOfValue({}, OPEN).empty());
    EXPECT_EQ(messages(),
              std::vector<std::string>{"generateRandomOpenCoordList: error 0 empty map!"});
}

TEST_F(MapGenPlacementTest, RandomCoordPicksEveryMatchingTileSometimes) {
    const MapPlan plan = planFromRows({".#.", "#.#"});
    std::set<Tile> seen;
    // With 3 tiles and even picks, the chance that 200 draws leave one out is about 3 x (2/3)^200,
    // so bad luck can practically be ruled out.
    for (int i = 0; i < 200; ++i) {
        seen.insert(tileOf(builder.getRandomCoordOfValue(plan, OPEN)));
    }
    EXPECT_EQ(seen, (std::set<Tile>{{0, 0}, {2, 0}, {1, 1}}));
}

TEST_F(MapGenPlacementTest, NeededOpenSpaceIsOnePerSeedPlusExitAndOwl) {
    EXPECT_EQ(builder.calculateNeededOpenSpaces(15), 17);
    EXPECT_EQ(builder.calculateNeededOpenSpaces(1), 3);
}

TEST_F(MapGenPlacementTest, DistanceSearchesFindAPairAtTheWantedDistance) {
    // Distance 5, counted as columns plus rows, needs both open rows, as from (0, 0) to (3, 2),
    // since one row offers at most 4. Tiles of the middle column have no partner at 5, their
    // farthest being 2 + 2 = 4 away, so a search that starts there must go on to another tile.
    const MapPlan plan = planFromRows({".....", "#####", "....."});
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        builder.seedGenerationEngine(seed);
        const pellun::CoordinatePair angle = builder.findAngleLineClosestToDistance(plan, 5, OPEN);
        const Tile a0 = tileOf(angle.getPoint0());
        const Tile a1 = tileOf(angle.getPoint1());
        EXPECT_EQ(std::abs(a0.first - a1.first) + std::abs(a0.second - a1.second), 5);
        const pellun::CoordinatePair diag = builder.findDiagLineClosestToDistance(plan, 2, OPEN);
        // The second search measures in a straight line, so 2 fits two columns along a row or the
        // two rows across the wall. The trees between do not count.
        const float straight = builder.findDistance(diag.getPoint0(), diag.getPoint1());
        EXPECT_FLOAT_EQ(straight, 2.0f);
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenPlacementTest, DistanceSearchFailures) {
    struct Case {
        const char* name;
        MapPlan plan;
        int distance;
        std::vector<std::string> angleMessages;
        std::vector<std::string> diagMessages;
    };
    // With one open tile the list is found but holds no pair, so the search alone reports. With
    // none the list call fails first, and its message stands in front of the search's own.
    const std::vector<Case> cases = {
        {"no columns",
         {},
         3,
         {"findAngleLineClosestToDistance: error 0 empty map!"},
         {"findDiagLineClosestToDistance: error 0 empty map!"}},
        {"distance 0",
         planFromRows({"..."}),
         0,
         {"findAngleLineClosestToDistance: error 1 invalid distance of: 0!"},
         {"findDiagLineClosestToDistance: error 1 invalid distance of: 0!"}},
        {"one open tile",
         planFromRows({".##"}),
         2,
         {"findAngleLineClosestToDistance: error 4 too few avalable points! avalable points: 1!"},
         {"findDiagLineClosestToDistance: error 4 too few avalable points! avalable points: 1!"}},
        {"no open tile",
         planFromRows({"###"}),
         2,
         {"generateRandomOpenCoordList: error 2 no open space!",
          "findAngleLineClosestToDistance: error 2 avalable point retreival failed!"},
         {"generateRandomOpenCoordList: error 2 no open space!",
          "findDiagLineClosestToDistance: error 2 avalable point retreival failed!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearFailure();
        builder.findAngleLineClosestToDistance(c.plan, c.distance, OPEN);
        EXPECT_EQ(messages(), c.angleMessages);
        EXPECT_TRUE(errorShown());
        clearFailure();
        builder.findDiagLineClosestToDistance(c.plan, c.distance, OPEN);
        EXPECT_EQ(messages(), c.diagMessages);
        EXPECT_TRUE(errorShown());
    }
}

TEST_F(MapGenPlacementTest, EnsureSpaceWithEnoughOpenGroundDoesNothing) {
    MapPlan plan = planFromRows({"....#", "#####"});
    builder.seedGenerationEngine(3);
    // 4 tiles are open and 4 are needed, so equality is enough. Leaving the engine untouched
    // matters as well, since an extra draw would change later picks for the same seed.
    EXPECT_EQ(builder.ensureSpace(plan, OPEN, TREE, 4), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"....#", "#####"}));
    EXPECT_EQ(builder.getRandom(0, 1 << 30), firstDrawOf(3));
}

TEST_F(MapGenPlacementTest, EnsureSpaceRefusesTwoOrFewerNeeded) {
    MapPlan plan = planFromRows({"....#"});
    EXPECT_EQ(builder.ensureSpace(plan, OPEN, TREE, 2), -1);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"ensureSpace: error 2 invalid meeded open of: 2!"});
    EXPECT_TRUE(errorShown());
    clearFailure();
    // 4 tiles are open, so reaching 10 takes 6 more, but the plan has just 1 tree to give.
    EXPECT_EQ(builder.ensureSpace(plan, OPEN, TREE, 10), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "ensureSpace: error 5 too small closed spaces list! size: 1 needed "
                              "open: 6!"});
}

// However the repair modes are drawn, a run that succeeds leaves at least
// the needed open tiles.
TEST_F(MapGenPlacementTest, EnsureSpaceOpensUntilEnoughIsOpen) {
    int repaired = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        clearFailure();
        MapPlan plan = builder.createStartingMap(12, 8, TREE);
        // Two open tiles, because some repair modes need a pair to start from. They differ in both
        // column and row, so a clearing between these two has a width and a height.
        plan[3][3] = OPEN;
        plan[8][5] = OPEN;
        builder.seedGenerationEngine(seed);
        if (builder.ensureSpace(plan, OPEN, TREE, 20) == 0) {
            ++repaired;
            // A minimum and not an exact count: one repair can open several tiles at once and go
            // past the mark.
            EXPECT_GE(countOf(plan, OPEN), 20);
            EXPECT_TRUE(messages().empty());
        } else {
            // The only way to fail here is a clearing between two tiles of
            // one row or column (a box with no height or width).
            const auto queued = messages();
            ASSERT_GE(queued.size(), 2u);
            EXPECT_EQ(queued.back(), "ensureSpace: error 11 draw failed!");
        }
    }
    EXPECT_GT(repaired, 30);
}

// With every open tile in one row, a clearing has no height: whenever the
// first repair draws that mode, the run fails with error 11.
TEST_F(MapGenPlacementTest, ClearingBetweenTilesOfOneRowFails) {
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        clearFailure();
        // 4 tiles of the middle row are open and 12 are needed, so at least one repair must run.
        MapPlan plan = planFromRows({"########", "#..##..#", "########"});
        builder.seedGenerationEngine(seed);
        if (builder.ensureSpace(plan, OPEN, TREE, 12) != 0) {
            ++failures;
            const auto queued = messages();
            ASSERT_EQ(queued.size(), 2u);
            EXPECT_EQ(queued[0].rfind("drawSquare: error 1 invalid square dimensions or "
                                      "coordinates! values are: width:",
                                      0),
                      0u);
            // No height while all open ground is one row; a later pass may
            // also pick two tiles of one column.
            EXPECT_TRUE(queued[0].find(" height: 0 ") != std::string::npos ||
                        queued[0].find("width:0 ") != std::string::npos)
                << queued[0];
            EXPECT_EQ(queued[1], "ensureSpace: error 11 draw failed!");
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(MapGenPlacementTest, SprinklingFillsExactlyCountOpenTiles) {
    // 10 tiles start open: 3 trees leave 7, and 4 seeds leave 3. Each item takes a tile of its
    // own, so no two may land on the same one.
    MapPlan plan = planFromRows({"......", "..##.."});
    EXPECT_EQ(builder.sprinkleTrees(plan, 3, OPEN, TREE), 0);
    EXPECT_EQ(countOf(plan, OPEN), 7);
    EXPECT_EQ(builder.sprinkleSeeds(plan, 4, OPEN, SEED), 0);
    EXPECT_EQ(countOf(plan, SEED), 4);
    EXPECT_EQ(countOf(plan, OPEN), 3);
    const MapPlan before = plan;
    // A count of 0 or below is a success that changes nothing, not an error.
    EXPECT_EQ(builder.sprinkleTrees(plan, 0, OPEN, TREE), 0);
    EXPECT_EQ(builder.sprinkleTrees(plan, -2, OPEN, TREE), 0);
    EXPECT_EQ(plan, before);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MapGenPlacementTest, SprinklingMoreThanTheOpenGroundFailsAndPlacesNothing) {
    MapPlan plan = planFromRows({"..#"});
    // The count is held against the open ground before the first tree is placed, so both open
    // tiles survive a request for 3.
    EXPECT_EQ(builder.sprinkleTrees(plan, 3, OPEN, TREE), -1);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"..#"}));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "sprinkleTrees: error 2 too little open space for specified trees! "
                              "values: open space: 2 trees: 3!"});
    EXPECT_TRUE(errorShown());
    clearFailure();
    EXPECT_EQ(builder.sprinkleSeeds(plan, 5, OPEN, SEED), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "sprinkleSeeds: error 2 too little open space for specified seeds! "
                              "values: open space: 2 seeds: 5!"});
    clearFailure();
    // Asking for seed tiles as the ground, of which the plan has none, makes the list call fail
    // inside the step, hence two messages.
    EXPECT_EQ(builder.sprinkleSeeds(plan, 1, SEED, SEED), -1);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "generateRandomOpenCoordList: error 2 no open space!",
                              "sprinkleSeeds: error 1 random open coord list genration failed!"}));
    clearFailure();
    MapPlan none;
    EXPECT_EQ(builder.sprinkleSeeds(none, 1, OPEN, SEED), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"sprinkeSeeds: error 0 empty map!"});
}

// A corridor with a dead-end branch: the exit may only go where taking the
// tile away keeps every other walkable tile reachable.
TEST_F(MapGenPlacementTest, ExitNeverCutsOffADeadEndBranch) {
    const std::vector<std::string> rows = {"..@..", "##.##", "##.##", "#@.##"};
    // Of the 7 open tiles, (1, 0) and (3, 0) each guard an end of the top row, and (2, 1), (2, 2)
    // and (2, 3) lead to the seed at (1, 3). Only (0, 0) and (4, 0) have nothing behind them.
    const std::set<Tile> allowed = {{0, 0}, {4, 0}};
    std::set<Tile> used;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        MapPlan plan = planFromRows(rows);
        builder.seedGenerationEngine(seed);
        ASSERT_EQ(builder.placeExit(plan, OPEN, EXIT), 0);
        const Tiles exits = tilesWith(plan, EXIT);
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(allowed.count(exits[0]), 1u);
        used.insert(exits[0]);
    }
    // Only the two open ends qualify; the tile beside the seed at the branch's
    // end would cut the seed off.
    EXPECT_EQ(used, allowed);
}

TEST_F(MapGenPlacementTest, ExitBetweenTwoSeedsWouldCutAndFails) {
    MapPlan plan = planFromRows({"@.@"});
    // The one open tile joins the two seeds. The step must refuse it and leave the plan as it was,
    // so the caller gets -1 rather than an exit that parts the map.
    EXPECT_EQ(builder.placeExit(plan, OPEN, EXIT), -1);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"@.@"}));
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "placeExit: error 4 every open tile would cut part of the map off!"});
    EXPECT_TRUE(errorShown());
}

TEST_F(MapGenPlacementTest, ExitOnTheOnlyWalkableTileIsFine) {
    MapPlan plan = planFromRows({"#.#"});
    // Once the tile is taken no walkable tile remains that could be cut off, so an empty remainder
    // has to count as connected.
    EXPECT_EQ(builder.placeExit(plan, OPEN, EXIT), 0);
    EXPECT_EQ(rowsOf(plan), (std::vector<std::string>{"#E#"}));
}

TEST_F(MapGenPlacementTest, TwoByTwoBlockHoldsSeedExitAndOwl) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        // Whichever tile of a 2 x 2 block is taken, the other three still hang together, so the
        // exit finds a place with each seed. It uses one of the 3 open tiles, the owl another, and
        // 1 remains.
        MapPlan plan = planFromRows({"#@.#", "#..#"});
        builder.seedGenerationEngine(seed);
        ASSERT_EQ(builder.placeExit(plan, OPEN, EXIT), 0);
        ASSERT_EQ(builder.placeOwl(plan, OPEN, OWL), 0);
        EXPECT_EQ(countOf(plan, SEED), 1);
        EXPECT_EQ(countOf(plan, EXIT), 1);
        EXPECT_EQ(countOf(plan, OWL), 1);
        EXPECT_EQ(countOf(plan, OPEN), 1);
        EXPECT_EQ(plan[1][0], SEED);
    }
}

TEST_F(MapGenPlacementTest, OwlNeedsAnOpenTile) {
    MapPlan plan = planFromRows({"#@#"});
    EXPECT_EQ(builder.placeOwl(plan, OPEN, OWL), -1);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"generateRandomOpenCoord: error 2 no open space!",
                                        "placeOwl: error 1 open coord generation failed!"}));
    clearFailure();
    MapPlan none;
    // Both calls follow a single clear, so their messages add up in the order of the calls.
    EXPECT_EQ(builder.placeExit(none, OPEN, EXIT), -1);
    EXPECT_EQ(builder.placeOwl(none, OPEN, OWL), -1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"placeExit: error 0 empty map!",
                                                    "placeOwl: error 0 empty map!"}));
}

// The time limit belongs to an attempt: once it has ended, searches made on
// the same builder run to their end however long ago it started.
TEST_F(MapGenPlacementTest, AFinishedAttemptsTimeLimitDoesNotReachLaterSearches) {
    pellun::MapGenConfig config = gameConfigWithSeed(8);
    // The limit is 1 second and the pause below 1.1 seconds, so a limit still counted from the
    // start of the attempt would have run out before the searches begin.
    config.setTimeoutSeconds(1);
    ASSERT_EQ(builder.prepareGeneration(config), 0);
    builder.generateMap();
    ASSERT_EQ(builder.getCurrentMode(), pellun::GenerationStages::WAITING_FOR_THREAD_EXIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    clearFailure();

    MapPlan row = planFromRows({"........"});
    EXPECT_EQ(builder.placeExit(row, OPEN, EXIT), 0);
    // No tile is open here, so the repair has to start from trees alone and still reach the 3
    // needed.
    MapPlan walled = planFromRows({"#####", "#####", "#####", "#####"});
    EXPECT_EQ(builder.ensureSpace(walled, OPEN, TREE, 3), 0);
    const MapPlan open = planFromRows({"....", "....", "...."});
    // The pairs found are of no interest; a search cut short by the old limit would show in the
    // two checks at the end.
    builder.findAngleLineClosestToDistance(open, 2, OPEN);
    builder.findDiagLineClosestToDistance(open, 2, OPEN);
    builder.findSmallestConnectionLine({bv::Vector(0, 0)}, {{bv::Vector(3, 0)}});
    EXPECT_FALSE(errorShown());
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

} // namespace
