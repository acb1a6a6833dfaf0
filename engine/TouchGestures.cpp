/*
 * Follows one finger through a small state machine and appends the key and mouse events that each
 * change calls for. A touch goes from IDLE to UNDECIDED, then to SWIPED by distance or HOLDING by
 * time, and back to IDLE when it ends or is cancelled; one that ends still UNDECIDED is a tap.
 * Only HOLDING leaves the button and SPACE down between calls, so both ways out of it must release
 * them.
 */
#include "engine/TouchGestures.h"

#include <cmath>

namespace bv {

namespace {

void keyTap(Keyboard::Key key, std::vector<PlatformEvent>& events) {
    events.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key));
    events.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key));
}

} // namespace

// The mouse moves first, so the click lands at the picture position kept from the start of the
// touch, not where the finger is now.
void TouchGestures::press(std::vector<PlatformEvent>& events) const {
    PlatformEvent moved = PlatformEvent::ofType(PlatformEvent::MOUSE_MOVED);
    moved.x = pictureX;
    moved.y = pictureY;
    events.push_back(moved);
    PlatformEvent pressed = PlatformEvent::ofButton(PlatformEvent::MOUSE_PRESSED, Mouse::LEFT);
    pressed.x = pictureX;
    pressed.y = pictureY;
    events.push_back(pressed);
}

void TouchGestures::release(std::vector<PlatformEvent>& events) const {
    PlatformEvent released = PlatformEvent::ofButton(PlatformEvent::MOUSE_RELEASED, Mouse::LEFT);
    released.x = pictureX;
    released.y = pictureY;
    events.push_back(released);
}

TouchGestures::Gesture TouchGestures::touchStarted(const Touch& touch, double now,
                                                   std::vector<PlatformEvent>& /*events*/) {
    if (state != State::IDLE) {
        // A second finger: the first one's gesture goes on alone.
        return Gesture::NONE;
    }
    // No event is sent yet, since the touch can still become a tap, a hold or a swipe.
    state = State::UNDECIDED;
    id = touch.id;
    startX = touch.x;
    startY = touch.y;
    startedAt = now;
    pictureX = touch.pictureX;
    pictureY = touch.pictureY;
    return Gesture::NONE;
}

TouchGestures::Gesture TouchGestures::touchMoved(const Touch& touch, double now,
                                                 std::vector<PlatformEvent>& events) {
    if (touch.id != id || state == State::IDLE) {
        return Gesture::NONE;
    }
    if (state == State::UNDECIDED) {
        // A finger that rests before it moves is a hold, not a slow swipe.
        if (timePassed(now, events) == Gesture::HOLD) {
            return Gesture::HOLD;
        }
    }
    if (state != State::UNDECIDED) {
        return state == State::HOLDING ? Gesture::HOLD : Gesture::SWIPE;
    }
    const double across = touch.x - startX;
    const double down = touch.y - startY;
    // Moving 20 across and 31 down is still undecided, while 10 across and 40 down counts as a
    // swipe that sends no key and can no longer become a tap.
    if (std::fabs(across) < SWIPE_DISTANCE && std::fabs(down) < SWIPE_DISTANCE) {
        return Gesture::NONE;
    }
    state = State::SWIPED;
    // Up or down means nothing; sideways turns.
    if (std::fabs(across) > std::fabs(down)) {
        keyTap(across < 0 ? Keyboard::A : Keyboard::D, events);
    }
    return Gesture::SWIPE;
}

TouchGestures::Gesture TouchGestures::touchEnded(const Touch& touch, double now,
                                                 std::vector<PlatformEvent>& events) {
    if (touch.id != id || state == State::IDLE) {
        return Gesture::NONE;
    }
    // The final position and time go through the move rules first, so a finger that jumped 50
    // across, or rested 400 ms with no call in between, does not end as a tap. The state is read
    // afterwards because this call may change it.
    const Gesture moved = touchMoved(touch, now, events);
    const State ended = state;
    state = State::IDLE;
    switch (ended) {
    case State::UNDECIDED:
        press(events);
        release(events);
        keyTap(Keyboard::SPACE, events);
        return Gesture::TAP;
    case State::HOLDING:
        events.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, Keyboard::SPACE));
        release(events);
        return Gesture::HOLD;
    default:
        return moved;
    }
}

void TouchGestures::touchCancelled(const Touch& touch, std::vector<PlatformEvent>& events) {
    if (touch.id != id || state == State::IDLE) {
        return;
    }
    // Only a hold has anything to let go: an undecided touch has sent nothing, and a swipe sent
    // its press and release together.
    if (state == State::HOLDING) {
        events.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, Keyboard::SPACE));
        release(events);
    }
    state = State::IDLE;
}

TouchGestures::Gesture TouchGestures::timePassed(double now, std::vector<PlatformEvent>& events) {
    // Once the touch is decided, further calls do nothing, so the press is sent once. A touch
    // started at 1000 becomes a hold at 1300.
    if (state != State::UNDECIDED || now - startedAt < HOLD_MILLISECONDS) {
        return Gesture::NONE;
    }
    state = State::HOLDING;
    press(events);
    events.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, Keyboard::SPACE));
    return Gesture::HOLD;
}

bool TouchGestures::isTouching() const {
    return state != State::IDLE;
}

} // namespace bv
