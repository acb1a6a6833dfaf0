#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/InputTimeline.h"
#include "engine/Recording.h"

namespace bv {

// Records a game's runs and replays them exactly.
//
// A run is the game's frames, fed by what comes from outside them: the input
// events the platform hands the engine, the time the engine's clocks read
// (bv::Clock), and whatever else the game asks for from outside (a seed
// drawn, a file read, the frame at which a worker thread's work became
// available). While recording, the engine's time is held at the start of each
// frame and that time is kept, every input event the input manager hands the
// game is kept, and the game asks for everything else through happened(),
// exchangeNumber() and exchangeBytes(), which keep the answers. A replay feeds
// the same frames the same input, time and answers, without reading the
// platform's input, the clock or any file, so the game goes exactly the same
// way on any platform; every few frames it compares a digest of the game's
// state with the one the recording kept, and stops at the first difference,
// saying at which frame and what differs.
//
// A game starts a recording where a run begins (its title screen, say) with
// startRecording; starting the next one, or the engine shutting down, ends it
// and hands it to the game. To replay, the game starts the engine, calls
// startReplay with a routine that sets the game up as it was where the
// recording began (the same routine that started the recording), and runs the
// frame loop: the replay ends it when the recording ends.
//
// Facts are kept by channel, a number of the game's own choosing that stays
// the same from recording to replay; the engine's layers use channels from
// 1000 on.
class Recorder {
public:
    static Recorder& getInstance();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // --- Recording ------------------------------------------------------------

    struct Settings {
        std::string gameName;
        std::string gameVersion;
        // Called with each recording as it ends: when the next one starts, or
        // as the engine shuts down (also when it was closed mid-frame).
        std::function<void(Recording&)> whenFinished;
    };
    // Ends the recording under way (handing it over) and starts a new one
    // here: between frames, or during a frame's step (then that frame is the
    // new recording's first). During a replay, the first call is the replay's
    // own setting-up and does nothing; a later one is where the replayed run
    // begins anew, which ends the replay. 0, or -1 when the engine is not
    // started.
    int startRecording(const Settings& settings);
    // Ends the recording under way, handing it over; nothing when none is.
    void finishRecording();
    bool isRecording() const;

    // The game's summary of the run so far ("seeds 3, levels 1, time 40.12"),
    // asked for when a recording ends and, in a replay, at the same point, so
    // the two can be compared; none until set. A setting: it holds until changed.
    void setOutcomeSource(std::function<std::string()> source);

    // --- Replaying ------------------------------------------------------------

    enum class ReplayState {
        // No replay since start-up.
        NONE,
        RUNNING,
        // It reached the recording's end in the same state, with the same outcome.
        FINISHED,
        // It went another way; getReplayMessage() says where and how.
        OUT_OF_SYNC,
        // The player stopped it (the stop key, or closing the window).
        STOPPED,
    };
    // Replays the recording from the next frame on. `setUp` puts the game in
    // the state it was in where the recording began; it is called at once for
    // a recording made from between frames, and as the first frame's step
    // begins for one made from within a step. `watching` leaves the window's
    // own controls working and lets Escape stop the replay; otherwise nothing
    // from the window reaches the game. 0, or -1 with the reason in `error`
    // when the engine is not started or the recording is of no use here.
    int startReplay(const Recording& recording, std::function<void()> setUp, bool watching,
                    std::string& error);
    bool isReplaying() const;
    ReplayState getReplayState() const;
    // Where and how a replay went out of sync, or why it stopped; "" otherwise.
    std::string getReplayMessage() const;
    // The game's outcome where the replay ended ("" before that).
    std::string getReplayedOutcome() const;
    // Frames the replay has run.
    std::size_t getReplayedFrames() const;

    // --- What the game asks for from outside ----------------------------------

    // Whether something from outside happened by now (a worker's result is
    // ready, say): recording, `live` is the answer and a yes is kept;
    // replaying, the answer is yes exactly where it was in the recorded run.
    // Ask from the frame thread, at the same points of every frame.
    bool happened(std::uint32_t channel, bool live);
    // A number from outside (a seed drawn): recording, `live` gives it and it
    // is kept; replaying, the recorded number comes back and `live` is not
    // called; otherwise `live` gives it.
    std::uint64_t exchangeNumber(std::uint32_t channel, const std::function<std::uint64_t()>& live);
    // The same for bytes (a file's contents, what a save did). A replay never
    // calls `live`, so it never reads or writes the game's files.
    std::string exchangeBytes(std::uint32_t channel, const std::function<std::string()>& live);

    // --- The engine's frame (called by the game manager, input and display) ---

    // A frame begins: holds the engine's time at its start.
    void beginFrame(unsigned long long step);
    // The input manager hands the game this event: in the frame's input
    // step, or before its step (a script's, let go between two frames).
    void noteInput(const PlatformEvent& event);
    void noteInputBeforeStep(const PlatformEvent& event);
    // The replayed input holds the window's close: the recorded run ended here.
    void replayedClose();
    // The player asked to stop the replay.
    void stopReplay();
    // A check of the game's own found the replay going another way than the
    // recorded run (`what` says how): the replay stops as out of sync.
    void reportOutOfSync(const std::string& what);
    // The frame has been drawn and shown.
    void endFrame();
    // The engine is shutting down: a recording ends, a replay that has not
    // reached its end says so.
    void engineStopping();

private:
    Recorder() = default;

    enum class Mode { IDLE, RECORDING, REPLAYING };

    std::vector<RecordedFact>& factsBeingRecorded();
    const RecordedFact* nextReplayedFact();
    void reachReplayEnd();
    void closeReplayFrame();
    std::string describeFrame(std::size_t index) const;

    Mode mode = Mode::IDLE;
    bool inFrame = false;
    unsigned long long currentStep = 0;
    std::chrono::steady_clock::time_point frameStart;
    // The engine's time of the frame being run (or of the start).
    std::chrono::steady_clock::time_point lastTime;
    // Questions asked per channel since the frame began.
    std::map<std::uint32_t, std::uint64_t> asks;
    std::function<std::string()> outcomeSource;

    // Recording.
    Settings settings;
    Recording recording;
    std::vector<RecordedFact> factsBeforeFrame;
    std::map<std::uint32_t, std::string> lastBytes;

    // Replaying.
    Recording replay;
    std::function<void()> setUp;
    bool settingUp = false;
    bool setUpDone = false;
    // Watched in a window (every frame drawn), or only verified.
    bool watchingReplay = false;
    std::size_t replayIndex = 0;
    std::size_t factCursor = 0;
    ReplayState state = ReplayState::NONE;
    std::string message;
    std::string replayedOutcome;
    InputTimeline timeline;
};

} // namespace bv
