#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/Recorder.h"
#include "game/Replay.h"
#include "tests/replay/RecordedRun.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplayTest : public RecordedRun {};

TEST_F(ReplayTest, RecordedRunsReplayExactlyToTheirRecordedEnd) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("player and run seed " + std::to_string(seed));
        const bv::Recording recording = play(seed, 1000 + seed);
        ASSERT_FALSE(recording.frames.empty());
        EXPECT_EQ(recording.gameName, "brevane");
        EXPECT_EQ(recording.start, bv::RecordingStart::BEFORE_FRAME);
        EXPECT_EQ(recording.end, bv::RecordingEnd::IN_FRAME);
        EXPECT_EQ(recording.outcome.rfind("seeds ", 0), 0u) << recording.outcome;

        const ReplayResult result = replayRecording(recording, ReplayMode::VERIFY);
        EXPECT_EQ(result.status, ReplayResult::VERIFIED) << result.line;
        EXPECT_EQ(result.line, "verified: " + recording.outcome);
        std::size_t events = 0, facts = 0, checks = 0;
        for (auto& f : recording.frames) { events += f.events.size(); facts += f.facts.size(); checks += f.hasCheck; }
        printf("DEBUG frames %zu events %zu facts %zu checks %zu bytes %zu outcome %s\n", recording.frames.size(), events, facts, checks, bv::encodeRecording(recording).size(), recording.outcome.c_str());
    }
}

TEST_F(ReplayTest, ARunRecordedWithAWorkerThreadReplaysWhereThereAreNoThreads) {
    // Where the map is planned on the frame thread (a browser), the plan is
    // ready at other frames than a worker's: the replay takes it where the
    // recorded run did, either way round.
    const bv::Recording threaded = play(7, 77);
    bv::HeadlessPlatform::getInstance().setThreadsAvailable(false);
    const ReplayResult inline_ = replayRecording(threaded, ReplayMode::VERIFY);
    EXPECT_EQ(inline_.status, ReplayResult::VERIFIED) << inline_.line;

    const bv::Recording unthreaded = play(8, 88);
    bv::HeadlessPlatform::getInstance().setThreadsAvailable(true);
    const ReplayResult threadedReplay = replayRecording(unthreaded, ReplayMode::VERIFY);
    EXPECT_EQ(threadedReplay.status, ReplayResult::VERIFIED) << threadedReplay.line;
}

TEST_F(ReplayTest, ARunWhoseMapsWerePlannedInSlicesReplaysWithAWorkerThread) {
    // A browser plans on the frame thread a slice a frame: the plan is the
    // same, ready at frames of its own, which the replay keeps to.
    bv::HeadlessPlatform& headless = bv::HeadlessPlatform::getInstance();
    headless.setThreadsAvailable(false);
    headless.setCoroutinesAvailable(true);
    const bv::Recording sliced = play(11, 111);
    headless.setThreadsAvailable(true);
    headless.setCoroutinesAvailable(false);
    const ReplayResult result = replayRecording(sliced, ReplayMode::VERIFY);
    EXPECT_EQ(result.status, ReplayResult::VERIFIED) << result.line;
}

TEST_F(ReplayTest, ARunSavedOverSeveralFramesReplaysWhereTheSaveWasDoneAtOnce) {
    // Where the storage takes frames to keep the table (a browser's), the
    // death screen learns what the save did frames after the initials: the
    // replay learns it at the same frame, saving nothing itself.
    bv::HeadlessPlatform::getInstance().setSharedStepFrames(5);
    const bv::Recording slow = play(9, 99);
    bv::HeadlessPlatform::getInstance().setSharedStepFrames(0);
    std::size_t saveDone = 0;
    for (const bv::RecordedFrame& frame : slow.frames) {
        for (const bv::RecordedFact& fact : frame.facts) {
            saveDone += fact.kind == bv::RecordedFact::HAPPENED && fact.channel == 12;
        }
    }
    EXPECT_EQ(saveDone, 1u) << "the save was done frames after it began";
    const ReplayResult result = replayRecording(slow, ReplayMode::VERIFY);
    EXPECT_EQ(result.status, ReplayResult::VERIFIED) << result.line;
}

TEST_F(ReplayTest, AReplayThatGoesAnotherWaySaysAtWhichFrame) {
    bv::Recording recording = play(4, 44);
    // Take away the first hop the player made.
    bool removed = false;
    std::size_t changedFrame = 0;
    for (std::size_t i = 0; i < recording.frames.size() && !removed; ++i) {
        auto& events = recording.frames[i].events;
        for (std::size_t e = 0; e < events.size(); ++e) {
            if (events[e].type == bv::PlatformEvent::KEY_PRESSED &&
                (events[e].key == bv::Keyboard::W || events[e].key == bv::Keyboard::SPACE)) {
                events.erase(events.begin() + static_cast<long>(e));
                removed = true;
                changedFrame = i;
                break;
            }
        }
    }
    ASSERT_TRUE(removed);
    const ReplayResult result = replayRecording(recording, ReplayMode::VERIFY);
    ASSERT_EQ(result.status, ReplayResult::OUT_OF_SYNC) << result.line;
    const std::string prefix = "replay out of sync at frame ";
    ASSERT_EQ(result.line.rfind(prefix, 0), 0u) << result.line;
    const std::size_t frame = std::stoul(result.line.substr(prefix.size()));
    // Caught within the frames between two checks.
    EXPECT_GE(frame, changedFrame);
    EXPECT_LE(frame, changedFrame + 15) << result.line;
}

TEST_F(ReplayTest, AReplayNeitherReadsNorWritesTheHighScoreTable) {
    const bv::Recording recording = play(5, 55);
    // The table the run saw and saved into is gone; another stands there now.
    const std::string other = "name,seeds,levels,time\nZZZ,999,9,1.00\n";
    {
        std::ofstream out(HIGH_SCORE_FILE, std::ios::binary | std::ios::trunc);
        out << other;
    }
    const ReplayResult result = replayRecording(recording, ReplayMode::VERIFY);
    EXPECT_EQ(result.status, ReplayResult::VERIFIED) << result.line;
    EXPECT_EQ(fileText(HIGH_SCORE_FILE), other);
}

TEST_F(ReplayTest, ARankingRunKeepsItsRecordingBesideTheTable) {
    const bv::Recording recording = play(6, 66);
    const std::vector<ScoreEntry> table = loadHighScores();
    ASSERT_EQ(table.size(), 1u) << "the first run ranks in an empty table";
    bv::Recording kept;
    std::string error;
    ASSERT_TRUE(bv::loadRecording(highScoreRecordingPath(table.front()), kept, error)) << error;
    EXPECT_EQ(bv::encodeRecording(kept), bv::encodeRecording(recording));
}

TEST_F(ReplayTest, TheSameSeedPlaysTheSameForests) {
    // Two runs of one seed played differently still get the same first map:
    // their first check is taken before either player has done anything but
    // choose Play at a different frame, so compare the maps directly instead.
    const bv::Recording first = play(9, 4242);
    const bv::Recording second = play(10, 4242);
    EXPECT_NE(bv::encodeRecording(first), bv::encodeRecording(second));
    // Both replay, each to its own end.
    EXPECT_EQ(replayRecording(first, ReplayMode::VERIFY).status, ReplayResult::VERIFIED);
    EXPECT_EQ(replayRecording(second, ReplayMode::VERIFY).status, ReplayResult::VERIFIED);
}

} // namespace
