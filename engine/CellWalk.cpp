#include "engine/CellWalk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace bv {

namespace {

constexpr float MAX_STEPS = 2147483520.0f; // the largest float below INT_MAX

// The direction of a move; zero when it has none that the walk can follow
// (no distance, or an infinite or NaN one).
Vector unitTowards(Vector from, Vector to) {
    Vector unit = to - from;
    if (!std::isfinite(unit.getX()) || !std::isfinite(unit.getY())) {
        return Vector(0.0f, 0.0f);
    }
    if (std::isinf(unit.getMagnitude())) {
        // The squared length overflows the float, which would make the
        // direction zero; scaled by a power of two it stays exactly the same
        // direction.
        unit.scale(0x1p-64f);
    }
    unit.normalize();
    return unit;
}

long long wholeCellsBetween(Vector from, Vector to) {
    const float distance = (to - from).getMagnitude();
    // Truncated to whole cells; the cap only keeps the conversion defined.
    return distance < MAX_STEPS ? static_cast<long long>(distance) : INT_MAX;
}

// The steps the walk takes: none without a direction to go, and none past
// the first step after which the cursor no longer moves (where adding the
// direction is lost in the rounding of both coordinates: far from the
// origin, or along an axis the direction barely leans to). That step is
// taken, so what the mover meets where it stuck hears of it once.
long long stepsThatMove(Vector unit, long long steps, const AxisWalk& x, const AxisWalk& y) {
    if (unit.getX() == 0.0f && unit.getY() == 0.0f) {
        return 0;
    }
    const long long lastChange = std::max(x.getLastChange(), y.getLastChange());
    return std::min(steps, std::max(lastChange, 1LL));
}

// Far more than the few float roundings of a bound's sums can move it, and
// never less than the spacing of the smallest floats.
double roundingMargin(double a, double b, double c) {
    return (std::fabs(a) + std::fabs(b) + std::fabs(c)) * 0x1p-20 + 0x1p-140;
}

// One axis of the intersection test, summed in float as boxIntersectsBox and
// getWorldBox sum it: a box with corner offset `corner` and extent `extent`
// carried by the cursor, against the span from `low` to `low + length`.
class AxisSpan {
public:
    AxisSpan(float corner, float extent, float low, float length)
        : corner(corner), extent(extent), low(low), high(low + length) {}

    // At cursor coordinate c the box ends at or before the span's start...
    bool before(float c) const { return !((corner + c) + extent > low); }
    // ... or starts at or after its end.
    bool after(float c) const { return !(corner + c < high); }

    // The cursor coordinates at which the box may meet the span, computed in
    // double. A rounded sum below a float bound was below it exactly, and one
    // above a bound was within a rounding of it, so this is wider than the
    // exact range, never narrower. An infinite size gives either every
    // coordinate or NaN, which counts as none; NaN comes only where the test
    // can never hold.
    std::pair<double, double> widened() const {
        return {(static_cast<double>(low) - extent - corner) - roundingMargin(low, extent, corner),
                (static_cast<double>(high) - corner) + roundingMargin(high, corner, 0.0)};
    }

private:
    float corner;
    float extent;
    float low;
    float high;
};

// The first index in [from, to] where `holds` is false, to + 1 when none;
// `holds` is true on a leading part of the range and false after it.
template <typename Test> long long firstFailing(Test holds, long long from, long long to) {
    if (!holds(from)) {
        return from;
    }
    if (holds(to)) {
        return to + 1;
    }
    while (to - from > 1) {
        const long long middle = from + (to - from) / 2;
        (holds(middle) ? from : to) = middle;
    }
    return to;
}

// The steps in [first, last] at which the cursor puts the box within the span
// on this axis. The cursor moves one way along the axis, so the box is before
// the span (or after it, when the cursor falls) on a leading part of the
// steps, within it on a middle part and past it on the rest.
std::pair<long long, long long> stepsWithin(const AxisWalk& axis, const AxisSpan& span,
                                            long long first, long long last) {
    const auto [lowest, highest] = span.widened();
    const auto [widenedFirst, widenedLast] = axis.indicesWithin(lowest, highest);
    const long long from = std::max(first, widenedFirst);
    const long long to = std::min(last, widenedLast);
    if (from > to) {
        return {from, to};
    }
    const bool falling = axis.isFalling();
    const auto notYet = [&](long long step) {
        const float c = axis.valueAt(step);
        return falling ? span.after(c) : span.before(c);
    };
    const auto notPast = [&](long long step) {
        const float c = axis.valueAt(step);
        return !(falling ? span.before(c) : span.after(c));
    };
    const long long begin = firstFailing(notYet, from, to);
    if (begin > to) {
        return {begin, to};
    }
    return {begin, firstFailing(notPast, begin, to) - 1};
}

} // namespace

CellWalk::CellWalk(Vector from, Vector to)
    : CellWalk(from, unitTowards(from, to), wholeCellsBetween(from, to)) {}

CellWalk::CellWalk(Vector from, Vector unit, long long wholeCells)
    : steps(0), x(from.getX(), unit.getX(), wholeCells), y(from.getY(), unit.getY(), wholeCells),
      acrossFirst(std::fabs(unit.getX()) < std::fabs(unit.getY())) {
    steps = stepsThatMove(unit, wholeCells, x, y);
}

long long CellWalk::getSteps() const {
    return steps;
}

Vector CellWalk::getCursor(long long step) const {
    return Vector(x.valueAt(step), y.valueAt(step));
}

std::pair<long long, long long> CellWalk::stepsMeeting(const Box& moverBox, const Box& other,
                                                       long long first) const {
    const AxisSpan across(moverBox.getCorner().getX(), moverBox.getHorizontal(),
                          other.getCorner().getX(), other.getHorizontal());
    const AxisSpan down(moverBox.getCorner().getY(), moverBox.getVertical(),
                        other.getCorner().getY(), other.getVertical());
    // The axis the cursor moves least along rules out most objects at once.
    const auto [firstWalk, firstSpan, secondWalk, secondSpan] =
        acrossFirst ? std::tie(x, across, y, down) : std::tie(y, down, x, across);
    const auto [begin, end] = stepsWithin(firstWalk, firstSpan, first, steps);
    if (begin > end) {
        return {begin, end};
    }
    return stepsWithin(secondWalk, secondSpan, begin, end);
}

} // namespace bv
