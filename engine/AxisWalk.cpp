#include "engine/AxisWalk.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

// Below this magnitude floats lie as the subnormals do, 2^-149 apart.
const double SMALLEST_BAND_TOP = std::ldexp(1.0, -125);

// The top of the band of evenly spaced floats that a rising value is in: the
// floats from `value` up to the top, the top included, are all multiples of
// one spacing (and an even multiple is an even mantissa), so a sum that stays
// at or below the top is rounded on that spacing alone.
double bandTop(float value) {
    const double magnitude = std::fabs(static_cast<double>(value));
    if (value >= 0.0f) {
        return magnitude < SMALLEST_BAND_TOP ? SMALLEST_BAND_TOP
                                             : std::ldexp(1.0, std::ilogb(value) + 1);
    }
    if (magnitude <= SMALLEST_BAND_TOP) {
        return 0.0;
    }
    // [-2^(e+1), -2^e] is evenly spaced, with 2^e the largest power of two
    // below the magnitude.
    const double power = std::ldexp(1.0, std::ilogb(value));
    return power == magnitude ? -power / 2 : -power;
}

// How many sums value + rise, (value + increment) + rise, ... stay at or below
// the band's top. Every term is a multiple of the band's spacing within 2^25
// spacings of the top, so the double arithmetic here is exact.
long long sumsBelowTop(double value, double increment, double rise, double top) {
    const auto staysBelow = [&](long long t) { return top - (value + t * increment) >= rise; };
    long long t =
        static_cast<long long>(std::max(0.0, std::floor((top - value - rise) / increment)));
    while (t > 0 && !staysBelow(t)) {
        --t;
    }
    while (staysBelow(t + 1)) {
        ++t;
    }
    return t + 1;
}

} // namespace

AxisWalk::AxisWalk(float start, float step, long long count)
    : start(start), step(step), count(std::max(count, 0LL)),
      still(step == 0.0f || !std::isfinite(step) || !std::isfinite(start)),
      mirrored(!still && step < 0.0f), runs(), lastChange(this->count), lowest(start),
      highest(start) {
    if (still) {
        lastChange = 0;
        // Every addition gives what the first one gave.
        runs.push_back({0, 0, start, 0.0});
        if (this->count > 0) {
            runs.push_back({1, this->count, start + step, 0.0});
        }
        lowest = std::min(lowest, runs.back().value);
        highest = std::max(highest, runs.back().value);
        return;
    }
    // Rounding to nearest is symmetric, so a falling walk is the negation of
    // a rising one.
    const float from = mirrored ? -start : start;
    runs.push_back({0, 0, from, 0.0});
    addRuns(from);
    (mirrored ? lowest : highest) = valueAt(this->count);
}

void AxisWalk::addRuns(float from) {
    const float rise = mirrored ? -step : step;
    float value = from;
    long long done = 0;
    while (done < count) {
        const float next = value + rise;
        if (next == value) {
            // The step is lost in the rounding, now and at every later step.
            runs.push_back({done + 1, count, value, 0.0});
            lastChange = done;
            return;
        }
        const double top = bandTop(value);
        if (top - value >= rise) {
            const double increment = static_cast<double>(next) - value;
            const long long length =
                std::min(sumsBelowTop(value, increment, rise, top), count - done);
            // Within a band the increment is the same from every value, except
            // for a tie, which rounds to an even value once and then keeps to
            // even values: two equal increments in a row mean it has settled.
            if (length >= 2 && static_cast<double>(next + rise) - next == increment) {
                runs.push_back({done + 1, done + length, next, increment});
                value = static_cast<float>(value + static_cast<double>(length) * increment);
                done += length;
                continue;
            }
        }
        runs.push_back({done + 1, done + 1, next, 0.0});
        value = next;
        ++done;
    }
}

long long AxisWalk::getCount() const {
    return count;
}

long long AxisWalk::getLastChange() const {
    return lastChange;
}

bool AxisWalk::isFalling() const {
    return mirrored;
}

double AxisWalk::runValue(const Run& run, long long index) const {
    // A still run gives its value as it is: adding 0 would turn -0 into +0.
    if (run.increment == 0.0) {
        return run.value;
    }
    return run.value + static_cast<double>(index - run.first) * run.increment;
}

const AxisWalk::Run& AxisWalk::runOf(long long index) const {
    const auto after = std::partition_point(runs.begin(), runs.end(),
                                            [&](const Run& run) { return run.first <= index; });
    return *(after - 1);
}

float AxisWalk::valueAt(long long index) const {
    index = std::clamp(index, 0LL, count);
    if (index == 0) {
        return start;
    }
    const float value = static_cast<float>(runValue(runOf(index), index));
    if (still) {
        return value;
    }
    // A sum that comes to nothing is +0 whichever way the walk goes.
    const float signedValue = mirrored ? -value : value;
    return signedValue == 0.0f ? 0.0f : signedValue;
}

long long AxisWalk::firstAtLeast(double bound) const {
    const auto found = std::partition_point(runs.begin(), runs.end(), [&](const Run& run) {
        return !(runValue(run, run.last) >= bound);
    });
    if (found == runs.end()) {
        return count + 1;
    }
    const Run& run = *found;
    if (run.value >= bound) {
        return run.first;
    }
    // The run rises past the bound, so its increment is positive.
    const long long span = run.last - run.first;
    long long offset = static_cast<long long>(
        std::clamp(std::ceil((bound - run.value) / run.increment), 1.0, static_cast<double>(span)));
    while (offset > 1 && runValue(run, run.first + offset - 1) >= bound) {
        --offset;
    }
    while (runValue(run, run.first + offset) < bound) {
        ++offset;
    }
    return run.first + offset;
}

long long AxisWalk::lastAtMost(double bound) const {
    const auto found = std::partition_point(runs.begin(), runs.end(),
                                            [&](const Run& run) { return run.value <= bound; });
    if (found == runs.begin()) {
        return -1;
    }
    const Run& run = *(found - 1);
    if (runValue(run, run.last) <= bound) {
        return run.last;
    }
    const long long span = run.last - run.first;
    long long offset = static_cast<long long>(std::clamp(
        std::floor((bound - run.value) / run.increment), 0.0, static_cast<double>(span - 1)));
    while (offset < span - 1 && runValue(run, run.first + offset + 1) <= bound) {
        ++offset;
    }
    while (runValue(run, run.first + offset) > bound) {
        --offset;
    }
    return run.first + offset;
}

std::pair<long long, long long> AxisWalk::indicesWithin(double low, double high) const {
    const std::pair<long long, long long> none(1, 0);
    // Also every NaN: a NaN bound, or a walk of NaN, which nothing reaches.
    if (!(low <= highest && high >= lowest)) {
        return none;
    }
    if (still) {
        const auto within = [&](double value) { return low <= value && value <= high; };
        const bool first = within(start);
        const bool rest = count > 0 && within(runs.back().value);
        if (first) {
            return {0, rest ? count : 0};
        }
        return rest ? std::pair<long long, long long>(1, count) : none;
    }
    if (mirrored) {
        return {firstAtLeast(-high), lastAtMost(-low)};
    }
    return {firstAtLeast(low), lastAtMost(high)};
}

} // namespace bv
