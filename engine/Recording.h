#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace bv {

// A digest of the game's state at the end of a frame, kept in a recording
// every few frames so that a replay notices at once when it has gone another
// way: the number of objects in the world, a hash of every object (type,
// position, velocity, solidness, altitude, sprite frame) and a hash of the
// cells drawn.
struct FrameCheck {
    std::uint32_t objectCount = 0;
    std::uint32_t worldHash = 0;
    std::uint32_t drawHash = 0;
    bool operator==(const FrameCheck& other) const = default;
};

// Something from outside the frame loop that changed what the game did,
// asked for through bv::Recorder, in the order it was asked for.
struct RecordedFact {
    enum Kind : std::uint8_t {
        // A yes asked with Recorder::happened: the `number`th question of its
        // channel in the frame was answered yes (no's are not kept).
        HAPPENED = 0,
        // A number given by Recorder::exchangeNumber.
        NUMBER = 1,
        // Bytes given by Recorder::exchangeBytes.
        BYTES = 2,
        // The same bytes as the channel's last answer.
        SAME_BYTES = 3,
    };
    Kind kind = NUMBER;
    std::uint32_t channel = 0;
    std::uint64_t number = 0;
    std::string bytes;
    bool operator==(const RecordedFact& other) const = default;
};

// One frame of a recording: the engine's time moved on by `timeDelta`
// microseconds at its start, then its input events (those a script let go
// between two frames first, before the step; then those of the input step),
// the facts asked for during it, and, on some frames, the check of the state
// it ended in.
struct RecordedFrame {
    long long timeDelta = 0;
    std::vector<PlatformEvent> eventsBeforeStep;
    std::vector<PlatformEvent> events;
    std::vector<RecordedFact> facts;
    bool hasCheck = false;
    FrameCheck check;
};

// Where the game was when a recording began.
enum class RecordingStart : std::uint8_t {
    // Between frames: a replay sets the game up, then runs the first frame.
    BEFORE_FRAME = 0,
    // During the first frame's step: a replay sets the game up as that
    // frame's step begins.
    IN_STEP = 1,
};

// How the last frame of a recording ended.
enum class RecordingEnd : std::uint8_t {
    // It ran to its end and the loop stopped (the game ended after it).
    AFTER_FRAME = 0,
    // The recording ended within it: the game began the next recording, or
    // the window was closed.
    IN_FRAME = 1,
};

// The held keys and buttons, and the clicks under way, when a recording
// began: a replay starts its input manager in the same state.
struct RecordedInputState {
    std::vector<int> keysDown;
    std::vector<int> keysReleasedForFocus;
    std::vector<int> buttonsDown;
    std::vector<int> buttonsReleasedForFocus;
    // Per button slot (left, right, middle, other): a press that may still
    // become a click, and how long ago it was, in microseconds.
    std::vector<int> pressedButtons;
    std::vector<long long> pressAges;
    bool operator==(const RecordedInputState& other) const = default;
};

// A run of a game as the engine recorded it: everything from outside that
// changed what the game did, frame by frame, and enough of the game's state
// to tell whether a replay of it went the same way.
struct Recording {
    // What made it.
    std::string gameName;
    std::string gameVersion;
    std::string platformName;
    // The step number of its first frame and the frame time it was played at.
    unsigned long long firstFrame = 0;
    long long nominalFrameMicros = 33000;
    RecordingStart start = RecordingStart::BEFORE_FRAME;
    RecordedInputState input;
    std::vector<RecordedFrame> frames;
    RecordingEnd end = RecordingEnd::AFTER_FRAME;
    // The game's own summary of where the run ended ("seeds 3, levels 1,
    // time 40.12").
    std::string outcome;
    // The state when it ended.
    FrameCheck finalCheck;
};

} // namespace bv
