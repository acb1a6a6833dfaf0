#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventMouse.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/RealClock.h"
#include "engine/TimerEvent.h"
#include "engine/TimerManager.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/common/GameFixture.h"

namespace {

namespace K = bv::Keyboard;

// Writes down every step (with the engine's time it saw), key and mouse
// button event it is given.
class Watcher : public bv::Object {
public:
    Watcher() {
        setSolidness(bv::SPECTRAL);
        bv::EventManager& events = bv::EventManager::getInstance();
        events.registerEvent(this, bv::STEP_EVENT);
        events.registerEvent(this, bv::KEYBOARD_EVENT);
        events.registerEvent(this, bv::MSE_EVENT);
        events.registerEvent(this, bv::TIMER_EVENT);
    }
    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            stepTimes.push_back(clock.split());
            return 1;
        }
        if (event->getType() == bv::TIMER_EVENT) {
            ++timerFirings;
            return 1;
        }
        if (const auto* key = dynamic_cast<const bv::EventKeyboard*>(event)) {
            seen.push_back(
                std::string(key->getKeyboardAction() == bv::KEY_PRESSED ? "press " : "release ") +
                std::to_string(key->getKey()));
            return 1;
        }
        if (const auto* mouse = dynamic_cast<const bv::EventMouse*>(event)) {
            if (mouse->getMouseAction() == bv::MOUSE_PRESSED) {
                seen.push_back("button " + std::to_string(mouse->getMouseButton()));
            }
            return 1;
        }
        return 0;
    }
    int draw() override { return 0; }

    std::vector<long long> stepTimes;
    std::vector<std::string> seen;
    int timerFirings = 0;

private:
    bv::Clock clock;
};

std::string press(K::Key key) {
    return "press " + std::to_string(key);
}
std::string release(K::Key key) {
    return "release " + std::to_string(key);
}

class PauseTest : public GameFixture {
protected:
    static bv::GameManager& game() { return bv::GameManager::getInstance(); }
    static bv::HeadlessPlatform& headless() { return bv::HeadlessPlatform::getInstance(); }
};

TEST_F(PauseTest, APausedGameRunsNoFrameAndItsTimeStandsStill) {
    auto* watcher = new Watcher();
    // A timer of four frames, started now.
    bv::TimerManager& timers = bv::TimerManager::getInstance();
    ASSERT_EQ(timers.addTimer("four frames", 4 * 33000, true), 0);
    timers.getTimer("four frames")->start();
    game().runFrames(3);
    const unsigned long long nextFrame = game().getNextFrame();
    const long long timeBefore = watcher->stepTimes.back();

    game().setPaused(true);
    EXPECT_TRUE(game().isPaused());
    // Taken while paused, a focus loss and a move wait; no frame runs.
    headless().loseFocus();
    EXPECT_EQ(game().runFrames(20), 20);
    EXPECT_EQ(game().getNextFrame(), nextFrame);
    EXPECT_EQ(watcher->stepTimes.size(), 3u);
    EXPECT_EQ(watcher->timerFirings, 0);

    // The press that ends the pause lets the frame run, but no object sees
    // it or its release; the frame after the pause is one frame after the
    // last one before it.
    headless().tapKey(K::W);
    EXPECT_EQ(game().runFrames(1), 1);
    EXPECT_FALSE(game().isPaused());
    EXPECT_EQ(game().getNextFrame(), nextFrame + 1);
    ASSERT_EQ(watcher->stepTimes.size(), 4u);
    EXPECT_EQ(watcher->stepTimes.back() - timeBefore, 33000);
    EXPECT_EQ(watcher->timerFirings, 0);
    // The timer's fourth frame of play: it fires as if no pause had been.
    game().runFrames(1);
    EXPECT_EQ(watcher->timerFirings, 1);
    EXPECT_TRUE(watcher->seen.empty());
}

TEST_F(PauseTest, InputThatCameDuringAPauseReachesTheGameAfterItInOrder) {
    auto* watcher = new Watcher();
    headless().pressKey(K::D);
    game().runFrames(1);
    ASSERT_EQ(watcher->seen, std::vector<std::string>{press(K::D)});
    watcher->seen.clear();

    game().setPaused(true);
    // D let go while paused, then a click ends the pause; the key pressed
    // after it is the game's again.
    headless().releaseKey(K::D);
    game().runFrames(2);
    headless().pressMouseButton(bv::Mouse::LEFT);
    headless().pressKey(K::A);
    headless().releaseMouseButton(bv::Mouse::LEFT);
    game().runFrames(1);
    EXPECT_FALSE(game().isPaused());
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{release(K::D), press(K::A)}));

    // The release of the key that ended a pause is dropped with its press,
    // even when it comes frames later.
    watcher->seen.clear();
    game().setPaused(true);
    headless().pressKey(K::S);
    game().runFrames(2);
    headless().releaseKey(K::S);
    headless().releaseKey(K::A);
    game().runFrames(1);
    EXPECT_EQ(watcher->seen, std::vector<std::string>{release(K::A)});
}

TEST_F(PauseTest, AClosedWindowEndsThePauseAndClosesTheGame) {
    new Watcher();
    game().setPaused(true);
    headless().requestClose();
    game().runFrames(5);
    EXPECT_FALSE(game().isStarted());
    EXPECT_FALSE(game().isPaused());
}

// The steady clock, not the headless platform's: the engine's time stands
// still while paused and goes on from there, leaving the pause out.
TEST(PausedClock, StandsStillAndLeavesThePauseOut) {
    bv::Clock clock;
    bv::Clock::pauseTime();
    const long long atPause = clock.split();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(clock.split(), atPause);
    EXPECT_TRUE(bv::Clock::isTimePaused());
    bv::RealClock sinceResume;
    bv::Clock::resumeTime();
    const long long afterResume = clock.split();
    const long long realSinceResume = sinceResume.split();
    EXPECT_GE(afterResume, atPause);
    EXPECT_LE(afterResume - atPause, realSinceResume + 1);
    EXPECT_FALSE(bv::Clock::isTimePaused());
}

} // namespace
