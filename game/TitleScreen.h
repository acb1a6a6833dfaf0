#pragma once
#include "engine/Object.h"

#include "engine/Vector.h"

namespace bv {
class Event;
class EventKeyboard;
class EventMouse;
} // namespace bv

// The first screen and the one every run returns to: the owl picture, the
// title and a four-option menu, plus the controls guide and the high-score
// view. A choice is carried out at the next step event. A press of the mouse
// (or a tap, which comes as a click and then space) on an option highlights
// it.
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
    // What touches do, on the controls guide of a touch screen.
    void drawTouchControls();
    // The menu option a press at `cell` lands on, or -1.
    static int optionAt(bv::Vector cell);

    int getHighlight() const;
    int getPendingChoice() const;
    bool isShowingControls() const;
    bool isShowingHighScores() const;

private:
    int handleKeyboard(const bv::EventKeyboard& event);
    // A press on an option (a click, a tap) highlights it.
    int handleMouse(const bv::EventMouse& event);

    int highlight;
    int pendingChoice;
    bool showingControls;
    bool showingHighScores;
    // The controls guide says what touches do, and lists the command line's
    // options where there is one.
    bool touchScreen;
    bool commandLine;
    // Where the pointer was last seen, in cells.
    bv::Vector pointer;
};
