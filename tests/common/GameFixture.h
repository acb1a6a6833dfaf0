#pragma once
#include <gtest/gtest.h>

#include "engine/GameManager.h"
#include "engine/Platform.h"

// Starts the whole engine for one test and stops it after, on the headless
// platform: no display is needed, each frame's cells can be read back from
// bv::HeadlessPlatform, and the engine's time (every bv::Clock and timer)
// moves exactly 33 ms when a frame ends (GameManager::runFrames, or
// GameManager::endFrame at the end of a frame run by hand) and never
// otherwise, so tests run frames instead of sleeping. Tests of the real
// window derive from DesktopFixture instead.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bv::GameManager& game = bv::GameManager::getInstance();
        ASSERT_EQ(game.setPlatform(platform()), 0);
        ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    }

    void TearDown() override {
        bv::GameManager::getInstance().shutDown();
        bv::clearPlatformChoice();
    }

    // The platform the engine starts on.
    virtual bv::PlatformType platform() const { return bv::PlatformType::HEADLESS; }
};
