#include <gtest/gtest.h>

#include "engine/GameManager.h"
#include "engine/TimerManager.h"
#include "tests/common/GameFixture.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

class TimerRestartTest : public GameFixture {};

// A one-shot timer that has fired can be started again, as often as a game
// likes, and each start fires once more after the whole wait (in frames of
// the headless platform's 33 ms: the 5th frame after a start of 100 ms).
TEST_F(TimerRestartTest, AOneShotTimerStartedAgainAfterItFiredFiresAgain) {
    bv::GameManager& game = bv::GameManager::getInstance();
    bv::TimerManager& timers = bv::TimerManager::getInstance();
    auto* heard = new presentation::Recorder({bv::TIMER_EVENT});
    ASSERT_EQ(timers.addTimer("once", 100000, false), 0);
    for (int start = 1; start <= 3; ++start) {
        timers.getTimer("once")->start();
        game.runFrames(4);
        EXPECT_EQ(heard->events.size(), static_cast<std::size_t>(start - 1)) << "start " << start;
        game.runFrames(1);
        EXPECT_EQ(heard->events.size(), static_cast<std::size_t>(start)) << "start " << start;
        EXPECT_TRUE(timers.getTimer("once")->getFinished());
        game.runFrames(10); // and then no more until started again
        EXPECT_EQ(heard->events.size(), static_cast<std::size_t>(start)) << "start " << start;
    }
}

} // namespace
