#include "engine/InputManager.h"

#include "engine/DisplayManager.h"
#include "engine/EventMouse.h"
#include "engine/GameManager.h"
#include "engine/QuitSignals.h"

namespace bv {

namespace {

long long milliseconds(const Clock& clock) {
    return clock.split() / 1000;
}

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

InputManager::InputManager()
    : leftPressed(false), middlePressed(false), rightPressed(false), otherPressed(false),
      clickThreshold(0), keyRepeat(false) {
    setType("InputManager");
}

InputManager& InputManager::getInstance() {
    static InputManager inputKeeper;
    return inputKeeper;
}

void InputManager::clearPressedFlags() {
    leftPressed = false;
    middlePressed = false;
    rightPressed = false;
    otherPressed = false;
}

void InputManager::forgetHeldInput() {
    keysDown.reset();
    keysReleasedForFocus.reset();
    buttonsDown.reset();
    buttonsReleasedForFocus.reset();
}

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
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    forgetHeldInput();
    clickThreshold = 198;
    return Manager::startUp();
}

void InputManager::shutDown() {
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    forgetHeldInput();
    clickThreshold = 0;
    Manager::shutDown();
}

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

void InputManager::getInput() {
    if (!isStarted()) {
        return;
    }
    // A press older than the threshold can no longer become a click.
    if (milliseconds(leftClock) > clickThreshold) {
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

    // A signal that asked the game to stop is answered as a closed window.
    if (const int signal = QuitSignals::take()) {
        GameManager::getInstance().closeGame(signal);
        return;
    }
    // The display is asked again before every event: a handler may shut the
    // engine down, and then the window and the rest of its queue are gone.
    const DisplayManager& display = DisplayManager::getInstance();
    PlatformEvent event;
    while (display.isStarted() && currentPlatform().pollEvent(event)) {
        if (!handlePlatformEvent(event)) {
            return;
        }
    }
}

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
    pressedFlag(button) = true;
    pressClock(button).delta();
    buttonsDown.set(buttonSlot(button));
    buttonsReleasedForFocus.reset(buttonSlot(button));
    return sendButton(button, MOUSE_PRESSED);
}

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
    pressed = false;
    return sendButton(button, MOUSE_RELEASED);
}

bool InputManager::releaseEverythingHeld() {
    // No click can come of a press whose release happened elsewhere.
    clearPressedFlags();
    for (std::size_t slot = 0; slot < KEY_SLOTS; ++slot) {
        if (keysDown.test(slot)) {
            keysDown.reset(slot);
            keysReleasedForFocus.set(slot);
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
        if (isFullscreenToggle(event.key)) {
            DisplayManager::getInstance().toggleFullscreen();
            return true;
        }
        if (isTrackedKey(event.key)) {
            keysDown.set(keySlot(event.key));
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

void InputManager::setKeyRepeat(bool enabled) {
    keyRepeat = enabled;
    if (isStarted()) {
        currentPlatform().setKeyRepeat(enabled);
    }
}

bool InputManager::getKeyRepeat() const {
    return keyRepeat;
}

bool InputManager::isKeyDown(Keyboard::Key key) const {
    return isStarted() && isTrackedKey(key) && keysDown.test(keySlot(key));
}

bool InputManager::isMouseButtonDown(Mouse::Button button) const {
    return isStarted() && buttonsDown.test(buttonSlot(button));
}

} // namespace bv
