#include "engine/terminal/TerminalKeyHold.h"

#include <algorithm>

namespace bv {

namespace {

// The repeat interval taken before any is seen: 25 characters a second,
// X's default and about the slowest of the usual settings.
constexpr TerminalKeyHold::Duration USUAL_INTERVAL = std::chrono::milliseconds(40);
// A gap longer than this is the repeat delay, or a new press: not an
// interval.
constexpr TerminalKeyHold::Duration LONGEST_INTERVAL = std::chrono::milliseconds(100);
// Repeats arrive within this many intervals of each other, with room for a
// late one (a busy machine, a network).
constexpr int INTERVALS_IN_BOUND = 3;

} // namespace

void TerminalKeyHold::typed(Keyboard::Key key, TimePoint now, std::vector<PlatformEvent>& out) {
    for (Held& entry : held) {
        if (entry.key == key) {
            noteGap(now - entry.last);
            entry.last = now;
            out.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key, true));
            return;
        }
    }
    held.push_back(Held{key, now});
    out.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key));
}

void TerminalKeyHold::expire(TimePoint now, std::vector<PlatformEvent>& out) {
    const Duration bound = getBound();
    auto released = std::remove_if(held.begin(), held.end(), [&](const Held& entry) {
        if (now - entry.last < bound) {
            return false;
        }
        out.push_back(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, entry.key));
        return true;
    });
    held.erase(released, held.end());
}

void TerminalKeyHold::forgetAll() {
    held.clear();
}

void TerminalKeyHold::forget(Keyboard::Key key) {
    held.erase(std::remove_if(held.begin(), held.end(),
                              [key](const Held& entry) { return entry.key == key; }),
               held.end());
}

void TerminalKeyHold::noteGap(Duration gap) {
    if (gap <= LONGEST_INTERVAL) {
        gaps[gapsSeen % GAPS_KEPT] = gap;
        ++gapsSeen;
    }
}

TerminalKeyHold::Duration TerminalKeyHold::getRepeatInterval() const {
    if (gapsSeen == 0) {
        return USUAL_INTERVAL;
    }
    const std::size_t count = std::min(gapsSeen, GAPS_KEPT);
    std::array<Duration, GAPS_KEPT> sorted = gaps;
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count));
    return sorted[count / 2];
}

TerminalKeyHold::Duration TerminalKeyHold::getBound() const {
    return std::clamp(getRepeatInterval() * INTERVALS_IN_BOUND, SHORTEST_BOUND, LONGEST_BOUND);
}

} // namespace bv
