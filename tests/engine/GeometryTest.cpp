/*
 * Pins down the conventions that Vector, Box and the intersection functions follow. A vector's
 * comparison tolerance is the state that links the tests: it decides equality, widens the snapping
 * of bearings and travels with a box's corner, while arithmetic results go back to the default of
 * 0.001. The box tests build on that, since a world box is an object's box with its corner moved
 * by a position. No manager is started here, so the tests depend on no start-up order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Box.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "engine/utility.h"

namespace {

using bv::Box;
using bv::Vector;

// With the default tolerance of 0.001, an x of 1.0005 against 1 is 0.0005 off and equal, while
// 0.002 against 0 is not. One axis out of tolerance is enough to make two vectors differ.
TEST(Vector, EqualityIsPerAxisWithinTheLeftTolerance) {
    struct Case {
        Vector a;
        Vector b;
        bool equal;
    };
    const Case cases[] = {
        {Vector(1, 2), Vector(1, 2), true},
        {Vector(1, 2), Vector(1.0005f, 2), true},
        {Vector(0, 0), Vector(0.002f, 0), false},
        {Vector(0, 0), Vector(0, -0.002f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.b.getX() << "," << c.b.getY();
        EXPECT_EQ(c.a != c.b, !c.equal);
    }

    // Exactly one tolerance apart still counts as equal (a power of two keeps
    // the difference exact in float).
    Vector tolerant(0, 0);
    tolerant.setCompairisonTollerances(0.0009765625f);
    // The axes are off by the same amount with opposite signs, so this needs both an inclusive
    // limit and an absolute difference. The next line doubles the gap and must fail.
    EXPECT_TRUE(tolerant == Vector(0.0009765625f, -0.0009765625f));
    EXPECT_FALSE(tolerant == Vector(0.001953125f, 0));

    Vector loose(0, 0);
    loose.setCompairisonTollerances(1.0f);
    const Vector strict(0.5f, 0);
    // The gap of 0.5 lies within 1.0 but far outside 0.001, so swapping the operands changes the
    // answer: equality is not symmetric when tolerances differ.
    EXPECT_TRUE(loose == strict); // the left operand's tolerance decides
    EXPECT_FALSE(strict == loose);
}

// Comparisons with NaN are false, so a test written as "unequal if the difference exceeds the
// tolerance" would call these vectors equal. Both operators are checked because != has to stay the
// exact opposite of ==, even for a vector compared with itself.
TEST(Vector, NaNIsNeverEqual) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector a(nan, 0);
    EXPECT_FALSE(a == a);
    EXPECT_TRUE(a != a);
    EXPECT_FALSE(Vector(0, 0) == Vector(0, nan));
    EXPECT_TRUE(Vector(0, 0) != Vector(0, nan));
}

TEST(Vector, MagnitudeNormalizeAndScale) {
    Vector v(3, 4);
    EXPECT_FLOAT_EQ(v.getMagnitude(), 5.0f);
    v.normalize();
    EXPECT_FLOAT_EQ(v.getX(), 0.6f);
    EXPECT_FLOAT_EQ(v.getY(), 0.8f);

    // A zero vector has no direction; dividing by its magnitude of 0 would turn both components
    // into NaN, so normalize() has to leave it as it is.
    Vector zero;
    zero.normalize();
    EXPECT_EQ(zero.getX(), 0.0f);
    EXPECT_EQ(zero.getY(), 0.0f);
    EXPECT_EQ(zero.getMagnitude(), 0.0f);

    Vector s(1.5f, -2);
    s.scale(2);
    EXPECT_FLOAT_EQ(s.getX(), 3.0f);
    EXPECT_FLOAT_EQ(s.getY(), -4.0f);
}

TEST(Vector, ArithmeticIsComponentWiseWithDefaultTolerance) {
    Vector a(6, 8);
    Vector b(2, 4);
    // The operands get two different tolerances, neither of them the default, so a result that
    // copied either one would show up in the loop below.
    a.setCompairisonTollerances(0.5f);
    b.setCompairisonTollerances(0.25f);
    const Vector sum = a + b;
    const Vector difference = a - b;
    const Vector product = a * b;
    const Vector quotient = a / b;
    EXPECT_FLOAT_EQ(sum.getX(), 8);
    EXPECT_FLOAT_EQ(sum.getY(), 12);
    EXPECT_FLOAT_EQ(difference.getX(), 4);
    EXPECT_FLOAT_EQ(difference.getY(), 4);
    EXPECT_FLOAT_EQ(product.getX(), 12);
    EXPECT_FLOAT_EQ(product.getY(), 32);
    EXPECT_FLOAT_EQ(quotient.getX(), 3);
    EXPECT_FLOAT_EQ(quotient.getY(), 2);
    for (const Vector& result : {sum, difference, product, quotient}) {
        EXPECT_FLOAT_EQ(result.getCompairisonTollerances(), 0.001f);
    }
    // Division has no guard against zero: 1 / 0 follows float rules and gives infinity.
    EXPECT_TRUE(std::isinf((Vector(1, 0) / Vector(0, 1)).getX()));
}

// The expected angles are those of atan2(x, y) in degrees: 0 along positive y, growing towards
// positive x, negative for negative x. So (3, 3) gives 45 and (-2, -2) gives -135. The zero vector
// answers 0, and length plays no part.
TEST(Vector, DegreeDirectionMeasuresFromDownTowardsRight) {
    struct Case {
        Vector v;
        float degrees;
    };
    const Case cases[] = {
        {Vector(0, 1), 0}, {Vector(1, 0), 90}, {Vector(0, -1), 180}, {Vector(-1, 0), -90},
        {Vector(0, 0), 0}, {Vector(3, 3), 45}, {Vector(0, 7), 0},    {Vector(-2, -2), -135},
    };
    // Taken by value so that the call works on a vector it could change; the comparison with the
    // copy then shows that asking for the direction leaves it alone.
    for (Case c : cases) {
        const Vector before = c.v;
        EXPECT_NEAR(c.v.getDegreeDirection(), c.degrees, 1e-4) << c.v.getX() << "," << c.v.getY();
        EXPECT_TRUE(c.v == before);
    }
}

// Bearings start at negative y and turn towards positive x, unlike getDegreeDirection(), whose 0
// is positive y. The table follows x = speed * sin and y = -speed * cos: 30 degrees at speed 2
// gives (1, -1.732). Angles beyond a full turn wrap, and a negative speed points the opposite way.
TEST(Vector, DirectionMovementIsACompassBearing) {
    const float r = std::sqrt(2.0f);
    struct Case {
        float degrees;
        float speed;
        float x;
        float y;
    };
    const Case cases[] = {
        {0, 2, 0, -2},
        {90, 2, 2, 0},
        {180, 2, 0, 2},
        {270, 2, -2, 0},
        {360, 2, 0, -2},
        {-90, 1, -1, 0},
        {720, 1, 0, -1},
        {45, 2, 2 / r, -2 / r},
        {135, 2, 2 / r, 2 / r},
        {225, 2, -2 / r, 2 / r},
        {315, 2, -2 / r, -2 / r},
        {30, 2, 1, -std::sqrt(3.0f)},
        {45, 0, 0, 0},
        {90, -1, -1, 0},
        {45, -2, -2 / r, 2 / r},
    };
    for (const Case& c : cases) {
        // Starts away from zero so that a component left unwritten is noticed, above all in the
        // row with speed 0.
        Vector v(9, 9);
        v.setCompairisonTollerances(0.001f);
        v.directionMovement(c.degrees, c.speed);
        EXPECT_NEAR(v.getX(), c.x, 1e-5) << c.degrees << " at " << c.speed;
        EXPECT_NEAR(v.getY(), c.y, 1e-5) << c.degrees << " at " << c.speed;
    }

    // The tolerance is kept, and a wide one widens the snapping.
    Vector wide;
    wide.setCompairisonTollerances(5.0f);
    // 93 is 3 degrees from 90, inside the tolerance of 5, so the result is that of 90 exactly.
    // Without the snap, y would be about 0.052.
    wide.directionMovement(93, 1);
    EXPECT_FLOAT_EQ(wide.getX(), 1);
    EXPECT_FLOAT_EQ(wide.getY(), 0);
    EXPECT_FLOAT_EQ(wide.getCompairisonTollerances(), 5.0f);
}

TEST(Box, DefaultsAndAccessKeepTheCornerTolerance) {
    const Box empty;
    EXPECT_TRUE(empty.getCorner() == Vector(0, 0));
    EXPECT_EQ(empty.getHorizontal(), 0);
    EXPECT_EQ(empty.getVertical(), 0);

    Vector corner(2, 3);
    corner.setCompairisonTollerances(0.5f);
    Box box(corner, 4, 5);
    EXPECT_FLOAT_EQ(box.getCorner().getCompairisonTollerances(), 0.5f);
    box.setHorizontal(7);
    box.setVertical(8);
    // Replacing the corner replaces its tolerance too: the 0.5 set above gives way to the new
    // vector's default.
    box.setCorner(Vector(1, 1));
    EXPECT_EQ(box.getHorizontal(), 7);
    EXPECT_EQ(box.getVertical(), 8);
    EXPECT_FLOAT_EQ(box.getCorner().getCompairisonTollerances(), 0.001f);
}

// The comparisons have to be strict on both axes. Boxes of width 1 at x 0 and x 1 touch at 1, and
// 1 < 1 is false, so they do not meet. A point at (1, 1) passes inside a 3 by 3 box, since 0 < 1
// and 1 < 3, but not on its edge.
TEST(Geometry, BoxesIntersectOnlyWhenOpenRectanglesOverlap) {
    struct Case {
        Box a;
        Box b;
        bool meet;
    };
    const Case cases[] = {
        {Box(Vector(0, 0), 1, 1), Box(Vector(1, 0), 1, 1), false}, // shared edge
        {Box(Vector(0, 0), 1, 1), Box(Vector(1, 1), 1, 1), false}, // shared corner
        {Box(Vector(0, 0), 1, 1), Box(Vector(0.5f, 0.5f), 1, 1), true},
        {Box(Vector(0, 0), 3, 3), Box(Vector(1, 1), 1, 1), true},  // contained
        {Box(Vector(0, 0), 1, 1), Box(Vector(0, 2), 1, 1), false}, // apart vertically
        {Box(Vector(1, 1), 0, 0), Box(Vector(0, 0), 3, 3), true},  // point strictly inside
        {Box(Vector(0, 0), 0, 0), Box(Vector(0, 0), 3, 3), false}, // point on the edge
        {Box(Vector(1, 1), 0, 0), Box(Vector(1, 1), 0, 0), false}, // two points
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bv::boxIntersectsBox(c.a, c.b), c.meet)
            << c.b.getCorner().getX() << "," << c.b.getCorner().getY();
        // Asked again with the operands swapped, because the answer must not depend on their
        // order.
        EXPECT_EQ(bv::boxIntersectsBox(c.b, c.a), c.meet);
    }
}

// Each axis may differ by up to 1 inclusive, so diagonal neighbours intersect, while 1.01 on a
// single axis is already too far.
TEST(Geometry, PositionsIntersectWithinOneCell) {
    EXPECT_TRUE(bv::positionsIntersect(Vector(0, 0), Vector(1, 1)));
    EXPECT_TRUE(bv::positionsIntersect(Vector(0, 0), Vector(0, 0)));
    EXPECT_TRUE(bv::positionsIntersect(Vector(0, 0), Vector(-1, 1)));
    EXPECT_FALSE(bv::positionsIntersect(Vector(0, 0), Vector(1.5f, 0)));
    EXPECT_FALSE(bv::positionsIntersect(Vector(0, 0), Vector(0, -1.01f)));
}

TEST(Geometry, WorldBoxMovesTheObjectBoxToAPosition) {
    // The world manager is not running, so this object stays out of the world.
    bv::Object* object = new bv::Object();
    object->setPosition(Vector(10, 5));
    Vector corner(-0.5f, -0.5f);
    corner.setCompairisonTollerances(0.25f);
    object->setBox(Box(corner, 1, 1));

    // The object's position is added to the box's corner: 10 - 0.5 = 9.5 and 5 - 0.5 = 4.5. The
    // size is unchanged, and the tolerance is the one of the box's corner, not the position's
    // default.
    const Box world = bv::getWorldBox(object);
    EXPECT_FLOAT_EQ(world.getCorner().getX(), 9.5f);
    EXPECT_FLOAT_EQ(world.getCorner().getY(), 4.5f);
    EXPECT_FLOAT_EQ(world.getHorizontal(), 1);
    EXPECT_FLOAT_EQ(world.getVertical(), 1);
    EXPECT_FLOAT_EQ(world.getCorner().getCompairisonTollerances(), 0.25f);

    // The given position takes the place of the object's own (10, 5) instead of adding to it: 0 -
    // 0.5 = -0.5 and 2 - 0.5 = 1.5.
    const Box there = bv::getWorldBox(object, Vector(0, 2));
    EXPECT_FLOAT_EQ(there.getCorner().getX(), -0.5f);
    EXPECT_FLOAT_EQ(there.getCorner().getY(), 1.5f);
    delete object;

    // A null object is allowed in both forms and gives a box without width instead of a crash.
    EXPECT_EQ(bv::getWorldBox(nullptr).getHorizontal(), 0.0f);
    EXPECT_EQ(bv::getWorldBox(nullptr, Vector(3, 3)).getHorizontal(), 0.0f);
}

} // namespace
