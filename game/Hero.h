#pragma once
#include <string>

#include "engine/Clock.h"
#include "engine/Object.h"

namespace bv {
class Event;
class EventKeyboard;
class EventCollision;
} // namespace bv

// The player's owl: hops one tile forward or turns on the spot, collects
// seeds, dies on trees and bugs, takes the exit to the next level, and draws
// the status line along the top row.
class Hero : public bv::Object {
public:
    Hero();
    ~Hero() override;
    int eventHandler(const bv::Event* event) override;
    int draw() override;

    // One hop in the facing direction; refused silently at the window's edge.
    void forward();
    // Quarter turns: +1 clockwise (right), -1 anticlockwise (left).
    void turn(int delta);
    // Ends the run; harmless when the owl is already dead.
    void die();
    void countMove();
    // The status line as it stood at the last draw().
    std::string getStatusLine() const;
    // Shows the sprite frame of the facing and freezes it there.
    void updateFrame();

    int getFacing() const;
    int getMoves() const;
    int getSeedsCollected() const;
    int getMapsCompleted() const;
    bool isDead() const;
    // Seconds since the run began.
    double getRunSeconds() const;

private:
    int handleStep();
    int handleKeyboard(const bv::EventKeyboard& event);
    int handleCollision(const bv::EventCollision& event);
    int handleMapGenDone(const bv::Event* event);

    int facing;
    int moves;
    int seedsCollected;
    int mapsCompleted;
    std::string seedsLabel;
    std::string seedsText;
    std::string remainingLabel;
    std::string remainingText;
    std::string movesLabel;
    std::string movesText;
    std::string mapsLabel;
    std::string mapsText;
    std::string secondsLabel;
    std::string levelTimeLabel;
    std::string levelTimeText;
    bv::Clock levelClock;
    bv::Clock runClock;
    bool dead;
    bool hopHeld;
    int holdFrames;
    int framesSinceHop;
    bool collectedThisHop;
};
