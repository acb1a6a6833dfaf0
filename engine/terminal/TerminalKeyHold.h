#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

#include "engine/Platform.h"

namespace bv {

// Which keys are held, for a terminal that sends characters and never a
// key's release. Holding a key makes the terminal repeat its character: a
// first repeat after its repeat delay (about half a second), then one every
// repeat interval (some 30 to 40 ms). So a key counts as down from its first
// character until no repeat has come for a bound a few repeat intervals
// long, and as let go then.
//
// The first character presses the key at once, and a single tap is one
// press: its release comes after the bound (well within the owl's 0.2 s
// before a held key hops again). The repeat delay is longer than the bound,
// so a held key is released after its first character and pressed again at
// its first repeat; from then on it stays down while the repeats come. The
// bound follows the repeat interval the terminal is seen to have.
class TerminalKeyHold {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    // The bound stays between these, so that a tap is released before the
    // owl's hold repeats (6 frames after the press) and a slow terminal's
    // repeats still hold the key.
    static constexpr Duration SHORTEST_BOUND = std::chrono::milliseconds(60);
    static constexpr Duration LONGEST_BOUND = std::chrono::milliseconds(130);

    // A character of `key` arrived at `now`: its press, or a repeated press
    // (marked `repeat`) while it is held.
    void typed(Keyboard::Key key, TimePoint now, std::vector<PlatformEvent>& out);
    // The releases of keys whose repeats stopped by `now`.
    void expire(TimePoint now, std::vector<PlatformEvent>& out);
    // Forgets every key held without releasing it (the engine releases held
    // keys itself when the focus goes).
    void forgetAll();
    // Forgets one key, whose press and release the terminal reports itself.
    void forget(Keyboard::Key key);

    // How long after its last character a key counts as let go.
    Duration getBound() const;
    // The repeat interval seen so far (the median of the last gaps between
    // repeats), or the usual one before any.
    Duration getRepeatInterval() const;

private:
    struct Held {
        Keyboard::Key key;
        TimePoint last;
    };

    void noteGap(Duration gap);

    std::vector<Held> held;
    // The last gaps seen between repeats of a held key, oldest overwritten.
    static constexpr std::size_t GAPS_KEPT = 9;
    std::array<Duration, GAPS_KEPT> gaps{};
    std::size_t gapsSeen = 0;
};

} // namespace bv
