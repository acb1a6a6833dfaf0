#pragma once
#include <string>

namespace bv {
struct Recording;
}

// Replaying a recorded run of this game (brevane --replay FILE [--verify]).

// Reads a recording and checks it is one of this game at this version: true,
// or false with the reason in `error` (no such file, damaged, truncated,
// another format, another game or version).
bool loadGameRecording(const std::string& path, bv::Recording& recording, std::string& error);
bool checkGameRecording(const bv::Recording& recording, std::string& error);

struct ReplayResult {
    enum Status {
        // The replay reached the recording's end exactly: `line` is
        // "verified: seeds S, levels L, time T".
        VERIFIED,
        // It went another way: `line` is "replay out of sync at frame F: ...".
        OUT_OF_SYNC,
        // The player stopped it, or closed the window.
        STOPPED,
        // The engine did not start (`line` says why).
        NOT_STARTED,
    };
    Status status = NOT_STARTED;
    std::string line;
};

// How a recording is played.
enum class ReplayMode {
    // Headless (no window, display or sound), as fast as the machine goes.
    VERIFY,
    // In the window at the game's own pace; Escape stops it.
    WATCH,
    // In the window, as fast as the machine goes.
    WATCH_FAST,
};

// Plays the recording with the whole game: starts the engine, sets the game
// up as the recording began, runs the frames and shuts down. Never writes the
// high-score table.
ReplayResult replayRecording(const bv::Recording& recording, ReplayMode mode);
