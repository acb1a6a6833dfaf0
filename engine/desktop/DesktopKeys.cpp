// The key tables between the desktop window library's key codes and the
// engine's, declared with the input manager.
#include "engine/InputManager.h"

#include <SFML/Window/Keyboard.hpp>

namespace bv {

namespace {

using sfk = sf::Keyboard;
namespace bvk = Keyboard;

// The tables below are laid out by position; pin the positions they rely on.
static_assert(sfk::Unknown == -1 && sfk::A == 0 && sfk::Num0 == 26 && sfk::Escape == 36);
// Each value pinned here is one less than the key's place in the table, because entry 0 belongs to
// key -1: Space, 57, has to be entry 58.
static_assert(sfk::Space == 57 && sfk::Left == 71 && sfk::Numpad0 == 75 && sfk::F1 == 85);
// Pinning KeyCount stops the build if the library gains a key; 101 keys and Unknown make the 102
// entries.
static_assert(sfk::Pause == 100 && sfk::KeyCount == 101);
// The engine's digits run from 1 to 9 and then 0, while SFML's start at 0, so the two tables order
// them differently and no fixed offset converts them.
static_assert(bvk::F1 == 19 && bvk::A == 31 && bvk::NUM1 == 57 && bvk::NUM0 == 66);
static_assert(bvk::MULTIPLY == 83 && bvk::NUMPAD9 == 93);

// Both ends of each range are valid keys, so a table needs MAX - MIN + 1 entries: 100 + 1 + 1 =
// 102 here.
constexpr int SF_KEY_MIN = -1;
constexpr int SF_KEY_MAX = 100;
constexpr int BV_KEY_MIN = -1;
// An engine key added past 93 translates to Unknown until this limit and the table both grow; here
// 93 + 1 + 1 = 95 entries.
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
    // The check must come before the lookup: code 101 would read entry 102, one past the end.
    if (code < SF_KEY_MIN || code > SF_KEY_MAX) {
        return Keyboard::UNDEFINED_KEY;
    }
    // SFML's A is 0, so entry 1 gives the engine's A, 31. The table holds plain ints, hence the
    // cast back.
    return static_cast<Keyboard::Key>(SF_TO_BV_KEYCODE_LUT[code + 1]);
}

// Not a full inverse of the function above: Divide becomes the engine's SLASH there and comes back
// as Slash, and F13 comes back as Unknown.
sf::Keyboard::Key BrevaneKeycodeToSFKeycode(Keyboard::Key key) {
    const int code = static_cast<int>(key);
    if (code < BV_KEY_MIN || code > BV_KEY_MAX) {
        return sf::Keyboard::Unknown;
    }
    // NUM0 is 66, so entry 67 gives SFML's Num0, 26; key -1 lands on entry 0, Unknown.
    return static_cast<sf::Keyboard::Key>(BV_TO_SF_KEYCODE_LUT[code + 1]);
}

} // namespace bv
