/*
 * Pairs a key with what happened to it; a default-constructed event holds the undefined key and
 * action, both -1, until the setters replace them.
 */
#include "engine/EventKeyboard.h"

namespace bv {

EventKeyboard::EventKeyboard()
    : key(Keyboard::UNDEFINED_KEY), keyboardAction(UNDEFINED_KEYBOARD_ACTION) {
    setType(KEYBOARD_EVENT);
}

void EventKeyboard::setKey(Keyboard::Key newKey) {
    key = newKey;
}
Keyboard::Key EventKeyboard::getKey() const {
    return key;
}
void EventKeyboard::setKeyboardAction(EventKeyboardAction action) {
    keyboardAction = action;
}
EventKeyboardAction EventKeyboard::getKeyboardAction() const {
    return keyboardAction;
}

} // namespace bv
