#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/InputTimeline.h"
#include "engine/Platform.h"
#include "engine/Recording.h"
#include "engine/RecordingFile.h"
#include "engine/headless/HeadlessPlatform.h"
#include "game/GameAssets.h"
#include "game/HighScores.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/ScreenFlow.h"
#include "tools/GeneratedPlayer.h"

// Plays whole runs of the game headless with a made-up player, recording
// them as the game records every run, for tests that replay them.
class RecordedRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::remove(HIGH_SCORE_FILE.c_str());
        std::filesystem::remove_all(highScoreRecordingsFolder());
    }

    void TearDown() override {
        bv::GameManager::getInstance().shutDown();
        bv::HeadlessPlatform::getInstance().setThreadsAvailable(true);
        bv::HeadlessPlatform::getInstance().setSharedStepFrames(0);
        bv::HeadlessPlatform::getInstance().setCoroutinesAvailable(false);
        bv::clearPlatformChoice();
        setChosenRunSeed(std::nullopt);
        setRunRecordingFile("");
        std::remove(recordingFile().c_str());
        std::remove(HIGH_SCORE_FILE.c_str());
        std::filesystem::remove_all(highScoreRecordingsFolder());
    }

    static std::string recordingFile() {
        return "run-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               ".bvrec";
    }

    // One run from the title screen through the owl's death and its death
    // screen back to the next title screen, played by the player of
    // `playerSeed` with run seed `runSeed`; the game's recording of it.
    static bv::Recording play(std::uint32_t playerSeed, std::uint32_t runSeed,
                              int maxFrames = 60000) {
        bv::GameManager& game = bv::GameManager::getInstance();
        EXPECT_EQ(game.setPlatform(bv::PlatformType::HEADLESS), 0);
        EXPECT_EQ(game.startUp(false), 0) << game.getFailedManager();
        loadResources();
        setChosenRunSeed(runSeed);
        setRunRecordingFile(recordingFile());

        bv::InputTimeline timeline;
        bv::InputManager::getInstance().setTimeline(&timeline);
        showTitleScreen();
        GeneratedPlayer player(playerSeed);
        for (int frame = 0; frame < maxFrames && !player.isDone(); ++frame) {
            player.plan(timeline, game.getNextFrame());
            game.runFrames(1);
        }
        EXPECT_TRUE(player.isDone()) << "the run did not end in " << maxFrames << " frames";
        game.shutDown();

        bv::Recording recording;
        std::string error;
        EXPECT_TRUE(bv::loadRecording(recordingFile(), recording, error)) << error;
        return recording;
    }
};
