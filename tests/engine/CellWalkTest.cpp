#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ios>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/AxisWalk.h"
#include "engine/Box.h"
#include "engine/CellWalk.h"
#include "engine/utility.h"

namespace {

using bv::AxisWalk;
using bv::Box;
using bv::CellWalk;
using bv::Vector;
using Range = std::pair<long long, long long>;

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float DIAGONAL = 0.70710677f; // each component of a normalised (1, 1)

// One float addition a step, as the walk has always summed its cursor.
std::vector<float> summed(float start, float step, long long count) {
    std::vector<float> values{start};
    for (long long i = 0; i < count; ++i) {
        values.push_back(values.back() + step);
    }
    return values;
}

// The indices whose values lie in [low, high], found one by one; also checks
// that they form one range.
Range indicesWithin(const std::vector<float>& values, double low, double high) {
    long long first = 1;
    long long last = 0;
    for (long long i = 0; i < static_cast<long long>(values.size()); ++i) {
        const double value = values[static_cast<std::size_t>(i)];
        if (low <= value && value <= high) {
            if (first > last) {
                first = i;
            } else {
                EXPECT_EQ(last, i - 1) << "not one range";
            }
            last = i;
        }
    }
    return {first, last};
}

bool sameRange(Range a, Range b) {
    return a == b || (a.first > a.second && b.first > b.second);
}

// Every value bit for bit (the sign of zero included), and the ranges of
// bounds taken at, just beside and between the values.
void expectWalkMatchesTheSums(float start, float step, long long count, std::mt19937& random) {
    const AxisWalk walk(start, step, count);
    const std::vector<float> values = summed(start, step, count);
    for (long long i = 0; i <= count; ++i) {
        const float value = values[static_cast<std::size_t>(i)];
        ASSERT_EQ(std::bit_cast<std::uint32_t>(walk.valueAt(i)),
                  std::bit_cast<std::uint32_t>(value))
            << std::hexfloat << "start " << start << " step " << step << " index " << i << ": walk "
            << walk.valueAt(i) << ", sums " << value;
    }
    std::uniform_int_distribution<long long> index(0, count);
    std::uniform_int_distribution<int> nudge(-1, 1);
    const auto bound = [&] {
        const float value = values[static_cast<std::size_t>(index(random))];
        const int side = nudge(random);
        return side == 0 ? double{value}
                         : std::nextafter(double{value}, side * std::numeric_limits<double>::max());
    };
    for (int query = 0; query < 40; ++query) {
        double low = bound();
        double high = bound();
        if (low > high && query % 4 != 0) {
            std::swap(low, high);
        }
        const Range expected = indicesWithin(values, low, high);
        const Range found = walk.indicesWithin(low, high);
        ASSERT_TRUE(sameRange(found, expected))
            << std::hexfloat << "start " << start << " step " << step << " within [" << low << ", "
            << high << "]: " << found.first << ".." << found.second << ", expected "
            << expected.first << ".." << expected.second;
    }
}

TEST(AxisWalk, GivesExactlyTheFloatSumsOfItsSteps) {
    struct Walk {
        float start;
        float step;
        long long count;
    };
    const Walk walks[] = {
        {0, 1, 100000},
        {16777000, 1, 1000},                   // stops at 2^24, where adding 1 rounds away
        {-16777300, -1, 1000},                 // the same going down
        {8388609, 0.5f, 100},                  // ties: to an even value, then stuck
        {1.0f + 0x1p-23f, 3 * 0x1p-24f, 1000}, // ties of one and a half spacings
        {1.0f, 0x1p-24f, 10},                  // a tie from an even value never moves
        {-100.3f, DIAGONAL, 500},              // up through zero
        {100.3f, -DIAGONAL, 500},              // down through zero
        {5, -1, 20},                           // lands on zero exactly: +0
        {-5, 1, 20},
        {-0.0f, -0.0f, 5},
        {-0.0f, 0.0f, 5},
        {3, NOT_A_NUMBER, 5},
        {3e38f, 1, 100},
        {0, 1e-30f, 3000},      // a tiny step through band after band
        {-1e-38f, 3e-39f, 100}, // through zero among subnormals
        {0, 1e-45f, 100},       // the smallest subnormal step
        {0.1f, 0.1f, 100000},   // never exact
        {-3e7f, 0.9f, 100000},  // big negative values
        {16776000, DIAGONAL, 3000},
        {0.5f, -0.3f, 0},
    };
    std::mt19937 random(11);
    for (const Walk& walk : walks) {
        expectWalkMatchesTheSums(walk.start, walk.step, walk.count, random);
    }
    std::uniform_real_distribution<float> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-12, 26);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<long long> count(0, 4000);
    for (int trial = 0; trial < 400; ++trial) {
        const float start = std::ldexp(unit(random), exponent(random));
        const float steps[] = {unit(random), 1,
                               -0.5f,        DIAGONAL,
                               -DIAGONAL,    std::ldexp(unit(random), -exponent(random) / 2)};
        expectWalkMatchesTheSums(std::round(start) + (trial % 3) * 0.5f,
                                 steps[static_cast<std::size_t>(kind(random))], count(random),
                                 random);
        expectWalkMatchesTheSums(start, unit(random), count(random), random);
    }
}

TEST(AxisWalk, ALongWalkMatchesTheSumsWhereverItsIncrementChanges) {
    const long long count = 30000000;
    const AxisWalk walk(0.5f, DIAGONAL, count);
    // The sums one addition at a time, checked around every change of the
    // increment and now and then between.
    float before = 0.5f;
    float now = before + DIAGONAL;
    int checked = 0;
    for (long long i = 1; i < count; ++i) {
        const float after = now + DIAGONAL;
        if (after - now != now - before || i % 1009 == 0) {
            ASSERT_EQ(walk.valueAt(i - 1), before) << "index " << i - 1;
            ASSERT_EQ(walk.valueAt(i), now) << "index " << i;
            ASSERT_EQ(walk.valueAt(i + 1), after) << "index " << i + 1;
            ++checked;
        }
        before = now;
        now = after;
    }
    EXPECT_GT(checked, 29000);
    EXPECT_EQ(walk.valueAt(count), now);

    // Two billion steps of one cell: the sum stops at 2^24.
    const AxisWalk far(0, 1, INT_MAX);
    EXPECT_EQ(far.valueAt(16777215), 16777215.0f);
    EXPECT_EQ(far.valueAt(INT_MAX), 16777216.0f);
    EXPECT_EQ(far.indicesWithin(16777216, 16777216), Range(16777216, INT_MAX));
    EXPECT_EQ(far.indicesWithin(1e6, 1e6 + 2.5), Range(1000000, 1000002));
    const Range beyond = far.indicesWithin(2e7, 3e7);
    EXPECT_GT(beyond.first, beyond.second);
}

// The steps at which a box carried along a walk meets another box, found one
// by one with the intersection test itself.
Range meetingsOneByOne(Vector from, Vector to, const Box& moverBox, const Box& other) {
    const CellWalk walk(from, to);
    Vector unit = to - from;
    unit.normalize();
    Vector cursor = from;
    Range met(1, 0);
    for (long long step = 1; step <= walk.getSteps(); ++step) {
        cursor = cursor + unit;
        Box placed = moverBox;
        placed.setCorner(Vector(moverBox.getCorner().getX() + cursor.getX(),
                                moverBox.getCorner().getY() + cursor.getY()));
        if (bv::boxIntersectsBox(placed, other)) {
            if (met.first > met.second) {
                met.first = step;
            }
            EXPECT_EQ(met.second, met.first > met.second ? 0 : step - 1) << "not one range";
            met.second = step;
        }
    }
    return met;
}

// Moves `other` so that one of its edges lies exactly on, or one float
// beside, the matching edge of the mover's box at some step of the walk,
// where rounding the sums decides whether the boxes meet.
void putAnEdgeAtTheMoversEdge(Vector from, Vector to, const Box& moverBox, Box& other,
                              std::mt19937& random) {
    const long long steps = CellWalk(from, to).getSteps();
    if (steps == 0) {
        return;
    }
    Vector unit = to - from;
    unit.normalize();
    Vector cursor = from;
    for (long long step = std::uniform_int_distribution<long long>(1, steps)(random); step > 0;
         --step) {
        cursor = cursor + unit;
    }
    std::uniform_int_distribution<int> choice(0, 5);
    const int edge = choice(random);
    const bool across = edge % 2 == 0;
    const float moverCorner = across ? moverBox.getCorner().getX() : moverBox.getCorner().getY();
    const float moverExtent = across ? moverBox.getHorizontal() : moverBox.getVertical();
    const float otherExtent = across ? other.getHorizontal() : other.getVertical();
    const float start = moverCorner + (across ? cursor.getX() : cursor.getY());
    // The other box starts where the mover's ends, or ends where it starts.
    float low = edge < 2 ? start + moverExtent : start - otherExtent;
    const int side = choice(random) % 3 - 1;
    if (side != 0) {
        low = std::nextafter(low, side * std::numeric_limits<float>::max());
    }
    Vector corner = other.getCorner();
    (across ? corner.setX(low) : corner.setY(low));
    other.setCorner(corner);
}

TEST(CellWalk, FindsExactlyTheStepsAtWhichTheBoxesMeet) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> cell(-12, 12);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_real_distribution<float> any(-12, 12);
    const auto place = [&](int how) {
        switch (how) {
        case 0:
            return Vector(static_cast<float>(cell(random)), static_cast<float>(cell(random)));
        case 1:
            return Vector(cell(random) + 0.5f, static_cast<float>(cell(random)));
        default:
            return Vector(any(random), any(random));
        }
    };
    const Box boxes[] = {Box(Vector(0, 0), 1, 1), Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f),
                         Box(Vector(0, 0), 0, 0), Box(Vector(-1, 0), 3, 1),
                         Box(Vector(0, -2), 1, 5), Box(Vector(0.25f, 0.1f), 0.3f, 7.5f),
                         Box(Vector(0.1f, 0.7f), 0.7f, 0.3f), Box(Vector(-1e30f, 0), 2e30f, 1),
                         // the box's own sums are rounded far more coarsely than the cursor
                         Box(Vector(-100.3f, -0.2f), 101.1f, 1.3f)};
    std::uniform_int_distribution<std::size_t> box(0, std::size(boxes) - 1);
    int meetings = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const Vector from = place(kind(random) % 3);
        Vector to = place(kind(random) % 3);
        if (trial % 4 == 0) { // along a row, a column or a diagonal
            const float length = static_cast<float>(cell(random));
            const int way = kind(random);
            to = from + Vector(way == 0 ? 0 : length, way == 1 ? 0 : (way == 2 ? -length : length));
        }
        const Box moverBox = boxes[box(random)];
        Box other = boxes[box(random)];
        const Vector corner = place(kind(random) % 3);
        other.setCorner(Vector(other.getCorner().getX() + corner.getX(),
                               other.getCorner().getY() + corner.getY()));
        if (trial % 3 == 0) {
            putAnEdgeAtTheMoversEdge(from, to, moverBox, other, random);
        }
        const Range expected = meetingsOneByOne(from, to, moverBox, other);
        const Range found = CellWalk(from, to).stepsMeeting(moverBox, other, 1);
        ASSERT_TRUE(sameRange(found, expected))
            << "from (" << from.getX() << ", " << from.getY() << ") to (" << to.getX() << ", "
            << to.getY() << "): " << found.first << ".." << found.second << ", expected "
            << expected.first << ".." << expected.second;
        meetings += expected.first <= expected.second ? 1 : 0;
    }
    EXPECT_GT(meetings, 3000);
}

TEST(CellWalk, BoxesThatCanNeverMeetMeetAtNoStep) {
    const CellWalk walk(Vector(0, 0), Vector(10, 0));
    const float infinity = std::numeric_limits<float>::infinity();
    const Box cellBox(Vector(0, 0), 1, 1);
    const Box never[] = {Box(Vector(NOT_A_NUMBER, 0), 1, 1), Box(Vector(3, 0), NOT_A_NUMBER, 1),
                         Box(Vector(infinity, 0), 1, 1), Box(Vector(3, 0), -infinity, 1)};
    for (const Box& other : never) {
        const Range found = walk.stepsMeeting(cellBox, other, 1);
        EXPECT_GT(found.first, found.second) << other.getCorner().getX();
    }
    // A box endless to the right meets the mover at every step.
    EXPECT_EQ(walk.stepsMeeting(cellBox, Box(Vector(3, 0), infinity, 1), 1), Range(3, 10));
    EXPECT_EQ(walk.stepsMeeting(cellBox, Box(Vector(3, 0), infinity, 1), 5), Range(5, 10));
}

} // namespace
