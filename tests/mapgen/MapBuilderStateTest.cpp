/*
 * Checks the state that a map builder keeps around a generation run: its stage, time limit, timer,
 * delete mode, random engine and end-of-run flag. The tests drive it through setters and
 * prepareGeneration, then read it back through the accessors. Every test makes its own builder, so
 * they can run in any order. The last test starts generateMap on a worker thread and follows it
 * from outside, which depends on a fixed order: prepare, start, poll the flag, join, read the
 * plan.
 */
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using namespace pellun::GenerationStages;

TEST(MapBuilderState, NewBuilderIsReadyAndIdle) {
    pellun::MapBuilder builder;
    EXPECT_EQ(builder.getType(), "mapBuilder");
    EXPECT_FLOAT_EQ(builder.getPosition().getX(), 57.0f);
    EXPECT_FLOAT_EQ(builder.getPosition().getY(), 15.0f);
    EXPECT_FALSE(builder.getCameraAffected());
    EXPECT_EQ(builder.getCurrentMode(), READY);
    EXPECT_EQ(builder.getTimeout(), 0);
    EXPECT_EQ(builder.getGenTime(), 0u);
    EXPECT_EQ(builder.getBuildTime(), 0u);
    EXPECT_FALSE(builder.getBaseFunctionExit());
    EXPECT_FALSE(builder.getDeleteMode());
    EXPECT_EQ(builder.getDebugObject(), nullptr);
    EXPECT_TRUE(builder.getMapPlan().empty());
}

// Generation counts as finished from MAP_GENERATION_DONE onward and building from
// MAP_BUILDING_DONE onward. WAITING_FOR_THREAD_EXIT still answers false to both, and so do the
// three error stages, so a caller waiting for "finished" must also look for errors.
TEST(MapBuilderState, StageTextsAndFinishedQuestions) {
    struct Row {
        GenerationStage stage;
        const char* text;
        bool genFinished;
        bool buildFinished;
    };
    const std::vector<Row> rows = {
        {STAGE_ERROR_DONE, "stage error done!", false, false},
        {MAP_GENERATION_ERROR, "map generation ERROR!", false, false},
        {MAP_BUILD_ERROR, "map build ERROR!", false, false},
        {READY, "ready!", false, false},
        {WAITING_TO_GENERATE, "waiting to generate!", false, false},
        {GENERATING_MAP, "generating map!", false, false},
        {WAITING_FOR_THREAD_EXIT, "waiting for thread exit!", false, false},
        {MAP_GENERATION_DONE, "map generation done!", true, false},
        {WAITING_FOR_BUILD_START, "waiting for build start!", true, false},
        {BUILDING_MAP, "building map!", true, false},
        {MAP_BUILDING_DONE, "map building done!", true, true},
        {SENDING_EVENT, "sending event!", true, true},
        {DONE, "done!", true, true},
    };
    pellun::MapBuilder builder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stageText(row.stage), row.text);
        builder.setCurrentMode(row.stage);
        EXPECT_EQ(builder.getCurrentMode(), row.stage);
        EXPECT_EQ(builder.isMapGenFinished(), row.genFinished);
        EXPECT_EQ(builder.isMapBuildFinished(), row.buildFinished);
    }
    // Numbers that belong to no stage in the table must still give a text instead of reading past
    // the known ones.
    EXPECT_EQ(stageText(static_cast<GenerationStage>(13)), "unknown state!");
    EXPECT_EQ(stageText(static_cast<GenerationStage>(-1)), "unknown state!");
}

TEST(MapBuilderState, TimeoutBelowOneIsRefused) {
    pellun::MapBuilder builder;
    EXPECT_EQ(builder.setTimeout(1), 0);
    EXPECT_EQ(builder.getTimeout(), 1);
    // A refused value leaves the earlier limit in force: after 1 is accepted, 0 and -4 both return
    // -1 and the limit is still 1.
    EXPECT_EQ(builder.setTimeout(0), -1);
    EXPECT_EQ(builder.setTimeout(-4), -1);
    EXPECT_EQ(builder.getTimeout(), 1);
}

TEST(MapBuilderState, TimerRunsOutAfterTimeoutTimes990Milliseconds) {
    pellun::MapBuilder builder;
    // No limit set: the timer has run out at once.
    EXPECT_TRUE(builder.checkTimer());
    builder.setTimeout(1);
    // The timer is restarted here because the limit is measured from the last reset. With a limit
    // of 1 it runs out after 1 * 990 ms, which getTimerTime reports as 990000 microseconds.
    builder.resetTimer();
    EXPECT_FALSE(builder.checkTimer());
    // sleep_for blocks for at least the time given, so 1000 ms is past the 990 ms mark even if the
    // thread wakes promptly.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(builder.checkTimer());
    EXPECT_GE(builder.getTimerTime(), 990000u);
    builder.resetTimer();
    EXPECT_LT(builder.getTimerTime(), 990000u);
}

// In delete mode the getters give neutral values and the setters drop what they are given.
// Distinct nonzero values are stored first, so that a neutral answer cannot be mistaken for the
// stored one.
TEST(MapBuilderState, DeleteModeSilencesEveryAccessor) {
    pellun::MapBuilder builder;
    builder.setTimeout(7);
    builder.setGenTime(5);
    builder.setBuildTime(6);
    builder.setBaseFunctionExit(true);
    builder.setCurrentMode(DONE);
    builder.setDeleteMode(true);

    EXPECT_TRUE(builder.getDeleteMode());
    // STAGE_ERROR_DONE is only what the getter answers in delete mode. The stored stage stays
    // DONE, as the end of the test shows.
    EXPECT_EQ(builder.getCurrentMode(), STAGE_ERROR_DONE);
    builder.setCurrentMode(MAP_GENERATION_ERROR);
    EXPECT_EQ(builder.getCurrentMode(), STAGE_ERROR_DONE);
    EXPECT_FALSE(builder.isMapGenFinished());
    EXPECT_FALSE(builder.isMapBuildFinished());
    // The limit reads as 0 here, yet the timer does not count as run out, unlike in a new builder
    // where a limit of 0 has run out at once.
    EXPECT_FALSE(builder.checkTimer());
    EXPECT_EQ(builder.getTimerTime(), 0u);
    EXPECT_EQ(builder.getTimeout(), 0);
    EXPECT_EQ(builder.getGenTime(), 0u);
    EXPECT_EQ(builder.getBuildTime(), 0u);
    EXPECT_FALSE(builder.getBaseFunctionExit());
    // The lower bound is tested before delete mode.
    EXPECT_EQ(builder.setTimeout(0), -1);
    // A valid limit is answered with 0, the success value, although it is not stored: the limit is
    // still 7 after delete mode ends. A return of 0 therefore does not prove that the value was
    // taken.
    EXPECT_EQ(builder.setTimeout(9), 0);
    // The refusal has to come before any reset, or the generation time of 5 checked below would
    // have become 0.
    EXPECT_EQ(builder.prepareGeneration(pellun::MapGenConfig()), -1);

    // Leaving delete mode shows that nothing was changed meanwhile.
    builder.setDeleteMode(false);
    EXPECT_EQ(builder.getCurrentMode(), DONE);
    EXPECT_EQ(builder.getTimeout(), 7);
    EXPECT_EQ(builder.getGenTime(), 5u);
}

TEST(MapBuilderState, PrepareGenerationStartsAFreshAttempt) {
    pellun::MapBuilder builder;
    pellun::MapGenConfig config;
    config.setRandomSeed(42);
    config.setGenDebugMode(true);
    // Leftovers of an earlier run are planted here, so that the checks below can tell a real reset
    // from values that were never touched.
    builder.setGenTime(99);
    builder.setBaseFunctionExit(true);
    ASSERT_EQ(builder.prepareGeneration(config), 0);
    EXPECT_EQ(builder.getCurrentMode(), GENERATING_MAP);
    EXPECT_FALSE(builder.getBaseFunctionExit());
    EXPECT_EQ(builder.getGenTime(), 0u);
    EXPECT_EQ(builder.getConfig().getRandomSeed(), 42);
    // This one is an ASSERT because the pointer is dereferenced right after it.
    ASSERT_NE(builder.getDebugObject(), nullptr);
    EXPECT_TRUE(builder.getDebugObject()->getDebugMode());
    // The second preparation uses a default config, so both the queued message and the debug mode
    // of the first must be gone. The debug object is fetched anew for each check instead of being
    // held in a pointer across the call.
    builder.getDebugObject()->queueErrorMessage("old");
    builder.prepareGeneration(pellun::MapGenConfig());
    EXPECT_TRUE(builder.getDebugObject()->getErrorMessages().empty());
    EXPECT_FALSE(builder.getDebugObject()->getDebugMode());
}

// Both ends of the range can be drawn, and a range of one value returns that value. With 500 even
// draws from five values, the chance of missing a given one is 0.8 to the power 500, about 10 to
// the power -48, so the test needs no seed.
TEST(MapBuilderRandom, ClosedRangeDraws) {
    pellun::MapBuilder builder;
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(builder.getRandom(3, 3), 3);
        seen.insert(builder.getRandom(0, 4));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(MapBuilderRandom, OneSeedOneSequence) {
    pellun::MapBuilder first;
    pellun::MapBuilder second;
    first.seedGenerationEngine(123456);
    second.seedGenerationEngine(123456);
    std::vector<int> a;
    std::vector<int> b;
    for (int i = 0; i < 50; ++i) {
        a.push_back(first.getRandom(-1000, 1000));
        b.push_back(second.getRandom(-1000, 1000));
    }
    EXPECT_EQ(a, b);
    second.seedGenerationEngine(654321);
    // The first builder goes on with its 51st draw while the second starts over from another seed.
    // The range up to 2 to the power 30 makes an accidental match very unlikely.
    EXPECT_NE(first.getRandom(0, 1 << 30), second.getRandom(0, 1 << 30));
}

// The worker writes the stage and flag while the frame thread polls them;
// the frame thread sees the end only through the locked accessors.
TEST(MapBuilderState, WorkerReportsItsEndThroughTheSharedFlag) {
    pellun::MapBuilder builder;
    pellun::MapGenConfig config;
    config.setMapWidth(20);
    config.setMapHeight(10);
    config.setMapBorderThickness(1);
    config.setTimeoutSeconds(30);
    config.setRandomSeed(17);
    // Every minimum is at or below its maximum, and the largest room, 5 by 4, fits into the 18 by
    // 8 tiles that a border of 1 leaves of a 20 by 10 map.
    config.setMinRooms(2);
    config.setMaxRooms(3);
    config.setMinRoomWidth(2);
    config.setMaxRoomWidth(5);
    config.setMinRoomHeight(2);
    config.setMaxRoomHeight(4);
    config.setMinRightAngleLineWidth(1);
    config.setMaxRightAngleLineWidth(1);
    config.setMinRightAngleLineHeight(1);
    config.setMaxRightAngleLineHeight(1);
    config.setMinDiagLines(3);
    config.setMaxDiagLine(5);
    config.setMinDiagLineWidth(3);
    config.setMaxDiagLineWidth(10);
    config.setMinDiagLineHeight(2);
    config.setMaxDiagLineHeight(6);
    config.setMinSeeds(3);
    config.setMaxSeeds(5);
    // This must stay ahead of the thread's creation: a failed ASSERT leaves the test, and
    // destroying a thread that was not joined ends the whole program. For the same reason no
    // ASSERT may stand between the start and the join.
    ASSERT_EQ(builder.prepareGeneration(config), 0);
    // The worker holds the builder by reference, so the builder must outlive it; the join below
    // guarantees that.
    std::thread worker([&builder] { builder.generateMap(); });
    // Poll at least once: the worker may already be done by the first look.
    do {
        // The answers are dropped on purpose: the calls only make this thread read the stage while
        // the worker is writing it.
        builder.getCurrentMode();
        builder.isMapGenFinished();
    } while (!builder.getBaseFunctionExit());
    worker.join();
    // The worker leaves the stage at WAITING_FOR_THREAD_EXIT, which does not yet count as finished
    // generation. Moving on to MAP_GENERATION_DONE is left to whoever joins the thread.
    EXPECT_EQ(builder.getCurrentMode(), WAITING_FOR_THREAD_EXIT);
    // The outer vector of a plan holds the columns, so its size is the map width of 20. It is read
    // after the join, when the worker can no longer change it.
    EXPECT_EQ(builder.getMapPlan().size(), 20u);
}

} // namespace
