// Parameters far outside the game's own must end a generation attempt with
// its messages, within memory and close to its time limit. Each case here was
// once found by the fuzzer (fuzz/fuzz_mapgen) to run out of memory or to run
// for minutes.
#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/Levels.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"

namespace {

using pellun::MapGenConfig;
using pellun::MapPlan;
using Stage = pellun::GenerationStages::GenerationStage;

struct Outcome {
    Stage stage;
    std::vector<std::string> messages;
    long long milliseconds;
};

Outcome generate(pellun::MapBuilder& builder, const MapGenConfig& config) {
    builder.prepareGeneration(config);
    const auto start = std::chrono::steady_clock::now();
    builder.generateMap();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return {builder.getCurrentMode(), builder.getDebugObject()->getErrorMessages(),
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()};
}

MapGenConfig gameConfig(int timeoutSeconds) {
    MapGenConfig config = makeMapConfig();
    config.setRandomSeed(1);
    config.setTimeoutSeconds(timeoutSeconds);
    return config;
}

TEST(GenerationLimits, HugeMapIsRefusedBeforeAnyAllocation) {
    for (int size : {INT_MAX, 1 << 16}) {
        MapGenConfig config = gameConfig(60);
        config.setMapWidth(size);
        config.setMapHeight(size);
        pellun::MapBuilder builder;
        const Outcome outcome = generate(builder, config);
        EXPECT_EQ(outcome.stage, pellun::GenerationStages::MAP_GENERATION_ERROR);
        ASSERT_EQ(outcome.messages.size(), 2u);
        EXPECT_EQ(outcome.messages[0].rfind("createStartingMap: error 0 map too large! width: " +
                                                std::to_string(size),
                                            0),
                  0u)
            << outcome.messages[0];
        EXPECT_EQ(outcome.messages[1],
                  "generate map error: 58 starting map creation failed! map width: " +
                      std::to_string(size) + " map height: " + std::to_string(size));
        EXPECT_TRUE(builder.getMapPlan().empty());
    }
}

TEST(GenerationLimits, LargestAllowedPlanIsMade) {
    pellun::MapBuilder builder;
    const MapPlan plan = builder.createStartingMap(1000, 1000, pellun::mapTileIds::TREE);
    ASSERT_EQ(plan.size(), 1000u);
    EXPECT_EQ(plan.back().size(), 1000u);
    EXPECT_NE(builder.getCurrentMode(), pellun::GenerationStages::MAP_GENERATION_ERROR);
}

// Structure counts in the billions used to run their drawing loops for
// minutes before the next timer test looked at the clock.
TEST(GenerationLimits, HugeStructureCountsEndAtTheTimeLimit) {
    struct Case {
        const char* name;
        void (MapGenConfig::*setMax)(int);
        int timerTest;
    };
    const Case cases[] = {{"rooms", &MapGenConfig::setMaxRooms, 60},
                          {"diagonal corridors", &MapGenConfig::setMaxDiagLine, 62},
                          {"right-angle corridors", &MapGenConfig::setMaxRightAngleLine, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapGenConfig config = gameConfig(1);
        (config.*c.setMax)(INT_MAX);
        pellun::MapBuilder builder;
        const Outcome outcome = generate(builder, config);
        EXPECT_EQ(outcome.stage, pellun::GenerationStages::MAP_GENERATION_ERROR);
        ASSERT_EQ(outcome.messages.size(), 1u);
        EXPECT_EQ(outcome.messages[0].rfind("generate map error:" + std::to_string(c.timerTest) +
                                                " generation timeout! timer setting: 1 seconds",
                                            0),
                  0u)
            << outcome.messages[0];
    }
}

// A plan of a million tiles: zone finding used to clear a plan-sized map per
// zone, and zone joining compared two large zones tile by tile for minutes.
// Now the attempt either finishes or ends on its limit within about a stage.
TEST(GenerationLimits, LargestPlanEndsCloseToItsTimeLimit) {
    MapGenConfig config = gameConfig(1);
    config.setMapWidth(1000);
    config.setMapHeight(1000);
    config.setMaxRandTrees(900000);
    config.setMinRandTrees(0);
    pellun::MapBuilder builder;
    const Outcome outcome = generate(builder, config);
    if (outcome.stage == pellun::GenerationStages::MAP_GENERATION_ERROR) {
        ASSERT_FALSE(outcome.messages.empty());
        EXPECT_NE(outcome.messages.front().find("timeout"), std::string::npos)
            << outcome.messages.front();
    } else {
        EXPECT_EQ(outcome.stage, pellun::GenerationStages::WAITING_FOR_THREAD_EXIT);
    }
    // One stage of a million tiles takes a fraction of a second even in a
    // sanitizer build; minutes would mean a stage ignoring the limit again.
    EXPECT_LT(outcome.milliseconds, 990 + 10000);
}

TEST(GenerationLimits, ZoneFindingOnAMillionSingleTileZonesIsLinear) {
    pellun::MapBuilder builder;
    MapPlan plan = builder.createStartingMap(1000, 1000, pellun::mapTileIds::TREE);
    for (std::size_t x = 0; x < plan.size(); ++x) {
        for (std::size_t y = (x % 2); y < plan[x].size(); y += 2) {
            plan[x][y] = pellun::mapTileIds::OPEN;
        }
    }
    const auto zones = builder.findZones(plan, pellun::mapTileIds::TREE, pellun::mapTileIds::OPEN);
    ASSERT_EQ(zones.size(), 500000u);
    EXPECT_EQ(zones.front().size(), 1u);
    EXPECT_EQ(zones.back().size(), 1u);
}

TEST(GenerationLimits, FillThatKeepsTheValueEndsAndChangesNothing) {
    pellun::MapBuilder builder;
    MapPlan plan = builder.createStartingMap(30, 20, pellun::mapTileIds::OPEN);
    const MapPlan before = plan;
    EXPECT_EQ(builder.floodFill(plan, bv::Vector(3.0f, 4.0f), pellun::mapTileIds::OPEN,
                                pellun::mapTileIds::OPEN),
              0);
    EXPECT_EQ(plan, before);
}

} // namespace
