#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/SlicedWork.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/common/GameFixture.h"

namespace {

// Work of three parts with a pause point after each of the first two; every
// part and every look of its caller is written down in order.
std::vector<std::string> trail;

void threeParts() {
    for (int part = 1; part <= 3; ++part) {
        trail.push_back("part " + std::to_string(part));
        if (part < 3) {
            bv::SlicedWork::pausePoint();
        }
    }
}

class SlicedWorkTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        trail.clear();
    }
    void TearDown() override {
        bv::HeadlessPlatform::getInstance().setCoroutinesAvailable(false);
        GameFixture::TearDown();
    }
};

TEST_F(SlicedWorkTest, StopsAtAPausePointOnceItsSliceIsSpentAndGoesOnFromThere) {
    bv::HeadlessPlatform::getInstance().setCoroutinesAvailable(true);
    bv::SlicedWork work(threeParts);
    ASSERT_TRUE(work.isSliced());
    // A slice of a microsecond is spent by every pause point.
    int resumes = 0;
    while (!work.resume(1)) {
        trail.push_back("frame " + std::to_string(++resumes));
    }
    EXPECT_TRUE(work.isDone());
    EXPECT_EQ(trail,
              (std::vector<std::string>{"part 1", "frame 1", "part 2", "frame 2", "part 3"}));
    EXPECT_TRUE(work.resume(1)) << "done stays done";

    // A slice of no time, and a long one, run it to its end at once.
    for (long long slice : {0LL, 60LL * 1000 * 1000}) {
        trail.clear();
        bv::SlicedWork whole(threeParts);
        EXPECT_TRUE(whole.resume(slice));
        EXPECT_EQ(trail.size(), 3u);
    }
}

TEST_F(SlicedWorkTest, RunsWholeWhereThePlatformCannotStopWorkAndIsFinishedWhenDestroyed) {
    {
        bv::SlicedWork work(threeParts);
        EXPECT_FALSE(work.isSliced());
        EXPECT_TRUE(work.resume(1));
        EXPECT_EQ(trail.size(), 3u);
    }
    trail.clear();
    bv::HeadlessPlatform::getInstance().setCoroutinesAvailable(true);
    {
        bv::SlicedWork work(threeParts);
        EXPECT_FALSE(work.resume(1));
        EXPECT_EQ(trail, std::vector<std::string>{"part 1"});
    }
    EXPECT_EQ(trail.size(), 3u) << "the work left in the middle ran to its end";
    // Outside any sliced work a pause point does nothing.
    bv::SlicedWork::pausePoint();
}

} // namespace
