#include "engine/desktop/X11WindowState.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bv {

namespace {

// A connection of our own, closed when done: SFML keeps its own private.
class DisplayConnection {
public:
    DisplayConnection() : display(XOpenDisplay(nullptr)) {}
    ~DisplayConnection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    Display* get() const { return display; }
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

private:
    Display* display;
};

} // namespace

bool isWindowMaximised(sf::WindowHandle window) {
    const DisplayConnection connection;
    if (connection.get() == nullptr || window == 0) {
        return false;
    }
    const Atom vertical = connection.atom("_NET_WM_STATE_MAXIMIZED_VERT");
    const Atom horizontal = connection.atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The state is a list of atoms; 64 of them is more than any manager sets.
    if (XGetWindowProperty(connection.get(), window, connection.atom("_NET_WM_STATE"), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) != Success ||
        data == nullptr) {
        return false;
    }
    bool maximisedVertically = false;
    bool maximisedHorizontally = false;
    if (type == XA_ATOM && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto* states = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            maximisedVertically = maximisedVertically || states[i] == vertical;
            maximisedHorizontally = maximisedHorizontally || states[i] == horizontal;
        }
    }
    XFree(data);
    return maximisedVertically && maximisedHorizontally;
}

void maximiseWindow(sf::WindowHandle window) {
    const DisplayConnection connection;
    if (connection.get() == nullptr || window == 0) {
        return;
    }
    // A mapped window's state is changed by asking the window manager, with
    // a message to the root window (EWMH, _NET_WM_STATE).
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = connection.atom("_NET_WM_STATE");
    message.xclient.format = 32;
    const long add = 1;
    const long fromAnApplication = 1;
    message.xclient.data.l[0] = add;
    message.xclient.data.l[1] = static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    message.xclient.data.l[2] = static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    message.xclient.data.l[3] = fromAnApplication;
    XSendEvent(connection.get(), DefaultRootWindow(connection.get()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XFlush(connection.get());
}

} // namespace bv
