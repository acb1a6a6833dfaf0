#pragma once
#include <utility>

#include "engine/AxisWalk.h"
#include "engine/Box.h"
#include "engine/Vector.h"

namespace bv {

// The whole-cell path of a move from `from` to `to`: a cursor that starts at
// `from` and has the unit vector towards `to` added to it once a step, as
// many steps as there are whole cells in the distance (truncated). The
// cursor at any step, and the steps at which a box carried by the cursor
// meets another box, are found without walking the steps in between.
//
// A walk ends early where its cursor can no longer advance: past the first
// step after which adding the unit vector changes neither coordinate (far
// from the origin a float's spacing is more than a cell: from 2^24 on, x + 1
// rounds back to x). A move without a direction (to where it is, or to an
// infinite or NaN place) takes no step; one so long that its squared length
// overflows the float keeps its true direction.
class CellWalk {
public:
    CellWalk(Vector from, Vector to);

    // The number of whole-cell steps the walk takes, 0 to INT_MAX.
    long long getSteps() const;
    // The cursor after `step` steps (0 is `from`), with the default tolerance.
    Vector getCursor(long long step) const;
    // The steps from `first` to the last at which the box `moverBox` (relative
    // to the cursor) placed at the cursor intersects the world box `other`,
    // exactly as boxIntersectsBox decides it. The cursor moves one way along
    // each axis, so those steps form one range; first > last when none.
    std::pair<long long, long long> stepsMeeting(const Box& moverBox, const Box& other,
                                                 long long first) const;

private:
    CellWalk(Vector from, Vector unit, long long steps);

    long long steps;
    AxisWalk x;
    AxisWalk y;
    bool acrossFirst;
};

} // namespace bv
