#pragma once
#include <string>

#include "engine/Object.h"

namespace bv {
class Event;
class EventKeyboard;
} // namespace bv

// The death screen: shows the run's totals over the frozen forest, takes
// three initials when the run makes the top ten, saves it, and on the next
// key goes back to the title screen.
class GameOver : public bv::Object {
public:
    GameOver(int moves, int seeds, int maps, double seconds);
    ~GameOver() override;
    int eventHandler(const bv::Event* event) override;
    int draw() override;

    int getMoves() const;
    int getSeeds() const;
    int getMaps() const;
    double getSeconds() const;
    int getRank() const;
    bool isAwaitingInitials() const;
    std::string getInitials() const;
    int getInputDelay() const;
    bool isReturnRequested() const;

private:
    int handleStep();
    int handleKeyboard(const bv::EventKeyboard& event);

    int moves;
    int seeds;
    int maps;
    double seconds;
    int rank;
    bool awaitingInitials;
    std::string initials;
    int inputDelay;
    bool returnRequested;
};
