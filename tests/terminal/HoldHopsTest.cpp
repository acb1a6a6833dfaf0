#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/terminal/TerminalKeyHold.h"
#include "game/Hero.h"
#include "tests/game/GameWorld.h"

namespace {

using std::chrono::milliseconds;
namespace key = bv::Keyboard;

// The owl on open ground, its W key coming from a terminal: characters at
// the given times, turned into presses and releases by the terminal's key
// hold once a frame, as the terminal platform does.
class HoldHopsTest : public GameWorld {
protected:
    int hopsFor(const std::vector<milliseconds>& typedAt, milliseconds until) {
        Hero* owl = new Hero();
        owl->setPosition(bv::Vector(4, 15));
        const int before = owl->getMoves();
        bv::TerminalKeyHold hold;
        const bv::TerminalKeyHold::TimePoint start{};
        std::size_t next = 0;
        for (milliseconds now(0); now <= until; now += milliseconds(33)) {
            std::vector<bv::PlatformEvent> events;
            hold.expire(start + now, events);
            while (next < typedAt.size() && typedAt[next] <= now) {
                hold.typed(key::W, start + now, events);
                ++next;
            }
            std::vector<KeyAction> keys;
            for (const bv::PlatformEvent& event : events) {
                // Repeated presses are dropped while key repeat is off, as
                // the engine has it.
                if (!event.repeat) {
                    keys.push_back({event.key, event.type == bv::PlatformEvent::KEY_PRESSED
                                                   ? bv::KEY_PRESSED
                                                   : bv::KEY_RELEASED});
                }
            }
            frame(keys);
        }
        const int hops = owl->getMoves() - before;
        delete owl;
        return hops;
    }
};

TEST_F(HoldHopsTest, ATapIsOneHop) {
    EXPECT_EQ(hopsFor({milliseconds(0)}, milliseconds(1500)), 1);
    // Two taps a third of a second apart: two hops.
    EXPECT_EQ(hopsFor({milliseconds(0), milliseconds(330)}, milliseconds(1500)), 2);
}

// Held for two seconds on a terminal that repeats after half a second, 30
// times a second: a hop at once, one at the first repeat, then one every
// six frames (0.2 s) while the repeats come.
TEST_F(HoldHopsTest, AHeldKeyKeepsHopping) {
    std::vector<milliseconds> typedAt{milliseconds(0)};
    for (milliseconds t(500); t < milliseconds(2000); t += milliseconds(33)) {
        typedAt.push_back(t);
    }
    const int hops = hopsFor(typedAt, milliseconds(2500));
    EXPECT_GE(hops, 8);
    EXPECT_LE(hops, 10);
}

} // namespace
