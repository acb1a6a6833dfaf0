#include "engine/InputManager.h"

#include "engine/DisplayManager.h"
#include "engine/EventMouse.h"
#include "engine/GameManager.h"

namespace bv {

namespace {

using sfk = sf::Keyboard;
namespace bvk = Keyboard;

// The tables below are laid out by position; pin the positions they rely on.
static_assert(sfk::Unknown == -1 && sfk::A == 0 && sfk::Num0 == 26 && sfk::Escape == 36);
static_assert(sfk::Space == 57 && sfk::Left == 71 && sfk::Numpad0 == 75 && sfk::F1 == 85);
static_assert(sfk::Pause == 100 && sfk::KeyCount == 101);
static_assert(bvk::F1 == 19 && bvk::A == 31 && bvk::NUM1 == 57 && bvk::NUM0 == 66);
static_assert(bvk::MULTIPLY == 83 && bvk::NUMPAD9 == 93);

constexpr int SF_KEY_MIN = -1;
constexpr int SF_KEY_MAX = 100;
constexpr int BV_KEY_MIN = -1;
constexpr int BV_KEY_MAX = 93;

} // namespace

// clang-format off
// Indexed by SFML key + 1, in SFML's order.
const int SF_TO_BV_KEYCODE_LUT[102] = {
    bvk::UNDEFINED_KEY, // Unknown
    bvk::A, bvk::B, bvk::C, bvk::D, bvk::E, bvk::F, bvk::G, bvk::H, bvk::I, bvk::J, bvk::K,
    bvk::L, bvk::M, bvk::N, bvk::O, bvk::P, bvk::Q, bvk::R, bvk::S, bvk::T, bvk::U, bvk::V,
    bvk::W, bvk::X, bvk::Y, bvk::Z,
    bvk::NUM0, bvk::NUM1, bvk::NUM2, bvk::NUM3, bvk::NUM4, bvk::NUM5, bvk::NUM6, bvk::NUM7,
    bvk::NUM8, bvk::NUM9,
    bvk::ESCAPE,
    bvk::L_CONTROL, bvk::L_SHIFT, bvk::L_ALT,
    bvk::UNDEFINED_KEY, // LSystem
    bvk::R_CONTROL, bvk::R_SHIFT, bvk::R_ALT,
    bvk::UNDEFINED_KEY, // RSystem
    bvk::UNDEFINED_KEY, // Menu
    bvk::L_BRACKET, bvk::R_BRACKET, bvk::SEMICOLON, bvk::COMMA, bvk::PERIOD,
    bvk::APOSTROPHE, // Quote
    bvk::SLASH, bvk::BACKSLASH,
    bvk::GRAVE, // Tilde
    bvk::EQUAL, bvk::HYPHEN, bvk::SPACE, bvk::ENTER, bvk::BACKSPACE, bvk::TAB,
    bvk::PAGE_UP, bvk::PAGE_DOWN, bvk::END, bvk::HOME, bvk::INSERT, bvk::DELETE,
    bvk::ADD, bvk::SUBTRACT, bvk::MULTIPLY,
    bvk::SLASH, // Divide: the engine has one slash key
    bvk::LEFT, bvk::RIGHT, bvk::UP, bvk::DOWN,
    bvk::NUMPAD0, bvk::NUMPAD1, bvk::NUMPAD2, bvk::NUMPAD3, bvk::NUMPAD4, bvk::NUMPAD5,
    bvk::NUMPAD6, bvk::NUMPAD7, bvk::NUMPAD8, bvk::NUMPAD9,
    bvk::F1, bvk::F2, bvk::F3, bvk::F4, bvk::F5, bvk::F6, bvk::F7, bvk::F8, bvk::F9, bvk::F10,
    bvk::F11, bvk::F12,
    bvk::UNDEFINED_KEY, bvk::UNDEFINED_KEY, bvk::UNDEFINED_KEY, // F13 .. F15
    bvk::PAUSE,
};

// Indexed by engine key + 1, in the engine's order.
const int BV_TO_SF_KEYCODE_LUT[95] = {
    sfk::Unknown, // UNDEFINED_KEY
    sfk::Space, sfk::Enter, sfk::Escape, sfk::Tab, sfk::Left, sfk::Right, sfk::Up, sfk::Down,
    sfk::Pause, sfk::Subtract, sfk::Add,
    sfk::Tilde, // GRAVE
    sfk::Period, sfk::Comma, sfk::Slash, sfk::LControl, sfk::RControl, sfk::LShift, sfk::RShift,
    sfk::F1, sfk::F2, sfk::F3, sfk::F4, sfk::F5, sfk::F6, sfk::F7, sfk::F8, sfk::F9, sfk::F10,
    sfk::F11, sfk::F12,
    sfk::A, sfk::B, sfk::C, sfk::D, sfk::E, sfk::F, sfk::G, sfk::H, sfk::I, sfk::J, sfk::K,
    sfk::L, sfk::M, sfk::N, sfk::O, sfk::P, sfk::Q, sfk::R, sfk::S, sfk::T, sfk::U, sfk::V,
    sfk::W, sfk::X, sfk::Y, sfk::Z,
    sfk::Num1, sfk::Num2, sfk::Num3, sfk::Num4, sfk::Num5, sfk::Num6, sfk::Num7, sfk::Num8,
    sfk::Num9, sfk::Num0,
    sfk::Backspace, sfk::Equal, sfk::Backslash, sfk::LAlt, sfk::RAlt, sfk::LBracket,
    sfk::RBracket, sfk::Semicolon,
    sfk::Quote, // APOSTROPHE
    sfk::Hyphen, sfk::PageUp, sfk::PageDown, sfk::End, sfk::Home, sfk::Insert, sfk::Delete,
    sfk::Multiply,
    sfk::Numpad0, sfk::Numpad1, sfk::Numpad2, sfk::Numpad3, sfk::Numpad4, sfk::Numpad5,
    sfk::Numpad6, sfk::Numpad7, sfk::Numpad8, sfk::Numpad9,
};
// clang-format on

Keyboard::Key SFKeycodeToBrevaneKeycode(sf::Keyboard::Key key) {
    const int code = static_cast<int>(key);
    if (code < SF_KEY_MIN || code > SF_KEY_MAX) {
        return Keyboard::UNDEFINED_KEY;
    }
    return static_cast<Keyboard::Key>(SF_TO_BV_KEYCODE_LUT[code + 1]);
}

sf::Keyboard::Key BrevaneKeycodeToSFKeycode(Keyboard::Key key) {
    const int code = static_cast<int>(key);
    if (code < BV_KEY_MIN || code > BV_KEY_MAX) {
        return sf::Keyboard::Unknown;
    }
    return static_cast<sf::Keyboard::Key>(BV_TO_SF_KEYCODE_LUT[code + 1]);
}

InputManager::InputManager()
    : leftPressed(false), middlePressed(false), rightPressed(false), otherPressed(false),
      clickThreshold(0) {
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

int InputManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    sf::RenderWindow* window = DisplayManager::getInstance().getWindow();
    if (window == nullptr) {
        return -1;
    }
    // Holding a key gives one press and one release; repeating is the game's choice.
    window->setKeyRepeatEnabled(false);
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    clickThreshold = 198;
    return Manager::startUp();
}

void InputManager::shutDown() {
    leftClock.delta();
    middleClock.delta();
    rightClock.delta();
    otherClock.delta();
    clearPressedFlags();
    clickThreshold = 0;
    Manager::shutDown();
}

bool& InputManager::pressedFlag(sf::Mouse::Button button) {
    switch (button) {
    case sf::Mouse::Left:
        return leftPressed;
    case sf::Mouse::Right:
        return rightPressed;
    case sf::Mouse::Middle:
        return middlePressed;
    default:
        return otherPressed;
    }
}

Clock& InputManager::pressClock(sf::Mouse::Button button) {
    switch (button) {
    case sf::Mouse::Left:
        return leftClock;
    case sf::Mouse::Right:
        return rightClock;
    case sf::Mouse::Middle:
        return middleClock;
    default:
        return otherClock;
    }
}

namespace {

Mouse::Button engineButton(sf::Mouse::Button button) {
    switch (button) {
    case sf::Mouse::Left:
        return Mouse::LEFT;
    case sf::Mouse::Right:
        return Mouse::RIGHT;
    case sf::Mouse::Middle:
        return Mouse::MIDDLE;
    default:
        return Mouse::UNDEFINED_MOUSE_BUTTON;
    }
}

long long milliseconds(const Clock& clock) {
    return clock.split() / 1000;
}

} // namespace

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

    // The window is fetched again for every event: a handler may shut the
    // engine down, and then the window and the rest of its queue are gone.
    const DisplayManager& display = DisplayManager::getInstance();
    sf::Event event;
    for (sf::RenderWindow* window = display.getWindow();
         window != nullptr && window->pollEvent(event); window = display.getWindow()) {
        if (!handleWindowEvent(event)) {
            return;
        }
    }
}

int InputManager::discardInput() {
    if (!isStarted()) {
        return 0;
    }
    sf::RenderWindow* window = DisplayManager::getInstance().getWindow();
    if (window == nullptr) {
        return 0;
    }
    int dropped = 0;
    sf::Event event;
    while (window->pollEvent(event)) {
        ++dropped;
    }
    return dropped;
}

bool InputManager::handleWindowEvent(const sf::Event& event) {
    if (!isStarted()) {
        return false;
    }
    switch (event.type) {
    case sf::Event::Closed:
        GameManager::getInstance().shutDown();
        return false;
    case sf::Event::LostFocus:
        clearPressedFlags();
        return true;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased: {
        EventKeyboard keyboard;
        keyboard.setKeyboardAction(event.type == sf::Event::KeyPressed ? KEY_PRESSED
                                                                       : KEY_RELEASED);
        keyboard.setKey(SFKeycodeToBrevaneKeycode(event.key.code));
        onEvent(&keyboard);
        return isStarted();
    }
    case sf::Event::MouseButtonPressed: {
        const sf::Mouse::Button button = event.mouseButton.button;
        pressedFlag(button) = true;
        pressClock(button).delta();
        EventMouse mouse;
        mouse.setMouseAction(MOUSE_PRESSED);
        mouse.setMouseButton(engineButton(button));
        onEvent(&mouse);
        return isStarted();
    }
    case sf::Event::MouseButtonReleased: {
        const sf::Mouse::Button button = event.mouseButton.button;
        bool& pressed = pressedFlag(button);
        if (pressed && milliseconds(pressClock(button)) < clickThreshold) {
            EventMouse click;
            click.setMouseAction(MOUSE_CLICKED);
            click.setMouseButton(engineButton(button));
            onEvent(&click);
        }
        pressed = false;
        EventMouse release;
        release.setMouseAction(MOUSE_RELEASED);
        release.setMouseButton(engineButton(button));
        onEvent(&release);
        return isStarted();
    }
    case sf::Event::MouseMoved: {
        // The window's pixels go through the view into the picture's pixels,
        // so a scaled or letterboxed window still reports the cell under the
        // pointer (outside the picture, a cell off the grid).
        sf::Vector2f pixel(static_cast<float>(event.mouseMove.x),
                           static_cast<float>(event.mouseMove.y));
        if (const sf::RenderWindow* window = DisplayManager::getInstance().getWindow()) {
            pixel = window->mapPixelToCoords(sf::Vector2i(event.mouseMove.x, event.mouseMove.y));
        }
        EventMouse move;
        move.setMouseAction(MOUSE_MOVED);
        move.setMousePosition(pixelsToSpaces(Vector(pixel.x, pixel.y)));
        onEvent(&move);
        return isStarted();
    }
    case sf::Event::Resized:
        // Not an event for the game: the picture keeps its size in cells and
        // pixels, only the display scales it into the new window.
        DisplayManager::getInstance().fitViewToWindow();
        return true;
    default:
        return true;
    }
}

} // namespace bv
