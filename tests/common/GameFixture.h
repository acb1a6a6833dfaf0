#pragma once
#include <gtest/gtest.h>

#include "engine/GameManager.h"

// Starts the whole engine (window included) for one test and stops it after.
// Tests using it need a display: run them through scripts/with-display.sh.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        bv::GameManager& game = bv::GameManager::getInstance();
        ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    }

    void TearDown() override { bv::GameManager::getInstance().shutDown(); }
};
