/*
 * Checks timers against the real clock: a test starts timers, advances them through update() in a
 * loop of short sleeps, and reads what the recorder received. A due timer sends a TimerEvent
 * through the event manager to the recorder, which the world manager owns, so those managers have
 * to run too. Wait times are given in microseconds while reported times are in milliseconds:
 * 100000 comes back as at least 100. Lower bounds on times are tight, upper ones leave room for
 * slow frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/EventManager.h"
#include "engine/Timer.h"
#include "engine/TimerEvent.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

long long msSince(SteadyClock::time_point start) {
    return std::chrono::duration_cast<Ms>(SteadyClock::now() - start).count();
}

// Timers, and the event and world managers their events travel through.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bv::WorldManager::getInstance().startUp(), 0);
        ASSERT_EQ(bv::EventManager::getInstance().startUp(), 0);
        ASSERT_EQ(timers().startUp(), 0);
        // The Recorder constructor registers for timer events with the event manager, so it is
        // made after that manager has started.
        recorder = new presentation::Recorder({bv::TIMER_EVENT});
    }

    // Timers stop first, so nothing fires into managers that are going away. The world manager
    // goes before the event manager, which keeps the latter up while the recorder is destroyed.
    void TearDown() override {
        timers().shutDown();
        bv::WorldManager::getInstance().shutDown();
        bv::EventManager::getInstance().shutDown();
    }

    static bv::TimerManager& timers() { return bv::TimerManager::getInstance(); }

    // Advances the timers like the frame loop, every 2 ms, for `duration`.
    static void runFrames(Ms duration) {
        const auto end = SteadyClock::now() + duration;
        while (SteadyClock::now() < end) {
            timers().update();
            std::this_thread::sleep_for(Ms(2));
        }
    }

    presentation::Recorder* recorder = nullptr; // owned by the world manager
};

TEST_F(TimerTest, OneShotFiresOnceAfterItsWaitTime) {
    ASSERT_EQ(timers().addTimer("once", 100000, false), 0);
    // Taken before start(), so firedAt can only come out longer than the timer's own waiting, not
    // shorter, and the bound of 100 holds.
    const auto start = SteadyClock::now();
    timers().getTimer("once")->start();
    long long firedAt = -1;
    // Keeps updating to 600 ms although the timer is due at 100, so that a wrong second firing
    // would show up in the count.
    while (msSince(start) < 600) {
        timers().update();
        if (firedAt < 0 && !recorder->events.empty()) {
            firedAt = msSince(start);
        }
        std::this_thread::sleep_for(Ms(2));
    }
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_GE(firedAt, 100);
    EXPECT_EQ(recorder->events[0].timerName, "once");
    EXPECT_GE(recorder->events[0].timerElapsed, 100u);
    EXPECT_LT(recorder->events[0].timerElapsed, 600u);
    const bv::Timer* timer = timers().getTimer("once");
    EXPECT_TRUE(timer->getFinished());
    EXPECT_FALSE(timer->getRunning());
    EXPECT_EQ(timer->getFinishedTime(), recorder->events[0].timerElapsed);
}

TEST_F(TimerTest, LoopFiresOncePerWaitTime) {
    ASSERT_EQ(timers().addTimer("tick", 50000, true), 0);
    timers().getTimer("tick")->start();
    const auto start = SteadyClock::now();
    runFrames(Ms(520));
    const long long ran = msSince(start);
    const auto fired = static_cast<long long>(recorder->events.size());
    // Never ahead of the clock, and late firings are caught up on, so a slow
    // frame here and there does not make the loop drift to fewer firings.
    EXPECT_LE(fired, ran / 50);
    EXPECT_GE(fired, 8);
    const bv::Timer* timer = timers().getTimer("tick");
    EXPECT_TRUE(timer->getRunning());
    EXPECT_FALSE(timer->getFinished());
    for (const presentation::Heard& heard : recorder->events) {
        EXPECT_EQ(heard.timerName, "tick");
    }
}

TEST_F(TimerTest, PausePostponesTheFiringByItsLength) {
    ASSERT_EQ(timers().addTimer("later", 100000, false), 0);
    bv::Timer* timer = timers().getTimer("later");
    const auto start = SteadyClock::now();
    timer->start();
    runFrames(Ms(40));
    timer->pause();
    EXPECT_TRUE(timer->getPaused());
    runFrames(Ms(150)); // well past the wait time, but paused
    EXPECT_TRUE(recorder->events.empty());
    timer->resume();
    EXPECT_FALSE(timer->getPaused());
    long long firedAt = -1;
    // Of the 100 ms about 40 ran before the pause, so roughly 60 are left after resume(). The 1000
    // ms limit ends the loop if the timer does not fire.
    while (firedAt < 0 && msSince(start) < 1000) {
        timers().update();
        if (!recorder->events.empty()) {
            firedAt = msSince(start);
        }
        std::this_thread::sleep_for(Ms(2));
    }
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_GE(firedAt, 250); // 100 ms of running plus the 150 ms pause
    // The reported time is the running time, pauses left out.
    EXPECT_GE(recorder->events[0].timerElapsed, 100u);
    // Firing at 252 ms with 102 ms of running time passes, as 102 is below 152; a reported time
    // that included the 150 ms pause would be about 252 and fail.
    EXPECT_LT(recorder->events[0].timerElapsed, static_cast<unsigned long long>(firedAt - 100));
}

TEST_F(TimerTest, PauseAndResumeOnlyWhereTheyApply) {
    // A timer of its own, outside the manager, is enough here: update() is called directly and
    // returns 0 when the timer does not fire.
    bv::Timer timer("t", 1000);
    timer.pause(); // not running: no effect
    EXPECT_FALSE(timer.getPaused());
    timer.start();
    timer.resume(); // not paused: no effect
    EXPECT_FALSE(timer.getPaused());
    timer.pause();
    timer.pause();
    EXPECT_TRUE(timer.getPaused());
    EXPECT_EQ(timer.update(), 0); // paused timers never fire
    timer.stop();
    EXPECT_FALSE(timer.getRunning());
    EXPECT_FALSE(timer.getPaused());
}

// The wait of 10 seconds is far out of reach, so the timer ends only through stop(). getFinished()
// is true afterwards all the same: it says that the timer has ended, not that an event was sent.
// reset() clears both the flag and the time.
TEST_F(TimerTest, StopRecordsTheTimeWithoutAnEvent) {
    ASSERT_EQ(timers().addTimer("stopped", 10000000, false), 0);
    bv::Timer* timer = timers().getTimer("stopped");
    timer->start();
    runFrames(Ms(30));
    timer->stop();
    EXPECT_GE(timer->getFinishedTime(), 30u);
    EXPECT_TRUE(timer->getFinished());
    runFrames(Ms(10));
    EXPECT_TRUE(recorder->events.empty());
    timer->reset();
    EXPECT_FALSE(timer->getFinished());
    EXPECT_EQ(timer->getFinishedTime(), 0u);
}

// The recorded time is running time: a timer stopped in the middle of a pause
// leaves that pause out, as it leaves out the pauses already over.
TEST_F(TimerTest, StoppingDuringAPauseLeavesThatPauseOut) {
    bv::Timer timer("paused at the end", 10000000);
    timer.start();
    std::this_thread::sleep_for(Ms(30));
    timer.pause();
    std::this_thread::sleep_for(Ms(60));
    timer.resume();
    std::this_thread::sleep_for(Ms(30));
    timer.pause();
    std::this_thread::sleep_for(Ms(400));
    timer.stop();
    // Running time is 30 + 30 = 60 ms around a closed pause of 60 ms. Counting the open pause of
    // 400 ms would give at least 460 and break the upper bound.
    EXPECT_GE(timer.getFinishedTime(), 60u);
    EXPECT_LT(timer.getFinishedTime(), 400u);
    EXPECT_TRUE(timer.getFinished());
    EXPECT_FALSE(timer.getPaused());
}

TEST_F(TimerTest, UnstartedTimersNeverFire) {
    ASSERT_EQ(timers().addTimer("idle"), 0);
    ASSERT_EQ(timers().addTimer("idle too", 1000, true), 0);
    timers().getTimer("idle too")->setWaitTime(2000); // setWaitTime stops it again
    runFrames(Ms(30));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(timers().getTimer("idle")->getRunning());
    EXPECT_EQ(timers().getTimer("idle too")->getWaitTime(), 2000u);
    EXPECT_TRUE(timers().getTimer("idle too")->getLoop());
}

TEST_F(TimerTest, NamesAreUnique) {
    EXPECT_TRUE(timers().isEmpty());
    EXPECT_EQ(timers().addTimer("a"), 0);
    EXPECT_EQ(timers().addTimer("a"), -1);
    EXPECT_EQ(timers().addTimer("a", 5, true), -1);
    EXPECT_EQ(timers().addTimer("b", 5, true), 0);
    EXPECT_EQ(timers().addTimer("c"), 0);
    EXPECT_EQ(timers().getCount(), 3);
    EXPECT_EQ(timers().removeTimer("missing"), -1);
    EXPECT_EQ(timers().removeTimer("a"), 0); // "c" moves into its place
    EXPECT_EQ(timers().getTimer("a"), nullptr);
    ASSERT_NE(timers().getTimer("c"), nullptr);
    EXPECT_EQ(timers().getTimer("c")->getName(), "c");
    EXPECT_EQ(timers().getTimer("b")->getWaitTime(), 5u);
    EXPECT_EQ(timers().getCount(), 2);
    EXPECT_EQ(timers().clear(), 0);
    EXPECT_EQ(timers().getCount(), 0);
    EXPECT_TRUE(timers().isEmpty());
}

TEST_F(TimerTest, HandlersMayRemoveTimersMidUpdate) {
    ASSERT_EQ(timers().addTimer("first", 1000, false), 0);
    ASSERT_EQ(timers().addTimer("second", 1000, false), 0);
    ASSERT_EQ(timers().addTimer("third", 1000, false), 0);
    for (const char* name : {"first", "second", "third"}) {
        timers().getTimer(name)->start();
    }
    // Removes the very timer whose event is being handled, while update() is still walking the
    // list, and adds another that is not started.
    recorder->onEvent = [](const presentation::Heard& heard) {
        if (heard.timerName == "first") {
            bv::TimerManager::getInstance().removeTimer("first");
            bv::TimerManager::getInstance().addTimer("added");
        }
    };
    // 5 ms is well past the 1 ms wait, so the three timers are due in the same update().
    std::this_thread::sleep_for(Ms(5));
    EXPECT_EQ(timers().update(), 0);
    std::vector<std::string> names;
    for (const presentation::Heard& heard : recorder->events) {
        names.push_back(heard.timerName);
    }
    // "third" moved into the removed timer's slot, which was already walked past.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    // "third" is still running and long due, so it fires on this walk. "added" was not started and
    // stays silent, and the count is 3 again after one removal and one addition.
    timers().update();
    EXPECT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events.back().timerName, "third");
    EXPECT_EQ(timers().getCount(), 3);
}

TEST_F(TimerTest, StoppedManagerRefuses) {
    ASSERT_EQ(timers().addTimer("gone"), 0);
    timers().shutDown();
    // -1 tells a stopped manager from an empty one, which counts 0; isEmpty() is true for both.
    EXPECT_EQ(timers().getCount(), -1);
    EXPECT_EQ(timers().update(), -1);
    EXPECT_TRUE(timers().isEmpty());
    EXPECT_EQ(timers().clear(), -1);
    EXPECT_EQ(timers().addTimer("x"), -1);
    EXPECT_EQ(timers().addTimer("x", 1, false), -1);
    EXPECT_EQ(timers().removeTimer("gone"), -1);
    EXPECT_EQ(timers().getTimer("gone"), nullptr);
    ASSERT_EQ(timers().startUp(), 0);
    EXPECT_EQ(timers().startUp(), -1);
    EXPECT_EQ(timers().getCount(), 0); // start-up begins empty
}

// Plain TEST without the fixture, because an event can be built and read with no manager running.
TEST(TimerEventTest, Defaults) {
    const bv::TimerEvent event;
    EXPECT_EQ(event.getType(), "bv::Timer");
    EXPECT_EQ(event.getTimerName(), "undefined_timer");
    EXPECT_EQ(event.getTimerElapsed(), 0u);
    const bv::TimerEvent named("n", 7);
    EXPECT_EQ(named.getTimerName(), "n");
    EXPECT_EQ(named.getTimerElapsed(), 7u);
}

} // namespace
