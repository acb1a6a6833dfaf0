/*
 * Keeps a run as a list of frames and later drives the game through the same list. Per frame,
 * beginFrame sets the held time, the input and fact calls add to the current frame or read from
 * it, and endFrame takes or compares the check. Recording appends to recording.frames; replaying
 * walks replay.frames with replayIndex and factCursor. A replay that finishes, stops or goes out
 * of sync sets the game over, but the mode stays REPLAYING until engineStopping, so live sources
 * stay unused in between.
 */
#include "engine/Recorder.h"

#include <utility>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Platform.h"
#include "engine/RecordingFile.h"
#include "engine/WorldManager.h"

namespace bv {

namespace {

// A recording keeps a check of the state every this many frames: a replay
// that goes another way is caught within half a second of game time.
constexpr std::size_t CHECK_INTERVAL = 15;

bool checkIsDue(std::size_t frameIndex) {
    // Indexes count from 0, so frames 14, 29 and 44 are checked, and frame 0 is not.
    return frameIndex % CHECK_INTERVAL == CHECK_INTERVAL - 1;
}

// Callers that compare only the world, at the end of a run, pass 0 as the draw hash.
FrameCheck checkOfState(std::uint32_t drawHash) {
    FrameCheck check;
    const WorldManager::Digest digest = WorldManager::getInstance().digest();
    check.objectCount = digest.objects;
    check.worldHash = digest.hash;
    check.drawHash = drawHash;
    return check;
}

// Call it only when the two checks differ: the picture is blamed by elimination, once the object
// count and world hash have been found equal.
std::string describeDifference(const FrameCheck& recorded, const FrameCheck& replayed) {
    if (recorded.objectCount != replayed.objectCount) {
        return "the world holds " + std::to_string(replayed.objectCount) + " objects, the recorded run " +
               std::to_string(recorded.objectCount);
    }
    if (recorded.worldHash != replayed.worldHash) {
        return "the world's objects are not where the recorded run had them";
    }
    return "the picture drawn differs from the recorded run's";
}

const char* factKindName(RecordedFact::Kind kind) {
    switch (kind) {
    case RecordedFact::HAPPENED:
        return "a happening";
    case RecordedFact::NUMBER:
        return "a number";
    case RecordedFact::BYTES:
    case RecordedFact::SAME_BYTES:
        return "bytes";
    }
    return "a fact";
}

} // namespace

Recorder& Recorder::getInstance() {
    static Recorder recorder;
    return recorder;
}

// --- Recording ----------------------------------------------------------------

int Recorder::startRecording(const Settings& newSettings) {
    GameManager& game = GameManager::getInstance();
    if (!game.isStarted()) {
        return -1;
    }
    if (mode == Mode::REPLAYING) {
        // The set-up routine is the one that started the recording, so it calls here again; that
        // call must not count as a new run.
        if (settingUp) {
            return 0;
        }
        // The replayed run begins anew where the recorded one ended, if it
        // ended here.
        if (state == ReplayState::RUNNING) {
            // replayIndex moves on only when a frame closes, so within a frame it is that frame's
            // own index: of 40 frames, the last runs with index 39. A recording that ended after a
            // frame has its end reached in closeReplayFrame instead.
            const bool atEnd = inFrame && replayIndex + 1 == replay.frames.size() &&
                               replay.end == RecordingEnd::IN_FRAME;
            if (atEnd) {
                reachReplayEnd();
            } else {
                reportOutOfSync("the replayed run began anew in " + describeFrame(replayIndex) +
                          ", where the recorded one went on");
            }
        }
        // This also holds once the replay is over: no recording starts before engineStopping has
        // left the replaying mode.
        return 0;
    }
    // This must come before the settings are replaced, because the old recording is handed to the
    // old whenFinished.
    finishRecording();

    mode = Mode::RECORDING;
    settings = newSettings;
    recording = Recording();
    recording.gameName = settings.gameName;
    recording.gameVersion = settings.gameVersion;
    recording.platformName = platformName(currentPlatform().getType());
    // Milliseconds to microseconds, widened before multiplying: 33 becomes 33000.
    recording.nominalFrameMicros = static_cast<long long>(game.getFrameTime()) * 1000;
    recording.input = InputManager::getInstance().saveState();
    // Forgetting the earlier bytes makes the new recording keep each channel's first bytes in
    // full; otherwise it could refer back to a value that only the previous recording holds.
    lastBytes.clear();
    factsBeforeFrame.clear();
    if (inFrame) {
        // This frame has begun: it is the recording's first, from its start.
        recording.firstFrame = currentStep;
        recording.start = RecordingStart::IN_STEP;
        // beginFrame has already run for this frame, so its entry is added here; noteInput,
        // endFrame and the fact methods use frames.back() and need it to exist.
        recording.frames.emplace_back();
        lastTime = frameStart;
    } else {
        recording.firstFrame = game.getNextFrame();
        recording.start = RecordingStart::BEFORE_FRAME;
        // No frame is running, so the first frame's time delta will be measured from this moment.
        lastTime = Clock::liveNow();
    }
    Clock::holdTime(lastTime);
    return 0;
}

void Recorder::finishRecording() {
    if (mode != Mode::RECORDING) {
        return;
    }
    recording.end = inFrame ? RecordingEnd::IN_FRAME : RecordingEnd::AFTER_FRAME;
    // Facts asked after the last frame ended belong to no frame a replay runs.
    factsBeforeFrame.clear();
    // The outcome and the final check are taken while the engine's time is still held, and in the
    // same order as in reachReplayEnd.
    recording.outcome = outcomeSource ? outcomeSource() : "";
    recording.finalCheck = checkOfState(0);
    mode = Mode::IDLE;
    if (!inFrame) {
        Clock::releaseTime();
    }
    // The recording and its callback are moved into locals and the members reset first, so
    // whenFinished runs with the recorder already idle and cannot disturb what it is handed.
    Recording finished = std::move(recording);
    recording = Recording();
    const auto whenFinished = std::move(settings.whenFinished);
    settings = Settings();
    // A recording that ended before its first frame is dropped without a call.
    if (whenFinished && !finished.frames.empty()) {
        whenFinished(finished);
    }
}

bool Recorder::isRecording() const {
    return mode == Mode::RECORDING;
}

void Recorder::setOutcomeSource(std::function<std::string()> source) {
    outcomeSource = std::move(source);
}

// Facts asked between frames wait in factsBeforeFrame, and beginFrame puts them at the head of the
// next frame. Don't keep the reference: adding a frame may move the vector.
std::vector<RecordedFact>& Recorder::factsBeingRecorded() {
    return inFrame ? recording.frames.back().facts : factsBeforeFrame;
}

// --- Replaying ----------------------------------------------------------------

int Recorder::startReplay(const Recording& recorded, std::function<void()> setUpRun, bool watching,
                          std::string& error) {
    GameManager& game = GameManager::getInstance();
    if (!game.isStarted()) {
        error = "the engine is not started";
        return -1;
    }
    if (recorded.frames.empty()) {
        error = "the recording holds no frames";
        return -1;
    }
    // The refusals come before any change, so a recording under way goes on after a failed start.
    if (inFrame) {
        error = "a replay starts between frames";
        return -1;
    }
    finishRecording();
    mode = Mode::REPLAYING;
    replay = recorded;
    setUp = std::move(setUpRun);
    setUpDone = false;
    replayIndex = 0;
    factCursor = 0;
    state = ReplayState::RUNNING;
    message.clear();
    replayedOutcome.clear();
    asks.clear();
    lastBytes.clear();

    watchingReplay = watching;
    timeline.clear();
    timeline.setWindowControls(watching);
    timeline.setStopKey(watching ? Keyboard::ESCAPE : Keyboard::UNDEFINED_KEY);
    InputManager& input = InputManager::getInstance();
    input.restoreState(replay.input);
    input.setTimeline(&timeline);
    // Frames get the same step numbers as in the recorded run.
    game.setNextFrame(replay.firstFrame);

    // The starting time itself may differ from the recorded one; the replay reproduces the
    // intervals from here on.
    lastTime = Clock::liveNow();
    Clock::holdTime(lastTime);
    if (replay.start == RecordingStart::BEFORE_FRAME) {
        setUpDone = true;
        // While this is set, startRecording returns at once instead of taking the call for the end
        // of the replay. Facts asked by the routine are read from frame 0, where the recording put
        // those asked before its first frame.
        settingUp = true;
        if (setUp) {
            setUp();
        }
        settingUp = false;
    }
    return 0;
}

bool Recorder::isReplaying() const {
    // False as soon as the replay has ended in whatever way, even though the mode is still
    // REPLAYING.
    return mode == Mode::REPLAYING && state == ReplayState::RUNNING;
}

Recorder::ReplayState Recorder::getReplayState() const {
    return state;
}

std::string Recorder::getReplayMessage() const {
    return message;
}

std::string Recorder::getReplayedOutcome() const {
    return replayedOutcome;
}

std::size_t Recorder::getReplayedFrames() const {
    // Counts closed frames: a recording of 40 frames gives 40 if it ended after a frame, but 39 if
    // it ended within the last one, which is never closed.
    return replayIndex;
}

// The index counts from the recording's start, beginning with 0; it is not the game's step number.
std::string Recorder::describeFrame(std::size_t index) const {
    return "frame " + std::to_string(index);
}

// The first report wins: later differences are mostly consequences of it, and a finished or
// stopped replay keeps its state. Outside a running replay this does nothing.
void Recorder::reportOutOfSync(const std::string& what) {
    if (state != ReplayState::RUNNING) {
        return;
    }
    state = ReplayState::OUT_OF_SYNC;
    message = "replay out of sync at " + describeFrame(replayIndex) + ": " + what;
    GameManager::getInstance().setGameOver(true);
}

// Compares the world before the outcome, so a difference in both is reported as one of the world.
// The picture is left out, as the final check holds no draw hash.
void Recorder::reachReplayEnd() {
    replayedOutcome = outcomeSource ? outcomeSource() : "";
    const FrameCheck now = checkOfState(0);
    if (now.objectCount != replay.finalCheck.objectCount ||
        now.worldHash != replay.finalCheck.worldHash) {
        reportOutOfSync("at its end, " + describeDifference(replay.finalCheck, now));
        return;
    }
    if (replayedOutcome != replay.outcome) {
        reportOutOfSync("it ended as \"" + replayedOutcome + "\", the recorded run as \"" +
                  replay.outcome + "\"");
        return;
    }
    state = ReplayState::FINISHED;
    GameManager::getInstance().setGameOver(true);
}

// Null means either that the frames have run out or that this frame's facts are used up. The
// pointer stays valid when factCursor moves on, since it points into replay, which does not change
// meanwhile.
const RecordedFact* Recorder::nextReplayedFact() {
    if (replayIndex >= replay.frames.size()) {
        return nullptr;
    }
    const std::vector<RecordedFact>& facts = replay.frames[replayIndex].facts;
    return factCursor < facts.size() ? &facts[factCursor] : nullptr;
}

void Recorder::replayedClose() {
    if (!isReplaying()) {
        return;
    }
    // A recorded close is right only in the last frame of a recording that ended within a frame.
    if (inFrame && replayIndex + 1 == replay.frames.size() &&
        replay.end == RecordingEnd::IN_FRAME) {
        reachReplayEnd();
    } else {
        reportOutOfSync("the recorded window closes here, yet the recording goes on");
    }
}

void Recorder::stopReplay() {
    if (!isReplaying()) {
        return;
    }
    state = ReplayState::STOPPED;
    message = "replay stopped at " + describeFrame(replayIndex);
    GameManager::getInstance().setGameOver(true);
}

// --- Facts --------------------------------------------------------------------

bool Recorder::happened(std::uint32_t channel, bool live) {
    // Questions are numbered per channel within a frame, since only a yes is kept. If channel 7 is
    // asked three times and only the third is a yes, the fact holds number 2; the replay answers
    // no to asks 0 and 1 and yes to ask 2.
    const std::uint64_t ask = asks[channel]++;
    if (mode == Mode::RECORDING) {
        if (live) {
            RecordedFact fact;
            fact.kind = RecordedFact::HAPPENED;
            fact.channel = channel;
            fact.number = ask;
            factsBeingRecorded().push_back(fact);
        }
        return live;
    }
    if (mode == Mode::REPLAYING) {
        const RecordedFact* fact = isReplaying() ? nextReplayedFact() : nullptr;
        // A fact that does not match is no error here, as a no was never recorded. A yes left
        // unclaimed shows up later, at the next exchange or when the frame closes.
        if (fact != nullptr && fact->kind == RecordedFact::HAPPENED && fact->channel == channel &&
            fact->number == ask) {
            ++factCursor;
            return true;
        }
        return false;
    }
    return live;
}

std::uint64_t Recorder::exchangeNumber(std::uint32_t channel,
                                       const std::function<std::uint64_t()>& live) {
    if (mode == Mode::RECORDING) {
        RecordedFact fact;
        fact.kind = RecordedFact::NUMBER;
        fact.channel = channel;
        // `live` must not exchange facts itself: they would be recorded, but a replay skips `live`
        // and would find them in its way.
        fact.number = live();
        factsBeingRecorded().push_back(fact);
        return fact.number;
    }
    if (mode == Mode::REPLAYING) {
        const RecordedFact* fact = isReplaying() ? nextReplayedFact() : nullptr;
        // Every exchange leaves a fact, so unlike in happened() the next one must fit in kind and
        // channel.
        if (fact == nullptr || fact->kind != RecordedFact::NUMBER || fact->channel != channel) {
            reportOutOfSync("the game asked for a number of channel " + std::to_string(channel) +
                      (fact == nullptr ? std::string(", the recording has nothing more")
                                       : ", the recording has " + std::string(factKindName(fact->kind)) +
                                             " of channel " + std::to_string(fact->channel)));
            return 0;
        }
        ++factCursor;
        return fact->number;
    }
    return live();
}

std::string Recorder::exchangeBytes(std::uint32_t channel,
                                    const std::function<std::string()>& live) {
    if (mode == Mode::RECORDING) {
        std::string value = live();
        RecordedFact fact;
        fact.channel = channel;
        const auto last = lastBytes.find(channel);
        // Repeated bytes are kept as a mark without contents: "abc", "abc", "xyz" on one channel
        // become BYTES "abc", SAME_BYTES, BYTES "xyz". The replay updates lastBytes at the same
        // points, so the mark resolves to the same value.
        if (last != lastBytes.end() && last->second == value) {
            fact.kind = RecordedFact::SAME_BYTES;
        } else {
            fact.kind = RecordedFact::BYTES;
            fact.bytes = value;
            lastBytes[channel] = value;
        }
        factsBeingRecorded().push_back(std::move(fact));
        return value;
    }
    if (mode == Mode::REPLAYING) {
        const RecordedFact* fact = isReplaying() ? nextReplayedFact() : nullptr;
        // A repeat mark with no earlier bytes on its channel cannot be resolved and counts as a
        // mismatch.
        const bool matches = fact != nullptr && fact->channel == channel &&
                             (fact->kind == RecordedFact::BYTES ||
                              (fact->kind == RecordedFact::SAME_BYTES && lastBytes.count(channel) != 0));
        if (!matches) {
            reportOutOfSync("the game asked for bytes of channel " + std::to_string(channel) +
                      (fact == nullptr ? std::string(", the recording has nothing more")
                                       : ", the recording has " + std::string(factKindName(fact->kind)) +
                                             " of channel " + std::to_string(fact->channel)));
            const auto last = lastBytes.find(channel);
            return last != lastBytes.end() ? last->second : std::string();
        }
        ++factCursor;
        if (fact->kind == RecordedFact::BYTES) {
            lastBytes[channel] = fact->bytes;
        }
        return lastBytes[channel];
    }
    return live();
}

// --- The frame ----------------------------------------------------------------

void Recorder::beginFrame(unsigned long long step) {
    inFrame = true;
    currentStep = step;
    // Read in every mode, because startRecording may be called later in this frame and needs its
    // start.
    frameStart = Clock::liveNow();
    if (mode == Mode::RECORDING) {
        RecordedFrame frame;
        frame.timeDelta = Clock::microsecondsBetween(lastTime, frameStart);
        frame.facts = std::move(factsBeforeFrame);
        // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
        factsBeforeFrame.clear();
        recording.frames.push_back(std::move(frame));
        lastTime = frameStart;
        Clock::holdTime(lastTime);
        // The digest has to start before anything is drawn; endFrame takes it for the same index.
        if (checkIsDue(recording.frames.size() - 1)) {
            DisplayManager::getInstance().startDrawDigest();
        }
        return;
    }
    if (mode != Mode::REPLAYING || !isReplaying()) {
        return;
    }
    if (replayIndex >= replay.frames.size()) {
        reportOutOfSync("the replayed run goes on past the recording's end");
        return;
    }
    const RecordedFrame& frame = replay.frames[replayIndex];
    // Deltas add up from the replay's start: 33000 and then 34000 put the second frame at 67000
    // microseconds, however long the frames really take.
    lastTime += std::chrono::microseconds(frame.timeDelta);
    Clock::holdTime(lastTime);
    for (const PlatformEvent& event : frame.eventsBeforeStep) {
        timeline.addBeforeStep(step, event);
    }
    for (const PlatformEvent& event : frame.events) {
        timeline.add(step, event);
    }
    DisplayManager& display = DisplayManager::getInstance();
    // The recording's own flag decides, not CHECK_INTERVAL, so a recording made with another
    // interval still replays.
    if (frame.hasCheck) {
        display.startDrawDigest();
    }
    // With no one to look, only the frames whose drawing is checked are
    // drawn: the objects still draw (their animations move on), the display
    // queues nothing.
    display.setQueueing(watchingReplay || frame.hasCheck);
    // For a recording begun within a step, set-up waits until the time is held and the input is
    // queued, and its facts come from this frame.
    if (!setUpDone) {
        setUpDone = true;
        settingUp = true;
        if (setUp) {
            setUp();
        }
        settingUp = false;
    }
}

void Recorder::noteInput(const PlatformEvent& event) {
    if (mode == Mode::RECORDING && inFrame) {
        recording.frames.back().events.push_back(event);
    }
}

void Recorder::noteInputBeforeStep(const PlatformEvent& event) {
    if (mode == Mode::RECORDING && inFrame) {
        recording.frames.back().eventsBeforeStep.push_back(event);
    }
}

void Recorder::endFrame() {
    // engineStopping may already have closed the frame.
    if (!inFrame) {
        return;
    }
    asks.clear();
    if (mode == Mode::RECORDING) {
        const std::size_t index = recording.frames.size() - 1;
        // A recording begun within this frame has index 0, which is never due, so no digest is
        // taken that beginFrame did not start.
        if (checkIsDue(index)) {
            RecordedFrame& frame = recording.frames.back();
            frame.hasCheck = true;
            frame.check = checkOfState(DisplayManager::getInstance().takeDrawDigest());
        }
        inFrame = false;
        return;
    }
    if (mode == Mode::REPLAYING && isReplaying()) {
        closeReplayFrame();
    }
    inFrame = false;
}

void Recorder::closeReplayFrame() {
    const RecordedFrame& frame = replay.frames[replayIndex];
    // Unclaimed answers are looked at before the state, as they tell more closely where the runs
    // parted.
    if (factCursor < frame.facts.size()) {
        reportOutOfSync("the recording holds " + std::to_string(frame.facts.size() - factCursor) +
                  " answer(s) the replayed run did not ask for, the first of channel " +
                  std::to_string(frame.facts[factCursor].channel));
        return;
    }
    if (frame.hasCheck) {
        const FrameCheck now = checkOfState(DisplayManager::getInstance().takeDrawDigest());
        if (!(now == frame.check)) {
            reportOutOfSync(describeDifference(frame.check, now));
            return;
        }
    }
    const bool last = replayIndex + 1 == replay.frames.size();
    // Such a recording ends through startRecording or replayedClose during the frame; still
    // running at the frame's close means that neither came.
    if (last && replay.end == RecordingEnd::IN_FRAME) {
        reportOutOfSync("the recorded run ended within this frame, the replayed one went on");
        return;
    }
    if (last) {
        reachReplayEnd();
    }
    // Advanced last, so that the reports above name this frame; after an early return the index
    // stays on the frame that failed.
    ++replayIndex;
    factCursor = 0;
}

void Recorder::engineStopping() {
    // Runs while inFrame is still true for a close in mid-frame, since that decides how the
    // recording's end is marked.
    finishRecording();
    if (mode == Mode::REPLAYING) {
        if (isReplaying()) {
            reportOutOfSync("the replayed run ended before the recording's end (at frame " +
                      std::to_string(replay.frames.size()) + ")");
        }
        InputManager::getInstance().setTimeline(nullptr);
        // The last replayed frame may have left queueing off. The state, message and outcome are
        // kept, so they can be read after the shut-down.
        DisplayManager::getInstance().setQueueing(true);
        timeline.clear();
        mode = Mode::IDLE;
    }
    inFrame = false;
    Clock::releaseTime();
}

} // namespace bv
