/*
 * Defines the key codes, the press and release actions, and the event that carries one of each to
 * handlers registered for the keyboard type.
 */
#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string KEYBOARD_EVENT = "bv::Keyboard";

namespace Keyboard {
// Fixed int type: a key code from outside the table is still a valid value.
// clang-format off
enum Key : int {
    UNDEFINED_KEY = -1,
    // Codes count up from 0 without gaps, so inserting a name shifts the ones after it: F1 is 19,
    // A is 31.
    SPACE = 0, ENTER, ESCAPE, TAB, LEFT, RIGHT, UP, DOWN, PAUSE, SUBTRACT, ADD, GRAVE, PERIOD,
    COMMA, SLASH, L_CONTROL, R_CONTROL, L_SHIFT, R_SHIFT,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // NUM0 follows NUM9, so digit 3 is NUM1 + 2 but digit 0 is NUM1 + 9; the numpad row starts at
    // 0 instead.
    NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9, NUM0,
    BACKSPACE, EQUAL, BACKSLASH, L_ALT, R_ALT, L_BRACKET, R_BRACKET, SEMICOLON, APOSTROPHE,
    HYPHEN, PAGE_UP, PAGE_DOWN, END, HOME, INSERT, DELETE, MULTIPLY,
    NUMPAD0, NUMPAD1, NUMPAD2, NUMPAD3, NUMPAD4, NUMPAD5, NUMPAD6, NUMPAD7, NUMPAD8, NUMPAD9,
};
// clang-format on
} // namespace Keyboard

enum EventKeyboardAction : int {
    UNDEFINED_KEYBOARD_ACTION = -1,
    KEY_PRESSED = 0,
    KEY_RELEASED = 1,
};

class EventKeyboard : public Event {
public:
    EventKeyboard();
    void setKey(Keyboard::Key key);
    Keyboard::Key getKey() const;
    void setKeyboardAction(EventKeyboardAction action);
    EventKeyboardAction getKeyboardAction() const;

private:
    Keyboard::Key key;
    EventKeyboardAction keyboardAction;
};

} // namespace bv
