#pragma once
#include <utility>
#include <vector>

namespace bv {

// One coordinate of a whole-cell walk: a float that starts at `start` and has
// `step` added to it `count` times, one float addition after another. The
// additions are kept as runs of equal increments (a run lasts while the sums
// stay among equally spaced floats), so the value after any number of steps,
// and the steps whose values lie in a range, come out exactly as the
// additions give them, without making them one by one. A walk of two billion
// steps needs a few dozen runs.
class AxisWalk {
public:
    AxisWalk(float start, float step, long long count);

    long long getCount() const;
    // The last index at which the value changes: past it every addition is
    // lost in the rounding (the step is too small for the value, or 0), so
    // the value stays as it is to the end. 0 for a walk that never moves,
    // the count for one that moves to its end.
    long long getLastChange() const;
    // Whether the values fall as the index grows (they rise, or stay, otherwise).
    bool isFalling() const;
    // The value after `index` additions: `start` for 0; index is clamped to
    // 0 .. count.
    float valueAt(long long index) const;
    // The first and last index (0 .. count) whose value v has low <= v <= high.
    // The values only ever move one way, so those indices form one range;
    // first > last when there are none (also when a bound is NaN).
    std::pair<long long, long long> indicesWithin(double low, double high) const;

private:
    // Indices first .. last hold value, value + increment, ... (exact in double).
    struct Run {
        long long first;
        long long last;
        double value;
        double increment;
    };

    void addRuns(float from);
    long long firstAtLeast(double bound) const;
    long long lastAtMost(double bound) const;
    double runValue(const Run& run, long long index) const;
    const Run& runOf(long long index) const;

    float start;
    float step;
    long long count;
    // The walk never moves: step 0 or NaN, or a start that is not finite.
    bool still;
    // The step is negative: the runs describe the negated walk, which rises.
    bool mirrored;
    std::vector<Run> runs;
    long long lastChange;
    // The smallest and largest value of the walk, for a quick answer to ranges
    // it never reaches.
    double lowest;
    double highest;
};

} // namespace bv
