#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/terminal/TerminalKeyHold.h"

namespace {

using bv::PlatformEvent;
using bv::TerminalKeyHold;
using std::chrono::milliseconds;
namespace key = bv::Keyboard;

const TerminalKeyHold::TimePoint HOLD_START{};

// What a terminal sends while a key is held: its character at once, again
// after the repeat delay, then every repeat interval until `heldFor`.
std::vector<milliseconds> autoRepeat(milliseconds delay, milliseconds interval,
                                     milliseconds heldFor) {
    std::vector<milliseconds> times{milliseconds(0)};
    for (milliseconds t = delay; t < heldFor; t += interval) {
        times.push_back(t);
    }
    return times;
}

struct Timed {
    milliseconds at;
    PlatformEvent event;
};

// The key hold run as a platform runs it, once a frame of 33 ms: releases
// first, then the characters that arrived since the last frame.
std::vector<Timed> run(TerminalKeyHold& hold, const std::vector<milliseconds>& typedAt,
                       milliseconds until) {
    std::vector<Timed> out;
    std::size_t next = 0;
    for (milliseconds now(0); now <= until; now += milliseconds(33)) {
        std::vector<PlatformEvent> events;
        hold.expire(HOLD_START + now, events);
        while (next < typedAt.size() && typedAt[next] <= now) {
            hold.typed(key::W, HOLD_START + now, events);
            ++next;
        }
        for (const PlatformEvent& event : events) {
            out.push_back({now, event});
        }
    }
    return out;
}

bool isPress(const PlatformEvent& event) {
    return event.type == PlatformEvent::KEY_PRESSED && !event.repeat;
}

TEST(KeyHold, ATapIsOnePressReleasedWithinTheBound) {
    TerminalKeyHold hold;
    const std::vector<Timed> events = run(hold, {milliseconds(0)}, milliseconds(1000));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(isPress(events[0].event));
    EXPECT_EQ(events[0].at, milliseconds(0)) << "the press comes at once";
    EXPECT_EQ(events[1].event.type, PlatformEvent::KEY_RELEASED);
    EXPECT_GE(events[1].at, hold.getBound());
    // The owl hops again on the 6th frame after a press when the key is
    // still down: a tap's release must come before that.
    EXPECT_LT(events[1].at, milliseconds(5 * 33));
}

// Held through the terminal's repeat delay: pressed, released while the
// terminal waits, pressed again at the first repeat, and down from then on
// until the repeats stop.
TEST(KeyHold, AHeldKeyIsDownWhileItsRepeatsCome) {
    const struct {
        const char* name;
        milliseconds delay;
        milliseconds interval;
    } terminals[] = {{"X's default, 660 ms then 25 a second", milliseconds(660), milliseconds(40)},
                     {"a quick one, 250 ms then 30 a second", milliseconds(250), milliseconds(33)},
                     {"a slow one, 500 ms then 15 a second", milliseconds(500), milliseconds(66)}};
    for (const auto& terminal : terminals) {
        TerminalKeyHold hold;
        const milliseconds heldFor(2000);
        const std::vector<Timed> events =
            run(hold, autoRepeat(terminal.delay, terminal.interval, heldFor), milliseconds(3000));
        std::vector<Timed> changes;
        for (const Timed& timed : events) {
            if (!timed.event.repeat) {
                changes.push_back(timed);
            }
        }
        ASSERT_EQ(changes.size(), 4u) << terminal.name;
        EXPECT_TRUE(isPress(changes[0].event)) << terminal.name;
        EXPECT_EQ(changes[1].event.type, PlatformEvent::KEY_RELEASED) << terminal.name;
        EXPECT_TRUE(isPress(changes[2].event)) << terminal.name;
        EXPECT_LE(changes[2].at, terminal.delay + milliseconds(33)) << terminal.name;
        EXPECT_EQ(changes[3].event.type, PlatformEvent::KEY_RELEASED) << terminal.name;
        EXPECT_GE(changes[3].at, heldFor - terminal.interval) << terminal.name;
        EXPECT_LE(changes[3].at, heldFor + TerminalKeyHold::LONGEST_BOUND + milliseconds(33))
            << terminal.name;
        EXPECT_LE(hold.getBound(), 3 * terminal.interval + milliseconds(1)) << terminal.name;
    }
}

TEST(KeyHold, TheBoundFollowsTheRepeatIntervalWithinItsLimits) {
    const struct {
        milliseconds interval;
        TerminalKeyHold::Duration bound;
    } cases[] = {{milliseconds(10), TerminalKeyHold::SHORTEST_BOUND},
                 {milliseconds(30), milliseconds(90)},
                 {milliseconds(40), milliseconds(120)},
                 {milliseconds(90), TerminalKeyHold::LONGEST_BOUND}};
    for (const auto& c : cases) {
        TerminalKeyHold hold;
        std::vector<PlatformEvent> events;
        for (int i = 0; i < 20; ++i) {
            hold.typed(key::W, HOLD_START + i * c.interval, events);
        }
        EXPECT_EQ(hold.getRepeatInterval(), c.interval);
        EXPECT_EQ(hold.getBound(), c.bound) << "repeats every " << c.interval.count() << " ms";
    }
}

TEST(KeyHold, AnotherKeyAndForgettingLeaveTheRightKeysDown) {
    TerminalKeyHold hold;
    std::vector<PlatformEvent> events;
    hold.typed(key::W, HOLD_START, events);
    hold.typed(key::D, HOLD_START + milliseconds(50), events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].key, key::D);
    events.clear();
    hold.expire(HOLD_START + hold.getBound(), events);
    ASSERT_EQ(events.size(), 1u) << "W's repeats stopped when D was pressed";
    EXPECT_EQ(events[0].key, key::W);

    events.clear();
    hold.forgetAll();
    hold.expire(HOLD_START + milliseconds(5000), events);
    EXPECT_TRUE(events.empty()) << "a forgotten key is released by the engine, not here";
}

} // namespace
