/*
 * Declares the mouse event: its type string, the actions and buttons it can report, and the class
 * that joins them to a position. Both enums keep -1 for "not set", since 0 is a real value (a
 * click, the left button).
 */
#pragma once
#include "engine/Event.h"
#include "engine/Vector.h"

namespace bv {

inline const std::string MSE_EVENT = "bv::mouse";

enum EventMouseAction : int {
    UNDEFINED_MOUSE_ACTION = -1,
    MOUSE_CLICKED = 0,
    MOUSE_MOVED = 1,
    MOUSE_PRESSED = 2,
    MOUSE_RELEASED = 3,
};

namespace Mouse {
enum Button : int { UNDEFINED_MOUSE_BUTTON = -1, LEFT = 0, RIGHT = 1, MIDDLE = 2 };
} // namespace Mouse

class EventMouse : public Event {
public:
    EventMouse();
    void setMouseAction(EventMouseAction action);
    EventMouseAction getMouseAction() const;
    void setMouseButton(Mouse::Button button);
    Mouse::Button getMouseButton() const;
    void setMousePosition(Vector position);
    Vector getMousePosition() const;

private:
    EventMouseAction mouseAction;
    Mouse::Button mouseButton;
    Vector mousePosition;
};

} // namespace bv
