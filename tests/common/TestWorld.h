#pragma once
#include <gtest/gtest.h>

#include "engine/WorldManager.h"
#include "game/GameAssets.h"
#include "tests/common/GameFixture.h"

// The whole engine with the game's sprites loaded, so every map object, the
// owl and the enemies have their real one-tile box (two columns by one row).
class TestWorld : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        loadResources();
    }

    static bv::WorldManager& world() { return bv::WorldManager::getInstance(); }
};
