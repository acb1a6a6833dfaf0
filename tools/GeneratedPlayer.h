#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/InputTimeline.h"

// A made-up player for recorded runs: from the title screen it chooses Play
// (now and then looking at a menu screen first), then plays as a player
// might until the owl dies: mostly it makes for a seed or the exit along a
// path over open ground, keeping clear of the bugs, hopping with taps or the
// hop key held; now and then it does something else (a random hop or turn,
// which may well fly into a tree). It types initials when the run ranks and
// leaves the death screen, which brings the next title screen.
//
// It plays through an input timeline, as a replay does: before each frame,
// plan() puts that frame's key events on the timeline from what is in the
// world now, so every key reaches the game in a frame's input step. The same
// seed, on the same game, plays the same run.
class GeneratedPlayer {
public:
    explicit GeneratedPlayer(std::uint32_t seed);
    // From this many frames of play on, the player wanders at random, which
    // soon ends the run (a long run, to measure); until then it wanders only
    // now and then.
    void setCarefulFrames(unsigned long long frames);

    // Adds the key events of the frame `frame` (the next one to run).
    void plan(bv::InputTimeline& timeline, unsigned long long frame);
    // Whether the run has died and its death screen has been left (the next
    // title screen is up).
    bool isDone() const;
    // Whether the owl has died, and whether a bug was on or next to the
    // owl's tile when it did.
    bool hasDied() const;
    bool diedNearABug() const;

private:
    enum class Stage { TITLE, PLAYING, DEATH_SCREEN, DONE };
    struct Tile {
        int x = 0;
        int y = 0;
        bool operator==(const Tile& other) const = default;
    };
    struct Map {
        std::vector<bool> blocked;
        std::vector<bool> danger;
        std::vector<Tile> seeds;
        std::vector<Tile> bugs;
        bool hasExit = false;
        Tile exit;
    };

    void planTitle(bv::InputTimeline& timeline, unsigned long long frame);
    void planPlay(bv::InputTimeline& timeline, unsigned long long frame);
    void planDeathScreen(bv::InputTimeline& timeline, unsigned long long frame);
    void planRandom(bv::InputTimeline& timeline, unsigned long long frame);
    // The first hop direction of a path to a seed or the exit, or -1.
    int wayToGo(const Map& map, Tile from);
    void hold(bv::InputTimeline& timeline, unsigned long long frame, bv::Keyboard::Key key,
              int frames);
    void keepHoldingOrLetGo(bv::InputTimeline& timeline, unsigned long long frame);
    Map look() const;
    int draw(int low, int high);
    bool chance(int percent);

    std::mt19937 random;
    // How often this player does something else than follow its path.
    int wanderPercent;
    unsigned long long carefulFrames = 0;
    unsigned long long framesPlayed = 0;
    Stage stage = Stage::TITLE;
    // Frames to wait before the next choice.
    int wait = 0;
    // The hop key held since this frame (0: not held), and for how long yet.
    unsigned long long heldSince = 0;
    int holdFrames = 0;
    bv::Keyboard::Key heldKey = bv::Keyboard::W;
    int initialsTyped = 0;
    bool died = false;
    bool nearBug = false;
    // The map being played (by its exit), its seeds when first seen, and how
    // many of them this player means to collect before making for the exit.
    Tile mapExit{-1, -1};
    std::size_t seedsAtStart = 0;
    std::size_t seedsWanted = 0;
    // Whether this map is played into a bug's way rather than around it.
    bool seekingBugs = false;
};
