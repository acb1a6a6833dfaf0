// The builder's life: starting an attempt on its worker, the stage machine's
// one action per frame, the done and error events, retries, replacing a
// builder that is still planning, and a worker thread the system refuses.
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/builder/BuilderWorld.h"

namespace {

using namespace buildertest;

using Lifecycle = BuilderWorld;

TEST_F(Lifecycle, RefusesAMissingOwlAndASecondStartWhileGenerating) {
    auto* builder = new MapBuilder(forestObjects());
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), nullptr), -1);
    EXPECT_EQ(occurrences(log(), "startGenerateMap: error, no owl given; map not started"), 1);
    // A builder without a maker could plan but never build.
    EXPECT_EQ((new MapBuilder())->startGenerateMap(makeMapConfig(), makeOwl()), -1);
    EXPECT_EQ(occurrences(log(), "startGenerateMap: error, no map object maker given; map not "
                                 "started"),
              1);
    EXPECT_EQ(builder->getCurrentMode(), Stage::READY);
    EXPECT_EQ(Stage::stageText(builder->getCurrentMode()), "ready!");
    EXPECT_TRUE(builder->getVisible());
    EXPECT_EQ(builder->draw(), 0);

    bv::Object* owl = makeOwl();
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    // Whether the worker is still planning or has just finished, the attempt
    // is not over until the done event.
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), owl), -1);
    ASSERT_TRUE(runUntilReports(1));
    EXPECT_FALSE(listener->reports[0].error);
    EXPECT_EQ(builder->getCurrentMode(), Stage::DONE);

    // A finished builder takes a new attempt.
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    ASSERT_TRUE(runUntilReports(2));
    EXPECT_FALSE(listener->reports[1].error);
}

// The worker times its plan with the engine's clock. On the desktop that is
// real time, and the plan takes some; headless, no time passes while no
// frame runs, as here, where the worker is waited for without frames.
class DesktopLifecycle : public BuilderWorld {
protected:
    bv::PlatformType platform() const override { return bv::PlatformType::DESKTOP; }
};

// From the worker's end the machine needs six frames: join, two hand-over
// steps, the build, the done step and the send.
TEST_F(DesktopLifecycle, DoneEventComesOnTheSixthStepWithTheOwlLast) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    // However far the worker has come, the plan is only taken over at a step:
    // until then the stage shows the map as being generated.
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    ASSERT_TRUE(waitForWorker(builder));
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    EXPECT_TRUE(builder->getVisible());

    stepFromPlanToDone(builder);
    ASSERT_EQ(listener->reports.size(), 1u);
    const DoneReport& done = listener->reports[0];
    EXPECT_FALSE(done.error);
    EXPECT_TRUE(done.messages.empty());
    ASSERT_FALSE(done.objects.empty());
    EXPECT_EQ(done.objects.back(), owl);
    EXPECT_GT(done.genTime, 0u);
    EXPECT_FALSE(builder->getVisible());

    // The event lists exactly the map's objects, all of them in the world.
    const int trees = world().objectsOfTypeCount("Tree");
    const int seeds = world().objectsOfTypeCount("Seed");
    EXPECT_EQ(static_cast<int>(done.objects.size()), trees + seeds + 1 + 1);
    EXPECT_EQ(world().objectsOfTypeCount("mapExit"), 1);
    EXPECT_GE(seeds, 15);
    EXPECT_LE(seeds, 30);
    // The owl stands on open ground inside the border.
    const bv::Vector at = owl->getPosition();
    EXPECT_GE(at.getX(), 6.0f);
    EXPECT_LE(at.getX(), 110.0f);
    EXPECT_GE(at.getY(), 2.0f);
    EXPECT_LE(at.getY(), 27.0f);
    EXPECT_TRUE(world().getCollisions(owl, at).isEmpty());

    // Nothing more happens on later frames.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(listener->reports.size(), 1u);
    EXPECT_EQ(builder->getCurrentMode(), Stage::DONE);
}

TEST_F(Lifecycle, OnlyStepEventsDriveTheMachine) {
    auto* builder = new MapBuilder(forestObjects());
    bv::Object* owl = makeOwl();
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    ASSERT_TRUE(waitForWorker(builder));
    const pellun::EventMapGenDone other;
    EXPECT_EQ(builder->eventHandler(&other), 0);
    // Not taken over: that is a step's to do.
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);

    // A builder found waiting to generate moves on; an unknown stage ends it.
    builder->setCurrentMode(Stage::WAITING_TO_GENERATE);
    const bv::EventStep step(1);
    EXPECT_EQ(builder->eventHandler(&step), 1);
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    builder->setCurrentMode(static_cast<Stage::GenerationStage>(42));
    builder->eventHandler(&step);
    EXPECT_EQ(builder->getCurrentMode(), Stage::STAGE_ERROR_DONE);
    builder->eventHandler(&step);
    EXPECT_EQ(builder->getCurrentMode(), Stage::STAGE_ERROR_DONE);
}

TEST_F(Lifecycle, FixedSeedFailureIsReportedOnceAndNotRetried) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(failingConfig(1234), owl), 0);
    ASSERT_TRUE(runUntilReports(1));
    const DoneReport& report = listener->reports[0];
    EXPECT_TRUE(report.error);
    const std::string failure =
        "generate map error:1 invalid configured timeout. must be at least 1 second. value is: 0";
    EXPECT_EQ(report.messages, std::vector<std::string>{failure});
    EXPECT_TRUE(report.objects.empty());

    for (int i = 0; i < 10; ++i) {
        frame();
    }
    EXPECT_EQ(listener->reports.size(), 1u);
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_ERROR);
    EXPECT_TRUE(builder->getVisible());
    // A builder that gave up takes no new attempt.
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), owl), -1);

    const std::string text = log();
    EXPECT_EQ(occurrences(text, "map generation error: " + failure), 1);
    EXPECT_EQ(occurrences(text, "map generation retry"), 0);
    EXPECT_EQ(occurrences(text, "map generation failed, not retrying (retries used: 0)"), 1);
}

TEST_F(Lifecycle, RandomSeedFailureIsRetriedFiveTimesThenGivenUp) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(failingConfig(0), owl), 0);
    ASSERT_TRUE(runUntilReports(6));
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    ASSERT_EQ(listener->reports.size(), 6u);
    for (const DoneReport& report : listener->reports) {
        EXPECT_TRUE(report.error);
        ASSERT_EQ(report.messages.size(), 1u);
        EXPECT_EQ(report.messages[0].rfind("generate map error:1 ", 0), 0u);
    }
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_ERROR);

    const std::string text = log();
    EXPECT_EQ(occurrences(text, "map generation error: generate map error:1 "), 6);
    std::size_t last = 0;
    for (int retry = 1; retry <= 5; ++retry) {
        const std::size_t at = text.find("map generation retry " + std::to_string(retry) + " of 5");
        ASSERT_NE(at, std::string::npos) << retry;
        EXPECT_GT(at, last);
        last = at;
    }
    EXPECT_EQ(occurrences(text, "map generation retry"), 5);
    const std::size_t gaveUp = text.find("map generation failed, not retrying (retries used: 5)");
    ASSERT_NE(gaveUp, std::string::npos);
    EXPECT_GT(gaveUp, last);
}

// The worker's plan is fine but the hand-over refuses it: the map build
// error, one error event with the check's message, a retry, no map objects.
TEST_F(Lifecycle, HandOverFailureReportsAndRetriesWithoutBuilding) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    MapGenConfig config = makeMapConfig();
    config.setObjectsConstructedPerFrame(0);
    ASSERT_EQ(builder->startGenerateMap(config, owl), 0);
    ASSERT_TRUE(runUntilReports(1));
    const DoneReport& report = listener->reports[0];
    EXPECT_TRUE(report.error);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0],
              "buildMap: error 8 invalid per frame object construction count, must be at least "
              "one, give count of: 0!");
    EXPECT_EQ(world().objectsOfTypeCount("Tree"), 0);
    EXPECT_EQ(world().objectsOfTypeCount("Seed"), 0);
    // The retry is a fresh attempt with a clock seed; its worker may already
    // have finished the plan by the time we look.
    const Stage::GenerationStage mode = builder->getCurrentMode();
    EXPECT_TRUE(mode == Stage::GENERATING_MAP || mode == Stage::WAITING_FOR_THREAD_EXIT) << mode;
    EXPECT_EQ(occurrences(log(), "map generation retry 1 of 5"), 1);
}

// A plan holding a tile id the build does not know: what was built goes, the
// message is queued, MAP_BUILD_ERROR; the next frame reports it and retries
// with a clock seed, and the retry builds a proper map.
TEST_F(Lifecycle, InvalidTileEndsTheBuildAndTheRetryBuildsTheMap) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    ASSERT_TRUE(waitForWorker(builder));
    frame();
    ASSERT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_DONE);

    // Hand over a plan of our own in place of the worker's.
    MapPlan plan = openPlan(53, 26);
    plan[0][0] = Tile::OWL;
    plan[20][10] = static_cast<Tile::mapTileId>(6);
    ASSERT_EQ(builder->configureMapBuilding(makeMapConfig(), plan, owl), 0);
    builder->setCurrentMode(Stage::BUILDING_MAP);
    frame();
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_BUILD_ERROR);
    EXPECT_EQ(world().objectsOfTypeCount("Tree"), 0);
    EXPECT_EQ(owl->getPosition(), bv::Vector(6.0f, 2.0f));
    EXPECT_TRUE(listener->reports.empty());

    const std::string message = "buildMapV2: error 0 invalid tile id! values: id Value: 6!";
    frame();
    ASSERT_EQ(listener->reports.size(), 1u);
    EXPECT_TRUE(listener->reports[0].error);
    EXPECT_EQ(listener->reports[0].messages, std::vector<std::string>{message});
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "map generation error: " + message), 1);
    EXPECT_EQ(occurrences(text, "map generation retry 1 of 5"), 1);

    ASSERT_TRUE(runUntilReports(2));
    EXPECT_FALSE(listener->reports[1].error);
    EXPECT_EQ(listener->reports[1].objects.back(), owl);
    EXPECT_GT(world().objectsOfTypeCount("Tree"), 0);
}

TEST_F(Lifecycle, NewMapDuringGenerationLeavesExactlyOneMap) {
    bv::Object* owl = makeOwl();
    ASSERT_EQ(startNewMap(owl), 0);
    frame();
    // The first builder is still planning or has just planned.
    ASSERT_EQ(startNewMap(owl), 0);
    frame();
    // The old builder went at the world update of that frame.
    MapBuilder* builder = onlyBuilder();
    ASSERT_NE(builder, nullptr);

    ASSERT_TRUE(runUntilReports(1));
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_EQ(listener->reports.size(), 1u);
    const DoneReport& done = listener->reports[0];
    EXPECT_FALSE(done.error);
    EXPECT_EQ(onlyBuilder(), builder);
    EXPECT_EQ(world().objectsOfTypeCount("mapExit"), 1);
    const int mapObjects = world().objectsOfTypeCount("Tree") + world().objectsOfTypeCount("Seed") +
                           world().objectsOfTypeCount("mapExit");
    EXPECT_EQ(static_cast<int>(done.objects.size()), mapObjects + 1);
    const bv::ObjectList all = world().getAllObjects();
    for (bv::Object* object : done.objects) {
        bool inWorld = false;
        for (int i = 0; i < all.getCount() && !inWorld; ++i) {
            inWorld = all[i] == object;
        }
        EXPECT_TRUE(inWorld);
    }
}

// Planned slowly on purpose: hundreds of one-tile rooms to join one by one.
MapGenConfig slowConfig() {
    MapGenConfig config = makeMapConfig();
    config.setRandomSeed(7);
    config.setMapWidth(300);
    config.setMapHeight(200);
    config.setMinRooms(800);
    config.setMaxRooms(800);
    config.setMinRoomWidth(1);
    config.setMaxRoomWidth(1);
    config.setMinRoomHeight(1);
    config.setMaxRoomHeight(1);
    config.setMinDiagLines(0);
    config.setMaxDiagLine(0);
    config.setMinRightAngleLines(0);
    config.setMaxRightAngleLine(0);
    config.setMinRandTrees(0);
    config.setMaxRandTrees(0);
    config.setMinSeeds(1);
    config.setMaxSeeds(1);
    // A finished plan shows up in the log as "debug map 1".
    config.setGenDebugMode(true);
    return config;
}

TEST_F(Lifecycle, RemovingABuilderMidGenerationDoesNotWaitOutTheAttempt) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(slowConfig(), owl), 0);
    frame();
    frame();
    ASSERT_FALSE(builder->getBaseFunctionExit());

    world().markForDelete(builder);
    const auto start = std::chrono::steady_clock::now();
    world().update();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(world().objectsOfTypeCount("mapBuilder"), 0);
    // Planning this map takes many seconds; the stop request ends it at the
    // worker's next check.
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(occurrences(log(), "debug map 1"), 0);
    EXPECT_TRUE(listener->reports.empty());
}

// The builder does not own the player it places: the game may remove it at
// any time, and the builder must never use it after that.
TEST_F(Lifecycle, APlayerLeavingTheWorldMidBuildEndsTheAttemptAndRemovesWhatWasBuilt) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    MapGenConfig config = makeMapConfig();
    config.setObjectsConstructedPerFrame(200); // a build over several frames
    ASSERT_EQ(builder->startGenerateMap(config, owl), 0);
    ASSERT_TRUE(waitForWorker(builder));
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_EQ(builder->getCurrentMode(), Stage::BUILDING_MAP);
    ASSERT_GT(world().objectsOfTypeCount("Tree"), 0);

    world().markForDelete(owl);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_TRUE(listener->reports.empty()) << "a map was announced for a player that is gone";
    EXPECT_EQ(world().objectsOfTypeCount("Tree") + world().objectsOfTypeCount("Seed") +
                  world().objectsOfTypeCount("mapExit"),
              0);
    EXPECT_EQ(occurrences(log(), "map building abandoned"), 1);
    EXPECT_FALSE(builder->getVisible());
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), makeOwl()), -1)
        << "an abandoned builder takes no new attempt";
}

TEST_F(Lifecycle, TheDoneEventListsOnlyObjectsStillInTheWorld) {
    bv::Object* owl = makeOwl();
    auto* builder = new MapBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    ASSERT_TRUE(waitForWorker(builder));
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    ASSERT_EQ(builder->getCurrentMode(), Stage::MAP_BUILDING_DONE);
    const bv::Object* removed = world().objectsOfType("Tree")[0];
    world().markForDelete(const_cast<bv::Object*>(removed));
    world().update();
    ASSERT_TRUE(runUntilReports(1));
    const DoneReport& done = listener->reports[0];
    EXPECT_FALSE(done.error);
    for (const bv::Object* object : done.objects) {
        EXPECT_TRUE(world().isInWorld(object));
    }
    EXPECT_EQ(static_cast<int>(done.objects.size()),
              world().objectsOfTypeCount("Tree") + world().objectsOfTypeCount("Seed") + 1 + 1);
}

// Refuses to create the worker thread, as a system out of threads would,
// the first `refusals` times.
class RefusingBuilder : public MapBuilder {
public:
    explicit RefusingBuilder(int refusals) : MapBuilder(forestObjects()), refusals(refusals) {}

    int attempts = 0;

protected:
    std::unique_ptr<std::thread> startWorkerThread() override {
        ++attempts;
        if (attempts <= refusals) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "no threads left");
        }
        return MapBuilder::startWorkerThread();
    }

private:
    int refusals;
};

TEST_F(Lifecycle, RefusedWorkerThreadIsReportedAndRetried) {
    bv::Object* owl = makeOwl();
    auto* builder = new RefusingBuilder(1);
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), owl), -1);
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_ERROR);
    EXPECT_TRUE(builder->getBaseFunctionExit());
    const std::string prefix =
        "startGenerateMap: error, could not start the map generation thread: ";
    EXPECT_EQ(occurrences(log(), prefix), 1);

    frame();
    ASSERT_EQ(listener->reports.size(), 1u);
    EXPECT_TRUE(listener->reports[0].error);
    ASSERT_EQ(listener->reports[0].messages.size(), 1u);
    EXPECT_EQ(listener->reports[0].messages[0].rfind(prefix, 0), 0u);
    EXPECT_NE(listener->reports[0].messages[0].find("no threads left"), std::string::npos);
    EXPECT_EQ(occurrences(log(), "map generation retry 1 of 5"), 1);

    // The retry gets its thread and the map is built.
    ASSERT_TRUE(runUntilReports(2));
    EXPECT_FALSE(listener->reports[1].error);
    EXPECT_EQ(builder->attempts, 2);
}

TEST_F(Lifecycle, AlwaysRefusedWorkerThreadGivesUpAfterFiveRetries) {
    bv::Object* owl = makeOwl();
    auto* builder = new RefusingBuilder(1000);
    EXPECT_EQ(builder->startGenerateMap(makeMapConfig(), owl), -1);
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    EXPECT_EQ(listener->reports.size(), 6u);
    EXPECT_EQ(builder->attempts, 6);
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_ERROR);
    EXPECT_EQ(occurrences(log(), "map generation failed, not retrying (retries used: 5)"), 1);
}

} // namespace
