/*
 * Holds one mouse event's action, button and position as plain values; a new event has the
 * undefined action, the undefined button and the position (-1, -1) until the setters replace them.
 */
#include "engine/EventMouse.h"

namespace bv {

EventMouse::EventMouse()
    : mouseAction(UNDEFINED_MOUSE_ACTION), mouseButton(Mouse::UNDEFINED_MOUSE_BUTTON),
      mousePosition(-1, -1) {
    setType(MSE_EVENT);
}

void EventMouse::setMouseAction(EventMouseAction action) {
    mouseAction = action;
}
EventMouseAction EventMouse::getMouseAction() const {
    return mouseAction;
}
void EventMouse::setMouseButton(Mouse::Button button) {
    mouseButton = button;
}
Mouse::Button EventMouse::getMouseButton() const {
    return mouseButton;
}
void EventMouse::setMousePosition(Vector position) {
    mousePosition = position;
}
Vector EventMouse::getMousePosition() const {
    return mousePosition;
}

} // namespace bv
