#pragma once
#include "engine/Object.h"

namespace bv {
class Event;
class EventKeyboard;
} // namespace bv

// The first screen and the one every run returns to: the owl picture, the
// title and a four-option menu, plus the controls guide and the high-score
// view. A choice is carried out at the next step event.
class TitleScreen : public bv::Object {
public:
    TitleScreen();
    ~TitleScreen() override;
    int eventHandler(const bv::Event* event) override;
    int draw() override;

    // 0 Play, 1 Controls, 2 High scores, 3 Quit; anything else does nothing.
    void carryOut(int option);
    // Highlights the option and carries it out at the next step, like its shortcut key.
    void choose(int option);
    void drawMenu();
    void drawControls();
    void drawHighScores();

    int getHighlight() const;
    int getPendingChoice() const;
    bool isShowingControls() const;
    bool isShowingHighScores() const;

private:
    int handleKeyboard(const bv::EventKeyboard& event);

    int highlight;
    int pendingChoice;
    bool showingControls;
    bool showingHighScores;
};
