// engine_record_replay: a game's run recorded, then replayed exactly.
//
// Shows: recording a run with bv::Recorder (every input event, the time
// each frame's clocks read, and what the game asks for from outside: here
// the seed of its random numbers), handing the finished recording to the
// game, replaying it in the same window, and telling whether the replay went
// the same way as the run.
//
// A bird flies about the window, turning at random every few frames; the
// arrow keys push it too. After the run (Escape, or --frames N frames) the
// same run plays again by itself (the window's title says "replay"), and the
// program prints how the replay ended: 0 when it went exactly as the run.
// Everything drawn is part of what a replay checks, so the replay draws
// just what the run drew.
//
// Calls: bv::Recorder (startRecording, setOutcomeSource, exchangeNumber,
// startReplay, getReplayState, getReplayMessage), bv::Recording,
// bv::Clock, bv::GameManager (startUp, run, shutDown).
//
// Run from the examples' run folder: ./engine_record_replay [--frames N]
// (with BREVANE_PLATFORM=headless it runs with no window, as its test does).
//
// Parts of this file are quoted in docs/engine.md; scripts/test-guide.sh
// checks that the quotes stay true.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/Recorder.h"
#include "engine/Recording.h"
#include "engine/ResourceManager.h"

namespace {

// The recording's channel for the seed: any number, the same when replaying.
constexpr std::uint32_t SEED_CHANNEL = 1;

unsigned long long frameLimit(int argc, char* argv[], unsigned long long otherwise) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            return std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    return otherwise;
}

// A bird that turns at random every few frames and is pushed by the arrow
// keys; it shows how long it has been flying, and ends the game after
// `frames` frames or on Escape.
class Bird : public bv::Object {
public:
    explicit Bird(unsigned long long frames) : frames(frames) {
        setType("Bird");
        setSprite("bird");
        setSolidness(bv::SPECTRAL);
        setPosition(bv::Vector(57, 15));
        // The seed comes from outside the game: a recording keeps it, and a
        // replay gets the same one back instead of a fresh one.
        const std::uint64_t seed = bv::Recorder::getInstance().exchangeNumber(
            SEED_CHANNEL, [] { return std::random_device()(); });
        random.seed(static_cast<std::uint32_t>(seed));
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            if (++steps % 8 == 0) {
                heading = static_cast<int>(random() % 4);
            }
            fly(heading);
            if (steps >= frames) {
                bv::GameManager::getInstance().setGameOver(true);
            }
            return 1;
        }
        const auto* keyboard = static_cast<const bv::EventKeyboard*>(event);
        if (keyboard->getKeyboardAction() != bv::KEY_PRESSED) {
            return 0;
        }
        switch (keyboard->getKey()) {
        case bv::Keyboard::ESCAPE:
            bv::GameManager::getInstance().setGameOver(true);
            return 1;
        case bv::Keyboard::UP:
            return fly(0);
        case bv::Keyboard::RIGHT:
            return fly(1);
        case bv::Keyboard::DOWN:
            return fly(2);
        case bv::Keyboard::LEFT:
            return fly(3);
        default:
            return 0;
        }
    }

    int draw() override {
        bv::Object::draw();
        char status[64];
        std::snprintf(status, sizeof status, "%.2f s in the air",
                      static_cast<double>(flying.split()) / 1e6);
        return bv::DisplayManager::getInstance().drawString(
            bv::Vector(1, 0), status, bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
    }

    std::string where() const {
        return std::to_string(static_cast<int>(getPosition().getX())) + "," +
               std::to_string(static_cast<int>(getPosition().getY()));
    }

private:
    int fly(int direction) {
        constexpr int DX[4] = {0, 1, 0, -1};
        constexpr int DY[4] = {-1, 0, 1, 0};
        const bv::Vector at = getPosition();
        const float x = std::min(std::max(at.getX() + DX[direction], 1.0f), 110.0f);
        const float y = std::min(std::max(at.getY() + DY[direction], 2.0f), 28.0f);
        setPosition(bv::Vector(x, y));
        return 1;
    }

    unsigned long long frames;
    unsigned long long steps = 0;
    int heading = 1;
    std::mt19937 random;
    bv::Clock flying;
};

Bird* bird = nullptr;

int startEngine(const char* title) {
    bv::DisplayManager::getInstance().setWindowTitle(title);
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(true) != 0) {
        std::fprintf(stderr, "engine_record_replay: %s\n", game.getFailedManager().c_str());
        return -1;
    }
    return bv::ResourceManager::getInstance().loadSprite("sprites/bird.sprite", "bird");
}

} // namespace

int main(int argc, char* argv[]) {
    const unsigned long long frames = frameLimit(argc, argv, 300);
    bv::GameManager& game = bv::GameManager::getInstance();
    bv::Recorder& recorder = bv::Recorder::getInstance();
    if (startEngine("engine_record_replay: run") != 0) {
        return 1;
    }

    // Record the run: the recording ends as the engine shuts down, and is
    // handed to the game then.
    bv::Recording recorded;
    bv::Recorder::Settings settings;
    settings.gameName = "engine_record_replay";
    settings.gameVersion = "1";
    settings.whenFinished = [&recorded](bv::Recording& recording) { recorded = recording; };
    // What the game says of where a run ended; a replay must end the same.
    recorder.setOutcomeSource([] { return bird != nullptr ? bird->where() : std::string(); });
    recorder.startRecording(settings);
    bird = new Bird(frames);
    game.run();
    game.shutDown();
    bird = nullptr;

    // Play it again: the setting-up makes the same first objects the run
    // began with; everything else comes from the recording.
    if (startEngine("engine_record_replay: replay") != 0) {
        return 1;
    }
    std::string error;
    const bool watching = true;
    if (recorder.startReplay(recorded, [frames] { bird = new Bird(frames); },
                             watching, error) != 0) {
        std::fprintf(stderr, "engine_record_replay: %s\n", error.c_str());
        return 1;
    }
    game.run();
    game.shutDown();
    bird = nullptr;

    switch (recorder.getReplayState()) {
    case bv::Recorder::ReplayState::FINISHED:
        std::printf("the replay went exactly as the run: %zu frames, the bird at %s\n",
                    recorded.frames.size(), recorder.getReplayedOutcome().c_str());
        return 0;
    case bv::Recorder::ReplayState::STOPPED:
        std::printf("%s\n", recorder.getReplayMessage().c_str());
        return 0;
    default:
        std::printf("%s\n", recorder.getReplayMessage().c_str());
        return 1;
    }
}
