#pragma once
#include <bitset>
#include <deque>

#include "engine/Clock.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/Manager.h"
#include "engine/Platform.h"
#include "engine/Recording.h"

// The desktop window library's key codes and events name the key tables'
// other side and the events tests feed in; a build with the desktop platform
// has them (BREVANE_DESKTOP_PLATFORM).
#if BREVANE_DESKTOP_PLATFORM
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#else
namespace sf {
class Event;
} // namespace sf
#endif

namespace bv {

class InputTimeline;

// Indexed by SFML key + 1 (SFML keys -1 .. 100).
extern const int SF_TO_BV_KEYCODE_LUT[102];
// Indexed by engine key + 1 (engine keys -1 .. 93).
extern const int BV_TO_SF_KEYCODE_LUT[95];

#if BREVANE_DESKTOP_PLATFORM
Keyboard::Key SFKeycodeToBrevaneKeycode(sf::Keyboard::Key key);
sf::Keyboard::Key BrevaneKeycodeToSFKeycode(Keyboard::Key key);
#endif

// Turns the platform's pending input into keyboard and mouse events each
// frame.
//
// F11 switches between full screen and a window when the display's
// fullscreen toggle key is on (DisplayManager::setFullscreenToggleKey); its
// presses and releases then reach no object.
//
// It keeps track of the keys and mouse buttons held down: when the window
// loses focus each of them gets its release event (the platform would never
// send it, so a key let go in another window would stay down for good), and
// the real release that may follow later is not sent a second time.
class InputManager : public Manager {
public:
    static InputManager& getInstance();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    int startUp() override;
    void shutDown() override;
    void getInput();
    // Hands the game what a timeline holds for the start of the frame, before
    // its step: keys a script let go between two frames. Platforms report
    // input only at the input step, so without a timeline this does nothing.
    void getInputBeforeStep();
    // Takes every pending input event and drops it unhandled (the self-test
    // drives the game with scripted keys only); returns how many were dropped.
    int discardInput();
    // While the game is paused (GameManager::setPaused): takes the pending
    // input without handing it to any object or recording it. True when the
    // player asks to go on: a key press (not a repeat) or a mouse button's
    // press, which is dropped here, and its repeats and release later; or a
    // closed window or a signal, which the next input step answers as usual.
    // Everything else waits, in order, for the next input step.
    bool takeInputWhilePaused();
    // Handles one input event the way getInput does (tests feed events in
    // here); false once the window was closed and the engine shut down.
    bool handlePlatformEvent(const PlatformEvent& event);
    // The same for one of the desktop window's own events: translated as the
    // desktop platform translates it, then handled. Desktop builds only.
    bool handleWindowEvent(const sf::Event& event);
    // Whether a key or mouse button is down as far as the engine's events
    // told the game: pressed and not yet released.
    bool isKeyDown(Keyboard::Key key) const;
    bool isMouseButtonDown(Mouse::Button button) const;
    // Whether holding a key repeats its press: off until a game turns it on,
    // so that a held key gives one KEY_PRESSED and, let go, one KEY_RELEASED.
    // On, the platform's own repeat sends KEY_PRESSED again while the key is
    // held (at the system's rate; the headless platform repeats nothing by
    // itself). A setting: it may be made before start-up and holds until
    // changed, across restarts.
    void setKeyRepeat(bool enabled);
    bool getKeyRepeat() const;
    // Whether the game waits for typed text (initials, a name): where a
    // keyboard shows only for a text field (a phone's), the player's next tap
    // then brings it up, and it goes when this goes off; typed letters come
    // as key presses either way (Platform::setTextInput). A setting: it holds
    // until changed, and ends with a shut-down.
    void setTextInput(bool wanted);
    bool getTextInput() const;
    // Whether the machine has a touch screen, whose taps, holds and swipes
    // come as clicks and keys (engine/TouchGestures.h). A fact from outside
    // the game: a game that shows something by it asks through the recorder.
    bool hasTouchScreen() const;

    // Takes each frame's input from `timeline` instead of the platform, whose
    // own events are then dropped (but for the window's controls, when the
    // timeline keeps them): see bv::InputTimeline. null goes back to the
    // platform. The timeline is not owned; a setting that holds until changed
    // or until shut-down.
    void setTimeline(InputTimeline* timeline);
    InputTimeline* getTimeline() const;
    // What is held down and what may still become a click, for a recording
    // to start a replay from the same state.
    RecordedInputState saveState() const;
    void restoreState(const RecordedInputState& saved);

private:
    InputManager();
    // The click-tracking pair of a button: its pending-press flag and clock.
    bool& pressedFlag(Mouse::Button button);
    Clock& pressClock(Mouse::Button button);
    void clearPressedFlags();
    void forgetHeldInput();
    bool sendKey(Keyboard::Key key, EventKeyboardAction action);
    bool sendButton(Mouse::Button button, EventMouseAction action);
    bool releaseEverythingHeld();
    bool handleTimelineInput();
    // The next input event: one that waited out a pause, else the platform's.
    bool nextEvent(PlatformEvent& event);
    // Whether the event belongs to the press that ended a pause (its repeat
    // or release), which no object sees.
    bool belongsToResumePress(const PlatformEvent& event);
    void handleWindowControl(const PlatformEvent& event);
    bool pressButton(Mouse::Button button);
    bool releaseButton(Mouse::Button button);
    Clock leftClock;
    Clock middleClock;
    Clock rightClock;
    Clock otherClock;
    bool leftPressed;
    bool middlePressed;
    bool rightPressed;
    bool otherPressed;
    int clickThreshold;
    bool keyRepeat;
    bool textInput;
    // Indexed by key + 1 (UNDEFINED_KEY too) and by button + 1.
    static constexpr std::size_t KEY_SLOTS = 95;
    static constexpr std::size_t BUTTON_SLOTS = 4;
    std::bitset<KEY_SLOTS> keysDown;
    std::bitset<KEY_SLOTS> keysReleasedForFocus;
    std::bitset<BUTTON_SLOTS> buttonsDown;
    std::bitset<BUTTON_SLOTS> buttonsReleasedForFocus;
    // Input that came while the game was paused, for the first frame after,
    // and the key or button whose press ended the pause.
    std::deque<PlatformEvent> inputAfterPause;
    std::bitset<KEY_SLOTS> keysThatResumed;
    std::bitset<BUTTON_SLOTS> buttonsThatResumed;
    InputTimeline* timeline;
};

} // namespace bv
