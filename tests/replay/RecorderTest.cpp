#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/Recorder.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/common/GameFixture.h"

namespace {

// What a game on the engine sees of the world outside, each frame: the
// clock (read twice, with live time moving in between), a yes or no from
// outside, a number and some bytes; all written down, and drawn.
struct Seen {
    long long first = 0;
    long long second = 0;
    bool ready = false;
    unsigned long long number = 0;
    std::string bytes;
    bool operator==(const Seen& other) const = default;
};

// The live world outside: what it answers at each frame, changed between
// recording and replaying to show the replay never asks it.
struct Outside {
    int answers = 0;
    unsigned long long nextNumber = 7;
};
Outside outside;
std::vector<Seen> seen;

class Probe : public bv::Object {
public:
    Probe() {
        setSolidness(bv::SPECTRAL);
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
    }
    int eventHandler(const bv::Event* event) override {
        if (event->getType() != bv::STEP_EVENT) {
            return 0;
        }
        bv::Recorder& recorder = bv::Recorder::getInstance();
        Seen now;
        now.first = clock.split();
        // Live time moves within the frame; the game's clocks do not see it.
        bv::Clock::advanceManualTime(5000);
        now.second = clock.split();
        now.ready = recorder.happened(5, (++steps + outside.answers) % 4 == 0);
        now.number = recorder.exchangeNumber(6, [] { return outside.nextNumber++; });
        now.bytes = recorder.exchangeBytes(7, [this] { return steps + outside.answers < 6 ? "early" : "late"; });
        seen.push_back(now);
        return 1;
    }
    int draw() override {
        const Seen& last = seen.back();
        return bv::DisplayManager::getInstance().drawString(
            bv::Vector(1, 1), std::to_string(last.first) + " " + last.bytes, bv::LEFT_JUSTIFIED,
            bv::WHITE, bv::TOP_ALIGNED);
    }

private:
    bv::Clock clock;
    int steps = 0;
};

class RecorderTest : public GameFixture {
protected:
    void TearDown() override {
        bv::Recorder::getInstance().setOutcomeSource(nullptr);
        GameFixture::TearDown();
    }

    // Starts recording a probe, into `made` when the recording ends.
    static void startRecordingAProbe(bv::Recording& made) {
        bv::Recorder::Settings settings;
        settings.gameName = "probe";
        settings.whenFinished = [&made](bv::Recording& recording) { made = recording; };
        bv::Recorder::getInstance().setOutcomeSource([] { return std::to_string(seen.size()); });
        ASSERT_EQ(bv::Recorder::getInstance().startRecording(settings), 0);
        new Probe();
    }

    // Starts the engine and a replay of a probe's recording.
    static void startReplaying(const bv::Recording& recording) {
        ASSERT_EQ(game().startUp(false), 0);
        std::string error;
        ASSERT_EQ(bv::Recorder::getInstance().startReplay(recording, [] { new Probe(); }, false,
                                                          error),
                  0)
            << error;
    }

    // Records `frames` frames of a probe, with a key pressed on the third.
    bv::Recording record(int frames) {
        bv::Recording made;
        startRecordingAProbe(made);
        game().runFrames(2);
        bv::HeadlessPlatform::getInstance().tapKey(bv::Keyboard::W);
        game().runFrames(frames - 2);
        game().shutDown();
        return made;
    }

    static bv::GameManager& game() { return bv::GameManager::getInstance(); }
};

TEST_F(RecorderTest, AReplayGivesTheGameWhatTheRecordedRunSawWithoutAskingTheWorld) {
    outside = Outside();
    seen.clear();
    const bv::Recording recording = record(25);
    const std::vector<Seen> recorded = seen;
    ASSERT_EQ(recorded.size(), 25u);
    // The clock stood still within each frame, and moved a frame at a time.
    for (const Seen& frame : recorded) {
        EXPECT_EQ(frame.first, frame.second);
    }
    EXPECT_EQ(recorded[1].first - recorded[0].first, 33000 + 5000);
    ASSERT_EQ(recording.frames.size(), 25u);
    EXPECT_EQ(recording.frames[2].events.size(), 2u);
    EXPECT_EQ(recording.outcome, "25");

    // The world outside now answers otherwise; the replay must not notice.
    outside.answers = 1001;
    outside.nextNumber = 99;
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(startReplaying(recording));
    game().runFrames(INT_MAX);
    EXPECT_EQ(bv::Recorder::getInstance().getReplayState(), bv::Recorder::ReplayState::FINISHED)
        << bv::Recorder::getInstance().getReplayMessage();
    EXPECT_EQ(seen, recorded);
    EXPECT_EQ(outside.nextNumber, 99u);
}

TEST_F(RecorderTest, APauseLeavesNoTraceInTheRecordingAndTheRunReplaysExactly) {
    outside = Outside();
    seen.clear();
    bv::Recording recording;
    ASSERT_NO_FATAL_FAILURE(startRecordingAProbe(recording));
    game().runFrames(5);
    // Ten seconds go by while the game is paused; a key goes on.
    game().setPaused(true);
    game().runFrames(3);
    bv::Clock::advanceManualTime(10000000);
    bv::HeadlessPlatform::getInstance().tapKey(bv::Keyboard::SPACE);
    game().runFrames(5);
    game().shutDown();
    const std::vector<Seen> recorded = seen;

    ASSERT_EQ(recording.frames.size(), 10u);
    for (std::size_t frame = 1; frame < recording.frames.size(); ++frame) {
        EXPECT_EQ(recording.frames[frame].timeDelta, 33000 + 5000) << "frame " << frame;
        EXPECT_TRUE(recording.frames[frame].events.empty()) << "frame " << frame;
    }
    EXPECT_EQ(recorded[5].first - recorded[4].first, 33000 + 5000);

    seen.clear();
    ASSERT_NO_FATAL_FAILURE(startReplaying(recording));
    game().runFrames(INT_MAX);
    EXPECT_EQ(bv::Recorder::getInstance().getReplayState(), bv::Recorder::ReplayState::FINISHED)
        << bv::Recorder::getInstance().getReplayMessage();
    EXPECT_EQ(seen, recorded);
}

TEST_F(RecorderTest, AReplayThatAsksForSomethingElseStopsThere) {
    outside = Outside();
    seen.clear();
    bv::Recording recording = record(25);
    // The recorded run was asked for a number on frame 12; say it was bytes.
    for (bv::RecordedFact& fact : recording.frames[12].facts) {
        if (fact.kind == bv::RecordedFact::NUMBER) {
            fact.kind = bv::RecordedFact::BYTES;
        }
    }
    ASSERT_NO_FATAL_FAILURE(startReplaying(recording));
    game().runFrames(INT_MAX);
    EXPECT_EQ(bv::Recorder::getInstance().getReplayState(),
              bv::Recorder::ReplayState::OUT_OF_SYNC);
    EXPECT_EQ(bv::Recorder::getInstance().getReplayMessage().rfind(
                  "replay out of sync at frame 12: the game asked for a number of channel 6", 0),
              0u)
        << bv::Recorder::getInstance().getReplayMessage();
}

TEST_F(RecorderTest, AReplayThatEndsEarlyOrGoesOnPastTheEndIsOutOfSync) {
    outside = Outside();
    seen.clear();
    bv::Recording recording = record(25);
    bv::Recorder& recorder = bv::Recorder::getInstance();

    // The game stops after 10 of the 25 recorded frames.
    ASSERT_NO_FATAL_FAILURE(startReplaying(recording));
    game().runFrames(10);
    game().shutDown();
    EXPECT_EQ(recorder.getReplayState(), bv::Recorder::ReplayState::OUT_OF_SYNC);
    EXPECT_NE(recorder.getReplayMessage().find("ended before the recording's end"),
              std::string::npos)
        << recorder.getReplayMessage();

    // The recording says the run ended within its last frame (the game began
    // anew there); the replayed run goes on to that frame's end instead.
    recording.end = bv::RecordingEnd::IN_FRAME;
    ASSERT_NO_FATAL_FAILURE(startReplaying(recording));
    game().runFrames(INT_MAX);
    EXPECT_EQ(recorder.getReplayState(), bv::Recorder::ReplayState::OUT_OF_SYNC);
    EXPECT_NE(recorder.getReplayMessage().find("ended within this frame"), std::string::npos)
        << recorder.getReplayMessage();
}

} // namespace
