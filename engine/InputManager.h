#pragma once
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include "engine/Clock.h"
#include "engine/EventKeyboard.h"
#include "engine/Manager.h"

namespace bv {

// Indexed by SFML key + 1 (SFML keys -1 .. 100).
extern const int SF_TO_BV_KEYCODE_LUT[102];
// Indexed by engine key + 1 (engine keys -1 .. 93).
extern const int BV_TO_SF_KEYCODE_LUT[95];

Keyboard::Key SFKeycodeToBrevaneKeycode(sf::Keyboard::Key key);
sf::Keyboard::Key BrevaneKeycodeToSFKeycode(Keyboard::Key key);

// Turns the window's pending input into keyboard and mouse events each frame.
class InputManager : public Manager {
public:
    static InputManager& getInstance();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    int startUp() override;
    void shutDown() override;
    void getInput();
    // Takes every pending window event and drops it unhandled (the self-test
    // drives the game with scripted keys only); returns how many were dropped.
    int discardInput();
    // Handles one window event the way getInput does (tests feed events in
    // here); false once the window was closed and the engine shut down.
    bool handleWindowEvent(const sf::Event& event);

private:
    InputManager();
    // The click-tracking pair of a button: its pending-press flag and clock.
    bool& pressedFlag(sf::Mouse::Button button);
    Clock& pressClock(sf::Mouse::Button button);
    void clearPressedFlags();
    Clock leftClock;
    Clock middleClock;
    Clock rightClock;
    Clock otherClock;
    bool leftPressed;
    bool middlePressed;
    bool rightPressed;
    bool otherPressed;
    int clickThreshold;
};

} // namespace bv
