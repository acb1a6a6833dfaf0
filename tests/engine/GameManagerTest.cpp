#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/CameraManager.h"
#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventQuit.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"
#include "tests/common/DesktopFixture.h"
#include "tests/common/GameFixture.h"
#include "tests/engine/Probe.h"

namespace {

using bv::GameManager;

std::vector<bool> startedFlags() {
    return {bv::LogManager::getInstance().isStarted(),
            bv::CameraManager::getInstance().isStarted(),
            bv::DisplayManager::getInstance().isStarted(),
            bv::WorldManager::getInstance().isStarted(),
            bv::EventManager::getInstance().isStarted(),
            bv::InputManager::getInstance().isStarted(),
            bv::ResourceManager::getInstance().isStarted(),
            bv::TimerManager::getInstance().isStarted()};
}

TEST(Clock, DeltaResetsSplitDoesNot) {
    bv::Clock older;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bv::Clock newer;
    const long long first = older.split();
    const long long again = older.split();
    EXPECT_GE(first, 20000);
    EXPECT_GE(again, first); // split() does not reset
    EXPECT_GE(older.delta(), again);
    // delta() restarted `older` after `newer` was made, so it now reads less.
    const long long restarted = older.split();
    EXPECT_LE(restarted, newer.split());
}

TEST(GameManagerStopped, GettersAnswerWithSentinels) {
    GameManager& game = GameManager::getInstance();
    ASSERT_FALSE(game.isStarted());
    EXPECT_EQ(game.getType(), "GameManager");
    game.setGameOver(true);
    EXPECT_FALSE(game.getGameOver());
    EXPECT_EQ(game.getFrameTime(), -1);
    EXPECT_EQ(game.getLastFrameTime(), 2147483647);
    EXPECT_EQ(game.getLastDeltaTime(), 2147483647);
    game.shutDown(); // harmless when nothing runs
    game.shutDown();
    EXPECT_FALSE(game.isStarted());
}

TEST(GameManagerStopped, RunReturnsAtOnceWithoutStepEvents) {
    ASSERT_EQ(bv::WorldManager::getInstance().startUp(), 0);
    ASSERT_EQ(bv::EventManager::getInstance().startUp(), 0);
    Probe* probe = new Probe();
    bv::EventManager::getInstance().registerEvent(probe, bv::STEP_EVENT);
    GameManager::getInstance().run();
    EXPECT_TRUE(probe->received.empty());
    EXPECT_EQ(probe->draws, 0);
    bv::WorldManager::getInstance().shutDown();
    bv::EventManager::getInstance().shutDown();
}

// Bounded both ways: never below nothing, never above a frame, and no
// overflow for any work time (a clock that went backwards gives a negative one).
TEST(GameManagerStopped, SleepIsTheFrameTimeMinusWholeMillisecondsOfWorkWithinAFrame) {
    struct Case {
        long long work;
        int sleep;
    };
    const Case cases[] = {{0, 33},           {5900, 28},      {999, 33},     {32500, 1},
                          {33000, 0},        {40000, 0},      {-1, 33},      {-5000, 33},
                          {-2147483648, 33}, {LLONG_MIN, 33}, {LLONG_MAX, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::frameSleepTime(33, c.work), c.sleep) << c.work;
    }
    EXPECT_EQ(GameManager::frameSleepTime(0, -5000), 0);
    EXPECT_EQ(GameManager::frameSleepTime(-33, 0), 0);
}

// Moves a file aside for the life of the guard.
class FileAside {
public:
    explicit FileAside(std::string name) : name(std::move(name)) {
        std::filesystem::rename(this->name, this->name + ".aside");
    }
    ~FileAside() { std::filesystem::rename(name + ".aside", name); }
    FileAside(const FileAside&) = delete;
    FileAside& operator=(const FileAside&) = delete;

private:
    std::string name;
};

TEST(GameManagerStartUp, DisplayFailureRollsBackAndNamesTheReason) {
    GameManager& game = GameManager::getInstance();
    {
        FileAside font(bv::FONT_FILE_DEFAULT);
        EXPECT_EQ(game.startUp(false), -1);
    }
    EXPECT_NE(game.getFailedManager().find("DisplayManager failed to start"), std::string::npos)
        << game.getFailedManager();
    EXPECT_FALSE(game.isStarted());
    EXPECT_EQ(startedFlags(), std::vector<bool>(8, false));
    // With the font back the very next start-up succeeds.
    EXPECT_EQ(game.startUp(false), 0) << game.getFailedManager();
    EXPECT_EQ(startedFlags(), std::vector<bool>(8, true));
    game.shutDown();
}

// A manager that refuses to start (here: one a test started itself) fails the
// start-up; the roll-back stops exactly what the start-up had started and
// leaves the refusing manager alone, and a start-up after the cause is gone
// succeeds.
TEST(GameManagerStartUp, EveryFailureStopsExactlyWhatItStarted) {
    struct Case {
        bv::Manager* manager;
        std::size_t position; // in startedFlags()
    };
    const Case cases[] = {
        {&bv::CameraManager::getInstance(), 1}, {&bv::WorldManager::getInstance(), 3},
        {&bv::EventManager::getInstance(), 4},  {&bv::ResourceManager::getInstance(), 6},
        {&bv::TimerManager::getInstance(), 7},
    };
    GameManager& game = GameManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manager->getType());
        ASSERT_EQ(c.manager->startUp(), 0);
        EXPECT_EQ(game.startUp(false), -1);
        EXPECT_EQ(game.getFailedManager(), c.manager->getType() + " failed to start");
        EXPECT_FALSE(game.isStarted());
        std::vector<bool> expected(8, false);
        expected[c.position] = true;
        EXPECT_EQ(startedFlags(), expected);

        c.manager->shutDown();
        EXPECT_EQ(game.startUp(false), 0) << game.getFailedManager();
        game.shutDown();
    }
}

TEST(GameManagerStartUp, LogFailureStartsNothing) {
    GameManager& game = GameManager::getInstance();
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path sandbox = home / "game-sandbox";
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(sandbox / bv::LOGFILE_NAME);
    std::filesystem::current_path(sandbox);
    const int result = game.startUp(false);
    std::filesystem::current_path(home);
    std::filesystem::remove_all(sandbox);
    EXPECT_EQ(result, -1);
    EXPECT_NE(game.getFailedManager().find("LogManager failed to start"), std::string::npos);
    EXPECT_FALSE(game.isStarted());
    EXPECT_EQ(startedFlags(), std::vector<bool>(8, false));
}

using GameManagerTest = GameFixture;

TEST_F(GameManagerTest, StartsEveryManagerOnceAndStopsThemAll) {
    GameManager& game = GameManager::getInstance();
    EXPECT_EQ(startedFlags(), std::vector<bool>(8, true));
    EXPECT_EQ(game.getFailedManager(), "");
    EXPECT_EQ(game.getFrameTime(), 33);
    EXPECT_FALSE(game.getGameOver());
    EXPECT_EQ(game.startUp(false), -1);
    EXPECT_TRUE(game.isStarted());

    game.shutDown();
    EXPECT_EQ(startedFlags(), std::vector<bool>(8, false));
    EXPECT_FALSE(game.isStarted());
    EXPECT_EQ(game.getFrameTime(), -1);
    game.shutDown();

    // It can be started again in the same process.
    ASSERT_EQ(game.startUp(true), 0);
    EXPECT_EQ(game.getFrameTime(), 33);
}

// Everything a run sets goes with it: a restarted engine looks as the first
// start-up left it.
TEST_F(GameManagerTest, ARestartForgetsTheLastRun) {
    GameManager& game = GameManager::getInstance();
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::Box standardWorld = world.getWorldSpaceBox();
    ASSERT_EQ(display.setCustomColor(0x00FF00FFu), 1);
    ASSERT_EQ(display.setCustomBackgroundColor(0x0000FFFFu), 1);
    ASSERT_EQ(display.setBackgroundColor(bv::CUSTOM_COLOR), 1);
    ASSERT_EQ(display.setApplyCamera(false), 0);
    ASSERT_EQ(world.setWorldBox(bv::Box(bv::Vector(-50, -50), 10, 10)), 0);
    ASSERT_EQ(bv::CameraManager::getInstance().addCamera("follow"), 0);
    ASSERT_EQ(bv::TimerManager::getInstance().addTimer("tick", 1000, true), 0);
    Probe* stopper = new Probe();
    stopper->onEvent = [&](const bv::Event*) { game.setGameOver(true); };
    bv::EventManager::getInstance().registerEvent(stopper, bv::STEP_EVENT);
    game.run();
    ASSERT_GT(game.getLastDeltaTime(), 0);

    game.shutDown();
    ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();

    constexpr unsigned int OPAQUE_BLACK = 0x000000FFu;
    EXPECT_EQ(display.getCustomColor(), 0u);
    EXPECT_EQ(display.getCustomWindowBackgroundColor(), OPAQUE_BLACK);
    EXPECT_EQ(display.getBackgroundColor(), bv::BLACK);
    EXPECT_EQ(display.getApplyCamera(), 1);
    const bv::Box box = world.getWorldSpaceBox();
    EXPECT_EQ(box.getCorner(), standardWorld.getCorner());
    EXPECT_EQ(box.getHorizontal(), standardWorld.getHorizontal());
    EXPECT_EQ(box.getVertical(), standardWorld.getVertical());
    EXPECT_EQ(world.AllObjectsCount(), 0);
    EXPECT_EQ(bv::CameraManager::getInstance().getCount(), 0);
    EXPECT_EQ(bv::TimerManager::getInstance().getCount(), 0);
    EXPECT_FALSE(bv::EventManager::getInstance().hasRegisteredEvents());
    EXPECT_EQ(game.getLastFrameTime(), 0);
    EXPECT_EQ(game.getLastDeltaTime(), 0);

    // A glyph in the custom colour is painted opaque black, not in last run's green.
    display.drawCh(bv::Vector(1, 1), 'a', bv::CUSTOM_COLOR);
    ASSERT_EQ(display.getQueuedVertexCount(), 12u);
    EXPECT_EQ(display.getQueuedVertexColor(6), OPAQUE_BLACK);
}

// On the desktop, where the loop really sleeps out each frame's time.
using DesktopGameManagerTest = DesktopFixture;

TEST_F(DesktopGameManagerTest, FrameLoopCountsStepsAndFinishesTheFrameThatEndsIt) {
    GameManager& game = GameManager::getInstance();
    std::vector<Sighting> journal;
    Probe* probe = new Probe(&journal);
    probe->onEvent = [&](const bv::Event* event) {
        const auto* step = dynamic_cast<const bv::EventStep*>(event);
        if (step != nullptr && step->getStepCount() == 2) {
            game.setGameOver(true);
        }
    };
    bv::EventManager::getInstance().registerEvent(probe, bv::STEP_EVENT);

    game.run();
    EXPECT_TRUE(game.getGameOver());
    std::vector<std::string> order;
    std::vector<unsigned long long> steps;
    for (const Sighting& seen : journal) {
        order.push_back(seen.type);
        if (seen.type == bv::STEP_EVENT) {
            steps.push_back(seen.step);
        }
    }
    // The frame whose step ended the game is still drawn; no step follows.
    EXPECT_EQ(steps, (std::vector<unsigned long long>{0, 1, 2}));
    EXPECT_EQ(order, (std::vector<std::string>{"bv::step", "draw", "bv::step", "draw", "bv::step",
                                               "draw"}));

    // A frame sleeps up to the frame time, so frame ends lie at least 33 ms apart.
    EXPECT_GE(game.getLastDeltaTime(), 33000);
    EXPECT_GE(game.getLastFrameTime(), 0);
    EXPECT_LE(game.getLastFrameTime(), game.getLastDeltaTime());

    // A second run clears the flag and counts from 0 again.
    journal.clear();
    game.run();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front().step, 0u);
}

TEST_F(GameManagerTest, ObjectsMarkedDuringAStepAreNotDrawn) {
    GameManager& game = GameManager::getInstance();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    Probe* doomed = new Probe();
    Probe* stopper = new Probe();
    doomed->onEvent = [&](const bv::Event*) { world.markForDelete(doomed); };
    stopper->onEvent = [&](const bv::Event*) { game.setGameOver(true); };
    bv::EventManager::getInstance().registerEvent(doomed, bv::STEP_EVENT);
    bv::EventManager::getInstance().registerEvent(stopper, bv::STEP_EVENT);
    game.run();
    EXPECT_EQ(world.AllObjectsCount(), 1);
    EXPECT_EQ(stopper->draws, 1);
}

// SIGTERM, SIGINT and SIGHUP while the frame loop runs close the game as its
// window's close button does: the "bv::quit" objects hear of it with the
// signal, the engine shuts down, the log ends with its end banner, run()
// returns and the program goes on; afterwards the signals do what they did.
TEST_F(GameManagerTest, AQuitSignalClosesTheGameAsItsWindowDoes) {
    GameManager& game = GameManager::getInstance();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        if (!game.isStarted()) {
            ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
        }
        std::vector<int> heard;
        std::vector<unsigned long long> steps;
        Probe* probe = new Probe();
        probe->onEvent = [&](const bv::Event* event) {
            if (const auto* quit = dynamic_cast<const bv::EventQuit*>(event)) {
                heard.push_back(quit->getSignal());
            } else if (const auto* step = dynamic_cast<const bv::EventStep*>(event)) {
                steps.push_back(step->getStepCount());
                if (step->getStepCount() == 2) {
                    std::raise(signal);
                }
            }
        };
        bv::EventManager::getInstance().registerEvent(probe, bv::STEP_EVENT);
        bv::EventManager::getInstance().registerEvent(probe, bv::QUIT_EVENT);
        // What the signal did before (a shell may start a background test
        // with SIGINT ignored) is what it must do after.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        game.run();
        EXPECT_EQ(heard, std::vector<int>{signal});
        EXPECT_EQ(steps, (std::vector<unsigned long long>{0, 1, 2})) << "answered in its frame";
        EXPECT_FALSE(game.isStarted());
        EXPECT_EQ(startedFlags(), std::vector<bool>(8, false));
        std::ifstream log(bv::LogManager::getInstance().getLogPath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        EXPECT_TRUE(text.ends_with("---brevane log end---\n\n")) << text;
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before.sa_handler) << "put back once the loop ends";
    }
}

// Closing the window sends the same, with no signal.
TEST_F(GameManagerTest, ClosingTheWindowTellsTheQuitObjectsThenShutsDown) {
    std::vector<int> heard;
    Probe* probe = new Probe();
    probe->onEvent = [&](const bv::Event* event) {
        if (const auto* quit = dynamic_cast<const bv::EventQuit*>(event)) {
            heard.push_back(quit->getSignal());
            EXPECT_TRUE(bv::WorldManager::getInstance().isStarted()) << "before the shut-down";
        }
    };
    bv::EventManager::getInstance().registerEvent(probe, bv::QUIT_EVENT);
    bv::PlatformEvent closed;
    closed.type = bv::PlatformEvent::CLOSED;
    EXPECT_FALSE(bv::InputManager::getInstance().handlePlatformEvent(closed));
    EXPECT_EQ(heard, std::vector<int>{0});
    EXPECT_FALSE(GameManager::getInstance().isStarted());
}

// A frame ended with any work time at all, a hostile one too, is recorded
// within the 32 bits the frame time has and sleeps within one frame.
TEST_F(GameManagerTest, AnyWorkTimeEndsAFrame) {
    GameManager& game = GameManager::getInstance();
    const struct {
        long long work;
        int recorded;
    } cases[] = {{LLONG_MIN, INT_MIN}, {-5'000'000, -5'000'000}, {LLONG_MAX, INT_MAX}};
    for (const auto& c : cases) {
        game.endFrame(c.work, true);
        EXPECT_EQ(game.getLastFrameTime(), c.recorded) << c.work;
    }
}

} // namespace
