#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputManager.h"
#include "engine/Platform.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/common/GameFixture.h"

// Key repeat is a game's setting, handed to the platform (whose window does
// the repeating) at every start-up and whenever it changes.

namespace {

// A platform that only writes down what the engine asks of its key repeat.
class KeyRepeatRecorder : public bv::Platform {
public:
    KeyRepeatRecorder() : Platform(bv::PlatformType::HEADLESS) {}
    std::vector<bool> asked;

private:
    int open(const bv::WindowSettings&, std::string&) override { return 0; }
    void close() override {}
    void applyKeyRepeat(bool enabled) override { asked.push_back(enabled); }
    void draw(const bv::FrameBatch&) override {}
    void display() override {}
    void clear(unsigned int) override {}
    void endFrame(int, int, bool) override {}
};

// The engine started headless, with the recorder standing in for the
// platform the input manager talks to.
class KeyRepeatTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        bv::setRunningPlatform(&recorder);
    }
    void TearDown() override {
        input().setKeyRepeat(false); // a setting: it would outlive the test
        bv::setRunningPlatform(&bv::HeadlessPlatform::getInstance());
        GameFixture::TearDown();
    }
    static bv::InputManager& input() { return bv::InputManager::getInstance(); }

    KeyRepeatRecorder recorder;
};

TEST_F(KeyRepeatTest, IsOffUntilTurnedOnAndTheSettingHoldsAcrossStartUps) {
    EXPECT_FALSE(input().getKeyRepeat());
    input().shutDown();
    ASSERT_EQ(input().startUp(), 0);
    EXPECT_EQ(recorder.asked, std::vector<bool>{false});

    input().setKeyRepeat(true);
    EXPECT_EQ(recorder.asked, (std::vector<bool>{false, true}));
    // Started again, the input manager keeps the game's choice.
    input().shutDown();
    ASSERT_EQ(input().startUp(), 0);
    EXPECT_EQ(recorder.asked, (std::vector<bool>{false, true, true}));

    // Made while stopped, the setting waits for the start-up.
    input().shutDown();
    input().setKeyRepeat(false);
    EXPECT_EQ(recorder.asked.size(), 3u);
    EXPECT_FALSE(input().getKeyRepeat());
    input().setKeyRepeat(true);
    ASSERT_EQ(input().startUp(), 0);
    EXPECT_EQ(recorder.asked, (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(input().getKeyRepeat());
}

} // namespace
