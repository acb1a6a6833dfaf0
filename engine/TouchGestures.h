#pragma once
#include <vector>

#include "engine/Platform.h"

namespace bv {

// Turns a touch screen's touches into the engine's key and mouse events, for
// a platform with a touch screen (the browser on a phone), so that a game
// made for the keyboard plays with touches alone:
// - a tap (a touch let go soon, where it began) is a click where it was
//   (MOUSE_MOVED there, then the left button pressed and released) followed
//   by a press and release of SPACE;
// - a hold (a touch that stays where it began) is the same click's press and
//   SPACE pressed once it has lasted HOLD_MILLISECONDS, both released when
//   the touch ends, so a game that repeats while a key is held does;
// - a swipe (a touch that moves SWIPE_DISTANCE sideways, more sideways than
//   up or down) is a press and release of A (to the left) or D (to the
//   right), at once, once per touch; what the touch does after that is
//   nothing.
// Only the first finger down counts; others are ignored until it lifts.
// Positions come twice: on the screen, in the platform's units for the
// distances (CSS pixels in a browser), and in picture pixels for the click.
class TouchGestures {
public:
    static constexpr double SWIPE_DISTANCE = 32;
    static constexpr double HOLD_MILLISECONDS = 300;

    // What a touch became, for a platform that acts on it besides (a page
    // brings up the keyboard on a tap).
    enum class Gesture { NONE, TAP, HOLD, SWIPE };

    struct Touch {
        int id = 0;
        // On the screen, in the units of SWIPE_DISTANCE.
        double x = 0;
        double y = 0;
        // In picture pixels (PlatformEvent::x, y).
        float pictureX = 0;
        float pictureY = 0;
    };

    // Each call appends the events it makes to `events`, in order, and says
    // what the touch has become by then.
    Gesture touchStarted(const Touch& touch, double nowMilliseconds,
                         std::vector<PlatformEvent>& events);
    Gesture touchMoved(const Touch& touch, double nowMilliseconds,
                       std::vector<PlatformEvent>& events);
    Gesture touchEnded(const Touch& touch, double nowMilliseconds,
                       std::vector<PlatformEvent>& events);
    // The system took the touch away (a call came in): a hold is let go.
    void touchCancelled(const Touch& touch, std::vector<PlatformEvent>& events);
    // Time goes by with the finger still: a touch held long enough becomes a
    // hold. A platform calls this at least once a frame.
    Gesture timePassed(double nowMilliseconds, std::vector<PlatformEvent>& events);
    // Whether a finger is down.
    bool isTouching() const;

private:
    enum class State { IDLE, UNDECIDED, HOLDING, SWIPED };

    void press(std::vector<PlatformEvent>& events) const;
    void release(std::vector<PlatformEvent>& events) const;

    State state = State::IDLE;
    int id = 0;
    double startX = 0;
    double startY = 0;
    double startedAt = 0;
    float pictureX = 0;
    float pictureY = 0;
};

} // namespace bv
