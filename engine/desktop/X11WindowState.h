#pragma once
#include <SFML/Window/WindowHandle.hpp>

namespace bv {

// What the window manager keeps of a window that SFML 2.5 neither tells nor
// sets: whether it is maximised. Asked over a connection of its own to the
// X display (rarely: when the window goes full screen and back). Without a
// window manager that follows the desktop's conventions (EWMH), or without
// a display, a window is never maximised and maximising does nothing.

// Whether the window manager shows `window` maximised both ways.
bool isWindowMaximised(sf::WindowHandle window);
// Asks the window manager to maximise `window` both ways.
void maximiseWindow(sf::WindowHandle window);

} // namespace bv
