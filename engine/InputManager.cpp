/*
 * Turns the platform's events, or a timeline's scripted ones, into keyboard and mouse events for
 * the game's objects, and tracks which keys and buttons are held. In a frame, getInput answers a
 * pending signal first, then drains one of the two sources; both lead to handlePlatformEvent,
 * which updates the held sets before it sends. An event handler may shut the engine down, so the
 * sending steps return false once the manager has stopped, and their callers then leave the loop.
 * While paused, takeInputWhilePaused reads the queue instead and stores what must wait in
 * inputAfterPause, which nextEvent hands out first.
 */
#include "engine/InputManager.h"

#include <iterator>
#include <utility>

#include "engine/DisplayManager.h"
#include "engine/EventMouse.h"
#include "engine/EventQuit.h"
#include "engine/GameManager.h"
#include "engine/InputTimeline.h"
#include "engine/QuitSignals.h"
#include "engine/Recorder.h"

namespace bv {

namespace {

// Whole milliseconds, rounded down: 197,999 microseconds give 197.
long long milliseconds(const Clock& clock) {
    return clock.split() / 1000;
}

// Shifts the code up by one, so that -1 lands in slot 0; releaseEverythingHeld takes the 1 off
// again. Ask isTrackedKey first, since the bitsets throw on a slot beyond their size.
std::size_t keySlot(Keyboard::Key key) {
    return static_cast<std::size_t>(key) + 1;
}

// Keys outside the engine's table (a platform may hand any code through)
// are passed on but not tracked.
bool isTrackedKey(Keyboard::Key key) {
    return key >= Keyboard::UNDEFINED_KEY && key <= Keyboard::NUMPAD9;
}

// F11, when the display has it switch full screen: the engine's key then,
// never the game's.
bool isFullscreenToggle(Keyboard::Key key) {
    return key == Keyboard::F11 && DisplayManager::getInstance().getFullscreenToggleKey();
}

// Left, right and middle have a slot each; the other buttons share slot 0, so they are held and
// released as one.
std::size_t buttonSlot(Mouse::Button button) {
    switch (button) {
    case Mouse::LEFT:
    case Mouse::RIGHT:
    case Mouse::MIDDLE:
        return static_cast<std::size_t>(button) + 1;
    default:
        return 0;
    }
}

} // namespace

// The threshold stays 0 until startUp sets it. Key repeat and text input start switched off.
InputManager::InputManager()
    : leftPressed(false), middlePressed(false), rightPressed(false), otherPressed(false),
      clickThreshold(0), keyRepeat(false), textInput(false), timeline(nullptr) {
    setType("InputManager");
}

InputManager& InputManager::getInstance() {
    static InputManager inputKeeper;
    return inputKeeper;
}

// Drops the chance of a click only; buttonsDown still says what is held.
void InputManager::clearPressedFlags() {
    leftPressed = false;
    middlePressed = false;
    rightPressed = false;
    otherPressed = false;
}

// Empties the held sets and the pause's leftovers without sending a release, unlike
// releaseEverythingHeld, which tells the game.
void InputManager::forgetHeldInput() {
    keysDown.reset();
    keysReleasedForFocus.reset();
    buttonsDown.reset();
    buttonsReleasedForFocus.reset();
    inputAfterPause.clear();
    keysThatResumed.reset();
    buttonsThatResumed.reset();
}

// The display must be started first, as the events come from its window; otherwise, or when
// already started, this gives -1 and changes nothing.
int InputManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    if (!DisplayManager::getInstance().isStarted()) {
        return -1;
    }
    // Holding a key gives one press and one release unless the game asked
    // for the system's repeat.
    currentPlatform().setKeyRepeat(keyRepeat);
    // Called to restart the clocks; the times they return are not used.
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    forgetHeldInput();
    // In milliseconds: a button let go sooner than this after its press makes a click.
    clickThreshold = 198;
    return Manager::startUp();
}

// The key repeat setting survives for the next startUp to apply again, while the timeline is let
// go and text input is switched off.
void InputManager::shutDown() {
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    forgetHeldInput();
    clickThreshold = 0;
    timeline = nullptr;
    setTextInput(false);
    Manager::shutDown();
}

// Gives a reference so that callers can set the flag in place. Buttons other than the three named
// share one flag, and one clock in pressClock, matching slot 0 of buttonSlot.
bool& InputManager::pressedFlag(Mouse::Button button) {
    switch (button) {
    case Mouse::LEFT:
        return leftPressed;
    case Mouse::RIGHT:
        return rightPressed;
    case Mouse::MIDDLE:
        return middlePressed;
    default:
        return otherPressed;
    }
}

Clock& InputManager::pressClock(Mouse::Button button) {
    switch (button) {
    case Mouse::LEFT:
        return leftClock;
    case Mouse::RIGHT:
        return rightClock;
    case Mouse::MIDDLE:
        return middleClock;
    default:
        return otherClock;
    }
}

// The order matters: old presses expire before new events are read, and a signal goes ahead of
// both input sources.
void InputManager::getInput() {
    if (!isStarted()) {
        return;
    }
    // A press older than the threshold can no longer become a click.
    if (milliseconds(leftClock) > clickThreshold) {
        // The comparison is strict: at 198 ms the flag still stands, at 199 it is cleared.
        leftPressed = false;
    }
    if (milliseconds(middleClock) > clickThreshold) {
        middlePressed = false;
    }
    if (milliseconds(rightClock) > clickThreshold) {
        rightPressed = false;
    }
    if (milliseconds(otherClock) > clickThreshold) {
        otherPressed = false;
    }

    // A signal that asked the game to stop is answered as a closed window,
    // and recorded as one.
    if (const int signal = QuitSignals::take()) {
        PlatformEvent closed;
        closed.type = PlatformEvent::CLOSED;
        Recorder::getInstance().noteInput(closed);
        // Calls closeGame itself, because the CLOSED case of handlePlatformEvent would pass 0
        // instead of the signal's number. The input still queued is left unread.
        GameManager::getInstance().closeGame(signal);
        return;
    }
    if (timeline != nullptr) {
        handleTimelineInput();
        return;
    }
    // The display is asked again before every event: a handler may shut the
    // engine down, and then the window and the rest of its queue are gone.
    const DisplayManager& display = DisplayManager::getInstance();
    Recorder& recorder = Recorder::getInstance();
    PlatformEvent event;
    while (display.isStarted() && nextEvent(event)) {
        // Noted before it is handled, so the recorder also gets an event whose handler shuts the
        // engine down.
        recorder.noteInput(event);
        if (!handlePlatformEvent(event)) {
            return;
        }
    }
}

// Plays the scripted events the timeline sets before the coming step. Without a timeline there are
// none, and the live queue is not touched here.
void InputManager::getInputBeforeStep() {
    if (!isStarted() || timeline == nullptr) {
        return;
    }
    Recorder& recorder = Recorder::getInstance();
    for (const PlatformEvent& scripted :
         timeline->takeBeforeStep(GameManager::getInstance().getNextFrame())) {
        recorder.noteInputBeforeStep(scripted);
        if (!handlePlatformEvent(scripted)) {
            return;
        }
    }
}

// Gives the next live event for the game, or false when there is none. Events from inputAfterPause
// skip the belongsToResumePress test because takeInputWhilePaused has already put them through it.
bool InputManager::nextEvent(PlatformEvent& event) {
    // What waited out the pause came before the press that ended it.
    if (!inputAfterPause.empty()) {
        event = inputAfterPause.front();
        inputAfterPause.pop_front();
        return true;
    }
    while (currentPlatform().pollEvent(event)) {
        if (!belongsToResumePress(event)) {
            return true;
        }
    }
    return false;
}

// Tells whether an event is the tail of the press that ended a pause, and forgets the mark once
// its release arrives, so call it once per event. If the space bar ended the pause, its repeats
// and its release are swallowed, and the next press and release of it go through.
bool InputManager::belongsToResumePress(const PlatformEvent& event) {
    switch (event.type) {
    case PlatformEvent::KEY_PRESSED:
        // A press that is not a repeat is a new one, so it goes through.
        return event.repeat && isTrackedKey(event.key) && keysThatResumed.test(keySlot(event.key));
    case PlatformEvent::KEY_RELEASED:
        if (isTrackedKey(event.key) && keysThatResumed.test(keySlot(event.key))) {
            keysThatResumed.reset(keySlot(event.key));
            return true;
        }
        return false;
    case PlatformEvent::MOUSE_RELEASED:
        if (buttonsThatResumed.test(buttonSlot(event.button))) {
            buttonsThatResumed.reset(buttonSlot(event.button));
            return true;
        }
        return false;
    case PlatformEvent::FOCUS_LOST:
        // The releases will never come.
        keysThatResumed.reset();
        buttonsThatResumed.reset();
        // The event itself is passed on, since releaseEverythingHeld has to run for it.
        return false;
    default:
        return false;
    }
}

// Returns true when the pause should end. Returning at once on a press leaves the rest of the
// platform's queue for nextEvent.
bool InputManager::takeInputWhilePaused() {
    if (!isStarted()) {
        // A stopped manager can receive no press, so waiting on would never end.
        return true;
    }
    // Only looks at the signal; getInput takes and answers it once the pause is over.
    if (QuitSignals::pending() != 0) {
        return true;
    }
    const DisplayManager& display = DisplayManager::getInstance();
    PlatformEvent event;
    while (display.isStarted() && currentPlatform().pollEvent(event)) {
        if (belongsToResumePress(event)) {
            continue;
        }
        switch (event.type) {
        case PlatformEvent::KEY_PRESSED:
            if (event.repeat) {
                // A repeat comes from a key already held, so it neither ends the pause nor waits
                // for later.
                break;
            }
            if (isTrackedKey(event.key)) {
                keysThatResumed.set(keySlot(event.key));
            }
            return true;
        case PlatformEvent::MOUSE_PRESSED:
            // Marked so that belongsToResumePress swallows the release that follows.
            buttonsThatResumed.set(buttonSlot(event.button));
            return true;
        case PlatformEvent::CLOSED:
            // Queued behind the input that came earlier, so the game gets that first and then the
            // close.
            inputAfterPause.push_back(event);
            return true;
        default:
            // Releases must wait here too: a key held when the pause began would otherwise stay
            // marked as down after it.
            inputAfterPause.push_back(event);
            break;
        }
    }
    return false;
}

// Empties the real window's queue first, so that live keys and clicks do not reach the game, then
// plays the current step's scripted events. Returns false when the engine stopped or the recorded
// run was closed.
bool InputManager::handleTimelineInput() {
    const DisplayManager& display = DisplayManager::getInstance();
    PlatformEvent event;
    while (display.isStarted() && nextEvent(event)) {
        if (timeline->getWindowControls()) {
            handleWindowControl(event);
        }
        // Shutting down sets timeline to null, so going on would dereference a null pointer, in
        // this loop or at the take below.
        if (!isStarted()) {
            return false;
        }
    }
    Recorder& recorder = Recorder::getInstance();
    // The frame being run carries the step number the game manager calls next
    // until it ends.
    for (const PlatformEvent& scripted : timeline->take(GameManager::getInstance().getNextFrame())) {
        if (recorder.isReplaying()) {
            if (scripted.type == PlatformEvent::CLOSED) {
                // The recorded run's window was closed (or a signal asked it
                // to stop): the game hears it as it did, and the replay ends.
                const EventQuit quit;
                // Sent straight to the objects, not through closeGame, which would shut the engine
                // down as well.
                onEvent(&quit);
                recorder.replayedClose();
                return false;
            }
            if (scripted.type == PlatformEvent::KEY_PRESSED || scripted.type == PlatformEvent::KEY_RELEASED) {
                // The recorded window's switches of full screen are not the
                // replay's window's.
                if (isFullscreenToggle(scripted.key)) {
                    continue;
                }
            }
        }
        recorder.noteInput(scripted);
        if (!handlePlatformEvent(scripted)) {
            return false;
        }
    }
    return true;
}

// What the real window may still do while a timeline drives the game: close, resize, switch full
// screen, or stop the replay with the timeline's stop key.
void InputManager::handleWindowControl(const PlatformEvent& event) {
    switch (event.type) {
    case PlatformEvent::CLOSED:
        Recorder::getInstance().stopReplay();
        // Stops the engine directly, so no EventQuit goes to the game as it would from closeGame.
        GameManager::getInstance().shutDown();
        break;
    case PlatformEvent::RESIZED:
        DisplayManager::getInstance().fitViewToWindow();
        break;
    case PlatformEvent::KEY_PRESSED:
        if (isFullscreenToggle(event.key)) {
            DisplayManager::getInstance().toggleFullscreen();
        } else if (event.key != Keyboard::UNDEFINED_KEY && event.key == timeline->getStopKey()) {
            Recorder::getInstance().stopReplay();
            // Ends the frame loop but leaves the engine started, unlike closing the window.
            GameManager::getInstance().setGameOver(true);
        }
        break;
    default:
        break;
    }
}

// Empties the platform's queue unread and returns how many events went. The held sets and
// inputAfterPause are not touched, so a key whose release is dropped here still counts as down.
int InputManager::discardInput() {
    if (!isStarted() || !DisplayManager::getInstance().isStarted()) {
        return 0;
    }
    int dropped = 0;
    PlatformEvent event;
    while (currentPlatform().pollEvent(event)) {
        ++dropped;
    }
    return dropped;
}

// Returns whether the manager is still started after the handlers ran; on false the caller must
// stop handing out input.
bool InputManager::sendKey(Keyboard::Key key, EventKeyboardAction action) {
    EventKeyboard keyboard;
    keyboard.setKeyboardAction(action);
    keyboard.setKey(key);
    onEvent(&keyboard);
    return isStarted();
}

bool InputManager::sendButton(Mouse::Button button, EventMouseAction action) {
    EventMouse mouse;
    mouse.setMouseAction(action);
    mouse.setMouseButton(button);
    onEvent(&mouse);
    return isStarted();
}

bool InputManager::pressButton(Mouse::Button button) {
    // All state is set before the event goes out, so a handler that asks isMouseButtonDown already
    // gets true.
    pressedFlag(button) = true;
    pressClock(button).delta();
    buttonsDown.set(buttonSlot(button));
    // A new press cancels a release still to be swallowed, so that this press gets its own
    // release.
    buttonsReleasedForFocus.reset(buttonSlot(button));
    return sendButton(button, MOUSE_PRESSED);
}

// Sends the click, if there is one, before the release. Let go after 120 ms, a button gives
// MOUSE_CLICKED and then MOUSE_RELEASED; after 198 ms or more, just MOUSE_RELEASED.
bool InputManager::releaseButton(Mouse::Button button) {
    const std::size_t slot = buttonSlot(button);
    if (buttonsReleasedForFocus.test(slot)) {
        // Already released when the focus went.
        buttonsReleasedForFocus.reset(slot);
        return true;
    }
    buttonsDown.reset(slot);
    bool& pressed = pressedFlag(button);
    if (pressed && milliseconds(pressClock(button)) < clickThreshold) {
        pressed = false;
        if (!sendButton(button, MOUSE_CLICKED)) {
            return false;
        }
    }
    // Also ends a press that was too slow for a click.
    pressed = false;
    return sendButton(button, MOUSE_RELEASED);
}

// Sends the game a release for each held key and button when the focus goes, so nothing seems held
// while the window hears no input. Each is marked as released for focus, and a real release that
// still arrives later is then swallowed instead of being sent twice.
bool InputManager::releaseEverythingHeld() {
    // No click can come of a press whose release happened elsewhere.
    clearPressedFlags();
    for (std::size_t slot = 0; slot < KEY_SLOTS; ++slot) {
        if (keysDown.test(slot)) {
            // Both sets change before the send, so a handler sees the key as up, and a shut-down
            // inside it is not overwritten afterwards.
            keysDown.reset(slot);
            keysReleasedForFocus.set(slot);
            // Undoes keySlot: slot 0 gives code -1, slot 5 gives code 4.
            const auto key = static_cast<Keyboard::Key>(static_cast<int>(slot) - 1);
            if (!sendKey(key, KEY_RELEASED)) {
                return false;
            }
        }
    }
    for (std::size_t slot = 0; slot < BUTTON_SLOTS; ++slot) {
        if (buttonsDown.test(slot)) {
            buttonsDown.reset(slot);
            buttonsReleasedForFocus.set(slot);
            const auto button = static_cast<Mouse::Button>(static_cast<int>(slot) - 1);
            if (!sendButton(button, MOUSE_RELEASED)) {
                return false;
            }
        }
    }
    return true;
}

// Handles one live or scripted event. True means the caller may go on to the next; false means the
// engine has stopped or is closing.
bool InputManager::handlePlatformEvent(const PlatformEvent& event) {
    if (!isStarted()) {
        return false;
    }
    switch (event.type) {
    case PlatformEvent::CLOSED:
        GameManager::getInstance().closeGame();
        return false;
    case PlatformEvent::FOCUS_LOST:
        return releaseEverythingHeld();
    case PlatformEvent::KEY_PRESSED:
        // Checked before the tracking, so the toggle key is never marked as held here; its release
        // is swallowed below to match.
        if (isFullscreenToggle(event.key)) {
            DisplayManager::getInstance().toggleFullscreen();
            return true;
        }
        if (isTrackedKey(event.key)) {
            keysDown.set(keySlot(event.key));
            // As in pressButton, a new press cancels the release to be swallowed.
            keysReleasedForFocus.reset(keySlot(event.key));
        }
        return sendKey(event.key, KEY_PRESSED);
    case PlatformEvent::KEY_RELEASED:
        if (isFullscreenToggle(event.key)) {
            return true;
        }
        if (isTrackedKey(event.key)) {
            if (keysReleasedForFocus.test(keySlot(event.key))) {
                // Its release went out when the focus was lost.
                keysReleasedForFocus.reset(keySlot(event.key));
                return true;
            }
            keysDown.reset(keySlot(event.key));
        }
        return sendKey(event.key, KEY_RELEASED);
    case PlatformEvent::MOUSE_PRESSED:
        return pressButton(event.button);
    case PlatformEvent::MOUSE_RELEASED:
        return releaseButton(event.button);
    case PlatformEvent::MOUSE_MOVED: {
        EventMouse move;
        move.setMouseAction(MOUSE_MOVED);
        // The platform reports pixels; the game gets the position in spaces.
        move.setMousePosition(pixelsToSpaces(Vector(event.x, event.y)));
        onEvent(&move);
        return isStarted();
    }
    case PlatformEvent::RESIZED:
        // Not an event for the game: the picture keeps its size in cells and
        // pixels, only the platform scales it into the new window.
        DisplayManager::getInstance().fitViewToWindow();
        return true;
    default:
        return true;
    }
}

// May be called before start-up: the value is kept and startUp hands it to the platform.
void InputManager::setKeyRepeat(bool enabled) {
    keyRepeat = enabled;
    if (isStarted()) {
        currentPlatform().setKeyRepeat(enabled);
    }
}

bool InputManager::getKeyRepeat() const {
    return keyRepeat;
}

// Calls the platform only on a change, so shutDown can switch it off without checking. Unlike
// setKeyRepeat, it does not wait for the manager to be started.
void InputManager::setTextInput(bool wanted) {
    if (wanted == textInput) {
        return;
    }
    textInput = wanted;
    currentPlatform().setTextInput(wanted);
}

bool InputManager::getTextInput() const {
    return textInput;
}

bool InputManager::hasTouchScreen() const {
    return currentPlatform().hasTouchScreen();
}

bool InputManager::isKeyDown(Keyboard::Key key) const {
    return isStarted() && isTrackedKey(key) && keysDown.test(keySlot(key));
}

bool InputManager::isMouseButtonDown(Mouse::Button button) const {
    return isStarted() && buttonsDown.test(buttonSlot(button));
}

// Keeps the bare pointer and does not delete it, so the timeline must live until it is replaced
// here or shutDown drops it. Null goes back to the platform's events.
void InputManager::setTimeline(InputTimeline* drivingTimeline) {
    timeline = drivingTimeline;
}

InputTimeline* InputManager::getTimeline() const {
    return timeline;
}

namespace {

// Lists the set slots in ascending order: a bitset with bits 0 and 3 set gives {0, 3}.
template <std::size_t N> std::vector<int> slotsSet(const std::bitset<N>& slots) {
    std::vector<int> set;
    for (std::size_t slot = 0; slot < N; ++slot) {
        if (slots.test(slot)) {
            set.push_back(static_cast<int>(slot));
        }
    }
    return set;
}

// Reverses slotsSet, skipping numbers that do not fit: with N = 4, {1, 9, -2} sets slot 1 alone.
template <std::size_t N> std::bitset<N> slotsFrom(const std::vector<int>& set) {
    std::bitset<N> slots;
    for (int slot : set) {
        if (slot >= 0 && static_cast<std::size_t>(slot) < N) {
            slots.set(static_cast<std::size_t>(slot));
        }
    }
    return slots;
}

// The buttons with click tracking, in the order saveState lists them.
constexpr Mouse::Button TRACKED_BUTTONS[] = {Mouse::LEFT, Mouse::RIGHT, Mouse::MIDDLE,
                                             Mouse::UNDEFINED_MOUSE_BUTTON};

} // namespace

// Saves the held sets and the presses that may still become clicks. pressedButtons and pressAges
// run in parallel: a right button pressed 50 ms ago adds index 1 and age 50000, in microseconds.
// Input waiting from a pause is not saved.
RecordedInputState InputManager::saveState() const {
    RecordedInputState saved;
    saved.keysDown = slotsSet(keysDown);
    saved.keysReleasedForFocus = slotsSet(keysReleasedForFocus);
    saved.buttonsDown = slotsSet(buttonsDown);
    saved.buttonsReleasedForFocus = slotsSet(buttonsReleasedForFocus);
    // In the order of TRACKED_BUTTONS.
    const std::pair<bool, const Clock*> presses[] = {{leftPressed, &leftClock},
                                                     {rightPressed, &rightClock},
                                                     {middlePressed, &middleClock},
                                                     {otherPressed, &otherClock}};
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        if (presses[i].first) {
            saved.pressedButtons.push_back(static_cast<int>(i));
            saved.pressAges.push_back(presses[i].second->split());
        }
    }
    return saved;
}

// Puts the saved state back without sending events. Press flags are cleared first, so a button
// missing from the saved list cannot keep an old click alive.
void InputManager::restoreState(const RecordedInputState& saved) {
    keysDown = slotsFrom<KEY_SLOTS>(saved.keysDown);
    keysReleasedForFocus = slotsFrom<KEY_SLOTS>(saved.keysReleasedForFocus);
    buttonsDown = slotsFrom<BUTTON_SLOTS>(saved.buttonsDown);
    buttonsReleasedForFocus = slotsFrom<BUTTON_SLOTS>(saved.buttonsReleasedForFocus);
    clearPressedFlags();
    for (std::size_t i = 0; i < saved.pressedButtons.size(); ++i) {
        const int index = saved.pressedButtons[i];
        // An index outside the table is skipped, not trusted as an array position.
        if (index < 0 || static_cast<std::size_t>(index) >= std::size(TRACKED_BUTTONS)) {
            continue;
        }
        const Mouse::Button button = TRACKED_BUTTONS[index];
        pressedFlag(button) = true;
        // Setting the clock back to the saved age lets the click threshold run on from there:
        // saved at 150 ms, a press has less than 48 ms left. A missing age counts as 0, a press
        // made just now.
        pressClock(button).setElapsed(i < saved.pressAges.size() ? saved.pressAges[i] : 0);
    }
}

} // namespace bv
