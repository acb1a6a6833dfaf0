/*
 * Plays a recorded run back through the real game and reports how it went. Loading turns away a
 * recording whose game name or version differs from this build's; replayRecording does not repeat
 * that check, so it has to come first. The replay starts the engine, hands the recording to the
 * recorder singleton, runs frames and shuts down, and the recorder's final state decides the
 * result.
 */
#include "game/Replay.h"

#include <climits>

#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "engine/RecordingFile.h"
#include "game/GameAssets.h"
#include "game/RunRecording.h"
#include "game/ScreenFlow.h"

bool checkGameRecording(const bv::Recording& recording, std::string& error) {
    if (recording.gameName != recordingGameName()) {
        error = "it is a recording of \"" + recording.gameName + "\", not of " + recordingGameName();
        return false;
    }
    if (recording.gameVersion != recordingGameVersion()) {
        error = "it was recorded by " + recording.gameName + " " + recording.gameVersion +
                ", which may play otherwise than this " + recordingGameVersion();
        return false;
    }
    return true;
}

bool loadGameRecording(const std::string& path, bv::Recording& recording, std::string& error) {
    // Read into a local, so a failed load or check leaves the caller's recording as it was.
    bv::Recording read;
    if (!bv::loadRecording(path, read, error)) {
        return false;
    }
    if (!checkGameRecording(read, error)) {
        // The check's message begins "it is" or "it was" and names no file, so the path goes in
        // front.
        error = path + ": " + error;
        return false;
    }
    recording = std::move(read);
    return true;
}

ReplayResult replayRecording(const bv::Recording& recording, ReplayMode mode) {
    ReplayResult result;
    const bool verify = mode == ReplayMode::VERIFY;
    bv::GameManager& game = bv::GameManager::getInstance();
    if (verify) {
        game.setPlatform(bv::PlatformType::HEADLESS);
    }
    // Appending: a replay keeps the log of the game played last.
    if (game.startUp(true) != 0) {
        // Both early returns leave the status at its default, NOT_STARTED.
        result.line = "the engine did not start: " + game.getFailedManager();
        game.shutDown();
        return result;
    }
    loadResources();
    bv::Recorder& recorder = bv::Recorder::getInstance();
    std::string error;
    // A recording begins at a title screen, so showTitleScreen is what sets the game up for the
    // replay.
    if (recorder.startReplay(recording, showTitleScreen, !verify, error) != 0) {
        result.line = "the replay did not start: " + error;
        game.shutDown();
        return result;
    }
    bv::LogManager::getInstance().writeLog("replaying a run recorded on %s: %zu frames",
                                           recording.platformName.c_str(),
                                           recording.frames.size());
    if (mode == ReplayMode::WATCH) {
        game.run();
    } else {
        // VERIFY and WATCH_FAST both come here; they differ in the platform and the flag given to
        // startReplay.
        game.runFrames(INT_MAX);
    }
    game.shutDown();

    // Read after shutDown, so the recorder's state and messages must outlive the engine's
    // shutdown.
    switch (recorder.getReplayState()) {
    case bv::Recorder::ReplayState::FINISHED:
        result.status = ReplayResult::VERIFIED;
        result.line = "verified: " + recorder.getReplayedOutcome();
        break;
    case bv::Recorder::ReplayState::OUT_OF_SYNC:
        result.status = ReplayResult::OUT_OF_SYNC;
        result.line = recorder.getReplayMessage();
        break;
    default:
        result.status = ReplayResult::STOPPED;
        result.line = recorder.getReplayMessage();
        break;
    }
    return result;
}
