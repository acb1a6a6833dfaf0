/*
 * Runs complete generation attempts and checks what comes out of them. Most tests go through
 * generate, which prepares a fresh builder, runs the attempt on the calling thread and gathers
 * plan, messages and seed into an Outcome; expectPlayable then judges a plan that succeeded.
 * Settings come either from smallConfig, whose tile counts can be worked out by hand, or from
 * gameConfigWithSeed. The tests of stopping, timing and logging hold the builder themselves,
 * because they look at its state after the run.
 */
#include <cstdint>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LogManager.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using namespace mapgentest;
using pellun::MapGenConfig;
using pellun::mapTileIds::EXIT;
using pellun::mapTileIds::OPEN;
using pellun::mapTileIds::OWL;
using pellun::mapTileIds::SEED;
using pellun::mapTileIds::TREE;
using namespace pellun::GenerationStages;

struct Outcome {
    bool succeeded;
    MapPlan plan;
    std::vector<std::string> messages;
    int seedUsed;
};

Outcome generate(const MapGenConfig& config) {
    pellun::MapBuilder builder;
    builder.prepareGeneration(config);
    builder.generateMap();
    EXPECT_TRUE(builder.getBaseFunctionExit());
    // The builder ends with this call, so the results are held by value. The seed is read from the
    // builder's configuration and not the caller's, because a configured 0 is replaced by the seed
    // really used.
    return {builder.getCurrentMode() == WAITING_FOR_THREAD_EXIT, builder.getMapPlan(),
            builder.getDebugObject()->getErrorMessages(), builder.getConfig().getRandomSeed()};
}

// What every finished plan promises: the size asked for, only the five ids,
// one exit, one owl, the seed count in range, and every seed and the exit
// reachable from the owl's start.
void expectPlayable(const MapPlan& plan, const MapGenConfig& config) {
    // An ASSERT here leaves only this helper, not the test that called it, so a loop that must
    // stop on a broken plan has to ask HasFatalFailure itself.
    ASSERT_EQ(static_cast<int>(plan.size()), config.getMapWidth());
    for (const auto& column : plan) {
        ASSERT_EQ(static_cast<int>(column.size()), config.getMapHeight());
        for (auto id : column) {
            ASSERT_GE(static_cast<int>(id), 1);
            ASSERT_LE(static_cast<int>(id), 5);
        }
    }
    const int seeds = countOf(plan, SEED);
    EXPECT_GE(seeds, config.getMinSeeds());
    EXPECT_LE(seeds, config.getMaxSeeds());
    ASSERT_EQ(countOf(plan, EXIT), 1);
    ASSERT_EQ(countOf(plan, OWL), 1);
    // Taking element 0, here and for the exit below, relies on the two counts of exactly 1
    // asserted just before.
    const std::set<Tile> reached = reachableFrom(plan, tilesWith(plan, OWL)[0]);
    for (const Tile& seed : tilesWith(plan, SEED)) {
        EXPECT_EQ(reached.count(seed), 1u) << "seed at " << seed.first << "," << seed.second;
    }
    EXPECT_EQ(reached.count(tilesWith(plan, EXIT)[0]), 1u) << "exit cut off";
}

// 6 x 4, nothing carved unless a case asks for it, one seed, no extra trees.
MapGenConfig smallConfig(int seed) {
    MapGenConfig config;
    config.setMapWidth(6);
    config.setMapHeight(4);
    config.setMapBorderThickness(1);
    config.setTimeoutSeconds(5);
    config.setRandomSeed(seed);
    // Equal lower and upper limits leave no size to chance: a structure that a case switches on is
    // one tile wide and high unless the case sets another size.
    config.setMinRightAngleLineWidth(1);
    config.setMaxRightAngleLineWidth(1);
    config.setMinRightAngleLineHeight(1);
    config.setMaxRightAngleLineHeight(1);
    config.setMinDiagLineWidth(1);
    config.setMaxDiagLineWidth(1);
    config.setMinDiagLineHeight(1);
    config.setMaxDiagLineHeight(1);
    config.setMinRoomWidth(1);
    config.setMaxRoomWidth(1);
    config.setMinRoomHeight(1);
    config.setMaxRoomHeight(1);
    config.setMinSeeds(1);
    config.setMaxSeeds(1);
    return config;
}

TEST(MapGenPipeline, OneSmallRoomHoldsSeedExitAndOwl) {
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        MapGenConfig config = smallConfig(seed);
        config.setMinRooms(1);
        config.setMaxRooms(1);
        config.setMinRoomWidth(2);
        config.setMaxRoomWidth(2);
        config.setMinRoomHeight(2);
        config.setMaxRoomHeight(2);
        const Outcome outcome = generate(config);
        ASSERT_TRUE(outcome.succeeded);
        EXPECT_TRUE(outcome.messages.empty());
        expectPlayable(outcome.plan, config);
        // The 2 x 2 room opens 4 of the 24 tiles, one more than the seed, the exit and the owl
        // need. Those three leave 1 open tile, and the other 20 stay trees.
        EXPECT_EQ(countOf(outcome.plan, OPEN), 1);
        EXPECT_EQ(countOf(outcome.plan, TREE), 20);
    }
}

TEST(MapGenPipeline, AFixedSeedGivesTheSamePlanEveryTime) {
    const Outcome first = generate(gameConfigWithSeed(4242));
    const Outcome second = generate(gameConfigWithSeed(4242));
    ASSERT_TRUE(first.succeeded);
    EXPECT_EQ(first.plan, second.plan);
    EXPECT_EQ(second.seedUsed, 4242);
    // Backs up the comparison above, which a generator that ignored its seed would pass too.
    EXPECT_NE(generate(gameConfigWithSeed(4243)).plan, first.plan);

    // Parameters nothing reads change nothing.
    MapGenConfig demo = gameConfigWithSeed(4242);
    demo.setGenDemoMode(true);
    demo.setGenDemoModeLogFileName("elsewhere.txt");
    EXPECT_EQ(generate(demo).plan, first.plan);
}

TEST(MapGenPipeline, SeedZeroRecordsTheClockSeedItUsed) {
    const Outcome drawn = generate(gameConfigWithSeed(0));
    ASSERT_NE(drawn.seedUsed, 0);
    // Feeding the recorded seed back must replay the attempt. Success is not asserted, since a
    // clock seed may also lead to a failed attempt; its messages must then match as well.
    const Outcome again = generate(gameConfigWithSeed(drawn.seedUsed));
    EXPECT_EQ(again.plan, drawn.plan);
    EXPECT_EQ(again.messages, drawn.messages);
}

TEST(MapGenPipeline, EqualSeedLimitsGiveExactlyThatManySeeds) {
    MapGenConfig config = gameConfigWithSeed(77);
    config.setMinSeeds(22);
    config.setMaxSeeds(22);
    const Outcome outcome = generate(config);
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(countOf(outcome.plan, SEED), 22);
}

// Without the tree step the later numbers start one lower: a one-tile room
// leaves open ground short, and every repair mode but the direct ones needs
// two open tiles to start from, so some seeds fail the repair.
TEST(MapGenPipeline, FailuresReadFromDetailToSummaryAndShiftWithoutTrees) {
    int failures = 0;
    for (int seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        MapGenConfig config = smallConfig(seed);
        config.setMinRooms(1);
        config.setMaxRooms(1);
        const Outcome outcome = generate(config);
        // Either result is legitimate for a single seed. One open tile is 2 short of the 3 needed,
        // and the repair mode drawn decides whether the work can start from one tile.
        if (outcome.succeeded) {
            expectPlayable(outcome.plan, config);
            continue;
        }
        ++failures;
        // Messages are queued from the innermost call outwards: the distance search that found 1
        // tile, the space repair, then the attempt as a whole. The middle one is matched by its
        // start alone, which leaves its error number open.
        ASSERT_EQ(outcome.messages.size(), 3u);
        EXPECT_NE(outcome.messages[0].find("error 4 too few avalable points! avalable points: 1!"),
                  std::string::npos)
            << outcome.messages[0];
        EXPECT_EQ(outcome.messages[1].rfind("ensureSpace: error ", 0), 0u) << outcome.messages[1];
        EXPECT_EQ(outcome.messages[2], "generate map error: 68 space ensurance failed!");
        EXPECT_TRUE(outcome.plan.empty());
    }
    // Both branches of the loop must have run, otherwise the seeds say nothing about one of them.
    EXPECT_GT(failures, 0);
    EXPECT_LT(failures, 30);
}

TEST(MapGenPipeline, StructureCountsAsLargeAsAnIntStillCountAsOpenArea) {
    // INT_MAX rooms and one corridor: their sum does not fit an int, and a
    // wrapped sum would refuse the plan as having no open structure.
    MapGenConfig config = smallConfig(3);
    // That many rooms can't be drawn within a second, so an attempt that gets past the check for
    // open structures must end in the timeout, error 60.
    config.setTimeoutSeconds(1);
    config.setMinRooms(std::numeric_limits<int>::max());
    config.setMaxRooms(std::numeric_limits<int>::max());
    config.setMinDiagLines(1);
    config.setMaxDiagLine(1);
    const Outcome outcome = generate(config);
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_EQ(outcome.messages.size(), 1u);
    EXPECT_EQ(outcome.messages[0].rfind("generate map error:60 generation timeout!", 0), 0u)
        << outcome.messages[0];
}

TEST(MapGenPipeline, StopRequestEndsTheAttemptQuietly) {
    pellun::MapBuilder builder;
    builder.prepareGeneration(gameConfigWithSeed(5));
    builder.requestStop();
    builder.generateMap();
    // A stopped attempt ends in the error stage, and the empty message queue is what tells it from
    // the failures above. The exit flag must be set all the same, as it is after success.
    EXPECT_EQ(builder.getCurrentMode(), MAP_GENERATION_ERROR);
    EXPECT_TRUE(builder.getBaseFunctionExit());
    EXPECT_TRUE(builder.getDebugObject()->getErrorMessages().empty());
    EXPECT_TRUE(builder.getMapPlan().empty());
}

TEST(MapGenPipeline, SuccessRecordsItsTimeAndEndsWaitingForTheThreadExit) {
    pellun::MapBuilder builder;
    builder.prepareGeneration(gameConfigWithSeed(8));
    builder.generateMap();
    EXPECT_EQ(builder.getCurrentMode(), WAITING_FOR_THREAD_EXIT);
    EXPECT_TRUE(builder.getBaseFunctionExit());
    EXPECT_EQ(builder.getTimeout(), 60);
    EXPECT_GT(builder.getGenTime(), 0u);
    EXPECT_LE(builder.getGenTime(), builder.getTimerTime());
}

TEST(MapGenPipeline, DebugModeLogsThePlanRowByRow) {
    ASSERT_EQ(bv::LogManager::getInstance().startUp(false), 0);
    MapGenConfig config = gameConfigWithSeed(31);
    config.setGenDebugMode(true);
    pellun::MapBuilder builder;
    builder.prepareGeneration(config);
    builder.generateMap();
    ASSERT_EQ(builder.getCurrentMode(), WAITING_FOR_THREAD_EXIT);
    // The log is shut down before it is read back, so that text still buffered reaches the file.
    bv::LogManager::getInstance().shutDown();

    std::ifstream file(bv::LogManager::getInstance().getLogPath());
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    const std::string heading = "> debug map 1:\n";
    const auto start = log.find(heading);
    ASSERT_NE(start, std::string::npos);
    std::istringstream lines(log.substr(start + heading.size()));
    const MapPlan plan = builder.getMapPlan();
    std::string line;
    // Reading starts right behind the heading, so the first line is row 0. The log runs row by row
    // while the plan is indexed column first, hence y outside and x inside.
    for (int y = 0; y < 26; ++y) {
        ASSERT_TRUE(std::getline(lines, line));
        std::string expected;
        for (int x = 0; x < 53; ++x) {
            expected += pellun::mapTileDebugText(plan[x][y]);
        }
        EXPECT_EQ(line, expected) << "row " << y;
    }
}

// A thousand fixed seeds with the game's parameters. Every plan that comes
// out must be playable; failed attempts are counted by their last message
// and shown, since the game retries them with a new seed.
TEST(MapGenPipeline, GameParametersOverAThousandSeeds) {
    std::map<std::string, int> failures;
    int failed = 0;
    for (int seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE(seed);
        const MapGenConfig config = gameConfigWithSeed(seed);
        const Outcome outcome = generate(config);
        if (!outcome.succeeded) {
            ++failed;
            // The last message is the attempt's own summary, so failures that differ only in their
            // details are counted under one key.
            failures[outcome.messages.empty() ? "(none)" : outcome.messages.back()] += 1;
            continue;
        }
        EXPECT_TRUE(outcome.messages.empty());
        expectPlayable(outcome.plan, config);
        // Stops at the first plan that breaks a fatal check instead of going on through the rest
        // of the thousand seeds.
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    std::cout << "[ sweep    ] " << failed << " of 1000 seeds failed\n";
    for (const auto& [message, count] : failures) {
        std::cout << "[ sweep    ]   " << count << " x " << message << "\n";
    }
    // Also puts the count into the test report, where a rise shows while it is still within the
    // limit below.
    RecordProperty("failedSeeds", failed);
    // The game retries a failed attempt; failures must stay rare.
    EXPECT_LE(failed, 10);
}

} // namespace
