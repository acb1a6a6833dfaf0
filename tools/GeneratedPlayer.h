#pragma once
#include <cstdint>
#include <random>

#include "engine/InputTimeline.h"

// A made-up player for recorded runs: from the title screen it chooses Play,
// then hops, holds the hop key and turns as a player might, on a seeded
// random choice, until the owl dies; it types initials when the run ranks,
// and leaves the death screen, which brings the next title screen.
//
// It plays through an input timeline, as a replay does: before each frame,
// plan() puts that frame's key events on the timeline from what is on the
// screen now. The same seed, on the same game, plays the same run.
class GeneratedPlayer {
public:
    explicit GeneratedPlayer(std::uint32_t seed);

    // Adds the key events of the frame `frame` (the next one to run).
    void plan(bv::InputTimeline& timeline, unsigned long long frame);
    // Whether the run has died and its death screen has been left (the next
    // title screen is up).
    bool isDone() const;
    // Whether the owl has died.
    bool hasDied() const;

private:
    enum class Stage { TITLE, PLAYING, DEATH_SCREEN, DONE };

    void planTitle(bv::InputTimeline& timeline, unsigned long long frame);
    void planPlay(bv::InputTimeline& timeline, unsigned long long frame);
    void planDeathScreen(bv::InputTimeline& timeline, unsigned long long frame);
    int draw(int low, int high);

    std::mt19937 random;
    Stage stage = Stage::TITLE;
    // Frames to wait before the next choice.
    int wait = 0;
    // Frames the hop key stays down (0: not held).
    int holding = 0;
    int initialsTyped = 0;
    bool died = false;
};
