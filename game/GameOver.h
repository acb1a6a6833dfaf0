#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "game/HighScores.h"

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
    // True when the run ranked but the table could not be written.
    bool hasSaveFailed() const;

private:
    int handleStep();
    int handleKeyboard(const bv::EventKeyboard& event);
    // The game closed (window or signal): a run waiting for its initials is
    // saved unnamed.
    int handleQuit();
    ScoreEntry runEntry(const std::string& name) const;
    // Takes what the save under way did, once it is done.
    void takeSaveOutcome();

    int moves;
    int seeds;
    int maps;
    double seconds;
    int rank;
    bool awaitingInitials;
    std::string initials;
    int inputDelay;
    bool returnRequested;
    bool saveFailed;
    // The row as saved, highlighted by its content: another copy of the game
    // saving at the same time can move it from the place it was saved at.
    std::optional<ScoreEntry> savedRow;
    // The save of the run's initials while it is under way.
    std::unique_ptr<PendingHighScoreSave> saving;
};
