/*
 * Feeds scripted finger touches to TouchGestures and compares the keyboard and mouse events it
 * makes with lists of short words. play() runs a script through one recogniser in order, gathers
 * the events and has describe() turn them into words, so a failing row prints readably. The lists
 * pin down the order of events as well as their content, and the reported gesture is checked
 * beside them. Time comes from the script alone, so a hold of 900 ms is tested without waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TouchGestures.h"

namespace {

using bv::PlatformEvent;
using bv::TouchGestures;
using Gesture = TouchGestures::Gesture;

// One moment of a script of touches: a finger goes down, moves, lifts, is
// taken away, or time goes by, at `at` milliseconds.
struct Moment {
    enum What { DOWN, MOVE, UP, CANCEL, WAIT } what;
    double at;
    // A moment that names no place is at 100,100, which the half-scale picture turns into the
    // 50,50 of the expected words. Fields are filled in order, so {MOVE, 600, 110} sets x to 110
    // and leaves y at 100.
    double x = 100;
    double y = 100;
    int finger = 1;
};

// The events as short words: "move 40,50", "left down", "left up",
// "space down", "a up".
std::string describe(const PlatformEvent& event) {
    auto key = [](bv::Keyboard::Key k) {
        return k == bv::Keyboard::SPACE ? std::string("space")
               : k == bv::Keyboard::A   ? std::string("a")
               : k == bv::Keyboard::D   ? std::string("d")
                                        : "key " + std::to_string(k);
    };
    switch (event.type) {
    case PlatformEvent::MOUSE_MOVED:
        return "move " + std::to_string(static_cast<int>(event.x)) + "," +
               std::to_string(static_cast<int>(event.y));
    case PlatformEvent::MOUSE_PRESSED:
        return "left down";
    case PlatformEvent::MOUSE_RELEASED:
        return "left up";
    case PlatformEvent::KEY_PRESSED:
        return key(event.key) + " down";
    case PlatformEvent::KEY_RELEASED:
        return key(event.key) + " up";
    default:
        return "other";
    }
}

// Plays the script; the events it made, and the last gesture reported.
std::vector<std::string> play(const std::vector<Moment>& script, Gesture* last = nullptr) {
    // A new recogniser for every script, so no finger left down by one row reaches the next.
    TouchGestures gestures;
    std::vector<PlatformEvent> events;
    Gesture said = Gesture::NONE;
    for (const Moment& m : script) {
        // The picture is at half the screen's scale.
        const TouchGestures::Touch touch{m.finger, m.x, m.y, static_cast<float>(m.x / 2),
                                         static_cast<float>(m.y / 2)};
        Gesture now = Gesture::NONE;
        switch (m.what) {
        case Moment::DOWN:
            now = gestures.touchStarted(touch, m.at, events);
            break;
        case Moment::MOVE:
            now = gestures.touchMoved(touch, m.at, events);
            break;
        case Moment::UP:
            now = gestures.touchEnded(touch, m.at, events);
            break;
        case Moment::CANCEL:
            // Cancelling gives no gesture back, so now stays NONE and an earlier gesture is kept:
            // the last row of the table still ends with HOLD after its second touch is cancelled.
            gestures.touchCancelled(touch, events);
            break;
        case Moment::WAIT:
            now = gestures.timePassed(m.at, events);
            break;
        }
        if (now != Gesture::NONE) {
            said = now;
        }
    }
    if (last != nullptr) {
        *last = said;
    }
    std::vector<std::string> words;
    for (const PlatformEvent& event : events) {
        words.push_back(describe(event));
    }
    return words;
}

using Words = std::vector<std::string>;
// The click is complete before space goes down. In a hold the two overlap instead: space goes down
// and up between left down and left up.
const Words TAP = {"move 50,50", "left down", "left up", "space down", "space up"};

TEST(TouchGestures, TapsHoldsAndSwipesBecomeTheKeysAndClicksOfKeyboardPlay) {
    // A swipe's list has no move and no left down, so a touch that has just begun must send
    // nothing until it is known not to be a swipe. The swipe right has no MOVE at all and is
    // judged at the lift, 50 to the right and 10 up. The second finger also goes 100 to the right,
    // which would be a swipe if it were counted.
    const struct {
        const char* what;
        std::vector<Moment> script;
        Words events;
        Gesture gesture;
    } cases[] = {
        {"a tap: a click where it was, then space",
         {{Moment::DOWN, 0}, {Moment::MOVE, 40, 105, 98}, {Moment::UP, 90, 105, 98}},
         TAP,
         Gesture::TAP},
        {"a hold: space held from the moment it is one until the finger lifts",
         {{Moment::DOWN, 0},
          {Moment::WAIT, 200},
          {Moment::WAIT, 260},
          {Moment::MOVE, 600, 110},
          {Moment::UP, 900, 110}},
         {"move 50,50", "left down", "space down", "space up", "left up"},
         Gesture::HOLD},
        {"a long press let go before any frame looked is still a hold",
         {{Moment::DOWN, 0}, {Moment::UP, 400}},
         {"move 50,50", "left down", "space down", "space up", "left up"},
         Gesture::HOLD},
        {"a swipe left turns left at once, and the rest of the touch is nothing",
         {{Moment::DOWN, 0},
          {Moment::MOVE, 30, 80, 105},
          {Moment::MOVE, 60, 60, 110},
          {Moment::MOVE, 90, 20, 110},
          {Moment::UP, 120, 20, 110}},
         {"a down", "a up"},
         Gesture::SWIPE},
        {"a swipe right",
         {{Moment::DOWN, 0}, {Moment::UP, 80, 150, 90}},
         {"d down", "d up"},
         Gesture::SWIPE},
        {"a swipe up or down is no gesture of the game's",
         {{Moment::DOWN, 0}, {Moment::MOVE, 50, 110, 150}, {Moment::UP, 80, 110, 160}},
         {},
         Gesture::SWIPE},
        {"a second finger changes nothing",
         {{Moment::DOWN, 0},
          {Moment::DOWN, 10, 300, 300, 2},
          {Moment::UP, 40, 400, 300, 2},
          {Moment::UP, 60}},
         TAP,
         Gesture::TAP},
        {"a hold taken away by the system is let go; a tap taken away is nothing",
         {{Moment::DOWN, 0},
          {Moment::WAIT, 300},
          {Moment::CANCEL, 350},
          {Moment::DOWN, 400},
          {Moment::CANCEL, 450}},
         {"move 50,50", "left down", "space down", "space up", "left up"},
         Gesture::HOLD},
    };
    for (const auto& c : cases) {
        Gesture gesture = Gesture::NONE;
        EXPECT_EQ(play(c.script, &gesture), c.events) << c.what;
        EXPECT_EQ(gesture, c.gesture) << c.what;
    }
}

// Runs all touches through one recogniser, so state left over from a touch would show in the next.
// The expected list is 5 words for each tap and 2 for the swipe, 12 in all.
TEST(TouchGestures, OneTouchEndsBeforeTheNextBegins) {
    // Two taps in a row, then a swipe: three gestures, each whole.
    Words expected = TAP;
    expected.insert(expected.end(), TAP.begin(), TAP.end());
    expected.insert(expected.end(), {"d down", "d up"});
    EXPECT_EQ(play({{Moment::DOWN, 0},
                    {Moment::UP, 50},
                    {Moment::DOWN, 100},
                    {Moment::UP, 150},
                    {Moment::DOWN, 200},
                    {Moment::MOVE, 230, 140, 100},
                    {Moment::UP, 260, 140, 100}}),
              expected);
}

} // namespace
