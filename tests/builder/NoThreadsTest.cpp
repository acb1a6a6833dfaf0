// Where the platform has no threads (a browser), the builder plans on the
// frame thread at the step after it is asked for, and everything after that
// goes as with a worker: the same stages, the same events, the same retries.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/headless/HeadlessPlatform.h"
#include "tests/builder/BuilderWorld.h"

namespace {

using namespace buildertest;

// Counts the worker threads it is asked to start.
class CountingBuilder : public MapBuilder {
public:
    using MapBuilder::MapBuilder;
    int workersStarted = 0;

protected:
    std::unique_ptr<std::thread> startWorkerThread() override {
        ++workersStarted;
        return MapBuilder::startWorkerThread();
    }
};

// The engine on the headless platform, which answers that there are no
// threads.
class NoThreads : public BuilderWorld {
protected:
    void SetUp() override {
        ASSERT_EQ(bv::GameManager::getInstance().setPlatform(bv::PlatformType::HEADLESS), 0);
        bv::HeadlessPlatform::getInstance().setThreadsAvailable(false);
        BuilderWorld::SetUp();
    }

    void TearDown() override {
        BuilderWorld::TearDown();
        bv::HeadlessPlatform::getInstance().setThreadsAvailable(true);
        bv::clearPlatformChoice();
    }

    // The frame's picture without a step: what the game shows in the frame
    // that started the attempt.
    static std::string drawnWithoutAStep() {
        world().draw();
        bv::DisplayManager::getInstance().swapBuffers();
        return bv::HeadlessPlatform::getInstance().getText();
    }
};

TEST_F(NoThreads, PlansAtTheNextStepThenBuildsAsWithAWorker) {
    ASSERT_FALSE(bv::GameManager::getInstance().hasThreads());
    bv::Object* owl = makeOwl();
    auto* builder = new CountingBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    // Nothing is planned yet, and the stage shows for the frame.
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    EXPECT_FALSE(builder->getBaseFunctionExit());
    EXPECT_NE(drawnWithoutAStep().find("generating map!"), std::string::npos);
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);

    // The next step plans the map, leaving what a finished worker leaves,
    // which the step after takes over as a worker's.
    frame();
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    EXPECT_TRUE(builder->getBaseFunctionExit());

    stepFromPlanToDone(builder);
    ASSERT_EQ(listener->reports.size(), 1u);
    const DoneReport& done = listener->reports[0];
    EXPECT_FALSE(done.error);
    ASSERT_FALSE(done.objects.empty());
    EXPECT_EQ(done.objects.back(), owl);
    EXPECT_EQ(static_cast<int>(done.objects.size()),
              world().objectsOfTypeCount("Tree") + world().objectsOfTypeCount("Seed") + 2);
    EXPECT_EQ(world().objectsOfTypeCount("mapExit"), 1);
    EXPECT_TRUE(world().getCollisions(owl, owl->getPosition()).isEmpty());

    // A finished builder plans its next map the same way.
    ASSERT_EQ(builder->startGenerateMap(makeMapConfig(), owl), 0);
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    for (int i = 0; i < 7; ++i) {
        frame();
    }
    ASSERT_EQ(listener->reports.size(), 2u);
    EXPECT_FALSE(listener->reports[1].error);
    EXPECT_EQ(builder->workersStarted, 0);
}

// Each attempt fails when it plans; its error event follows at the next step
// with the retry, which plans at the step after: an event every second step,
// six in all, then the builder gives up as with a worker.
TEST_F(NoThreads, FailedAttemptsAreReportedAndRetriedStepByStep) {
    auto* builder = new CountingBuilder(forestObjects());
    ASSERT_EQ(builder->startGenerateMap(failingConfig(0), makeOwl()), 0);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    ASSERT_EQ(listener->reports.size(), 6u);
    for (std::size_t i = 0; i < listener->reports.size(); ++i) {
        const DoneReport& report = listener->reports[i];
        EXPECT_TRUE(report.error);
        ASSERT_EQ(report.messages.size(), 1u);
        EXPECT_EQ(report.messages[0].rfind("generate map error:1 ", 0), 0u);
        EXPECT_EQ(report.frame, 2 * (i + 1)) << "event " << i + 1;
    }
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_GENERATION_ERROR);
    const std::string text = log();
    EXPECT_EQ(occurrences(text, "map generation retry"), 5);
    EXPECT_EQ(occurrences(text, "map generation failed, not retrying (retries used: 5)"), 1);
    EXPECT_EQ(builder->workersStarted, 0);
}

} // namespace
