/*
 * Tests how the world moves objects, finds collisions, deletes marked objects, draws and answers
 * queries. Most tests place one-cell probes, call moveObject or update, and read the outcome from
 * return values, positions and a journal that all these probes write to in the order they are
 * told. A large part deals with moves of millions of cells, which must report the same meetings as
 * a walk cell by cell and yet finish within a minute. Others change the world from inside event
 * handlers and destructors. The last test needs the world manager stopped, so the fixtures before
 * it must have shut it down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Box.h"
#include "engine/EventCameraOut.h"
#include "engine/EventOut.h"
#include "engine/WorldManager.h"
#include "engine/utility.h"
#include "tests/engine/Probe.h"

namespace {

using bv::Box;
using bv::Vector;

// Holds the journal shared by the probes it makes. TearDown destroys the probes while the journal
// still exists, as a fixture's members outlive its TearDown.
class WorldManagerTest : public WorldTest {
protected:
    // A probe filling the one cell whose top-left corner is its position.
    Probe* cell(float x, float y, bv::Solidness solidness) {
        // Joins the running world on construction and belongs to it from then on: world shut-down
        // destroys it unless a test deletes it or takes it out first.
        Probe* probe = new Probe(&journal);
        probe->setPosition(Vector(x, y));
        probe->setBox(Box(Vector(0, 0), 1, 1));
        probe->setSolidness(solidness);
        return probe;
    }

    // Hard objects over the world box, clear of row 0, column 0 and the
    // diagonal, where the far moves go.
    void scatter(int count) {
        // The fixed seed gives the same layout on every run with the same standard library, so a
        // failure can be repeated.
        std::mt19937 random(7);
        // From 2 up, no box touches row 0 or column 0, where a mover's box reaches from 0 to 1. At
        // most 499, a one-cell box still ends within the 500 of the world box.
        std::uniform_int_distribution<int> coordinate(2, 499);
        // Counts what was placed, not what was drawn: a spot within 3 cells of the diagonal is
        // thrown away and another is tried. Two objects may share a cell, which is harmless as
        // they do not move.
        for (int placed = 0; placed < count;) {
            const int x = coordinate(random);
            const int y = coordinate(random);
            if (std::abs(x - y) > 3) {
                cell(static_cast<float>(x), static_cast<float>(y), bv::HARD);
                ++placed;
            }
        }
    }

    // Where the mover met something, in order (exact coordinates).
    std::vector<std::pair<float, float>> metBy(const bv::Object* mover) const {
        std::vector<std::pair<float, float>> met;
        for (const Sighting& seen : collisions()) {
            // A meeting is journalled by both parties with the same position, so one receiver
            // gives one entry per meeting.
            if (seen.receiver == mover) {
                met.emplace_back(seen.position.getX(), seen.position.getY());
            }
        }
        return met;
    }

    // Gives a case of a table an empty world: shut-down destroys the objects of the case before,
    // and the journal is cleared so that their collisions are not counted again.
    void restartWorld() {
        world.shutDown();
        ASSERT_EQ(world.startUp(), 0);
        journal.clear();
    }

    std::vector<Sighting> collisions() const {
        std::vector<Sighting> found;
        for (const Sighting& seen : journal) {
            // Drops the draw, step, out and camera entries, which share the journal.
            if (seen.type == bv::COLLISION_EVENT) {
                found.push_back(seen);
            }
        }
        return found;
    }

    std::vector<Sighting> journal;
};

// Both sides hear of the collision, the mover first, and both events name the mover as object1.
// The position in the event is the cell that was tried, 1,0, although the mover stays at 0,0.
TEST_F(WorldManagerTest, HardMoverStopsAtAHardObject) {
    Probe* mover = cell(0, 0, bv::HARD);
    Probe* wall = cell(1, 0, bv::HARD);
    EXPECT_EQ(world.moveObject(mover, Vector(1, 0)), -1);
    EXPECT_TRUE(mover->getPosition() == Vector(0, 0));
    const std::vector<Sighting> seen = collisions();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].receiver, mover);
    EXPECT_EQ(seen[1].receiver, wall);
    for (const Sighting& s : seen) {
        EXPECT_EQ(s.object1, mover);
        EXPECT_EQ(s.object2, wall);
        EXPECT_TRUE(s.position == Vector(1, 0));
    }
}

// The walk tests the cell 1,0 as its single step, and the target is then tested in a round of its
// own. Here both are the same place, so the pair meets twice and four events are sent. In the hard
// case above the first round already blocks, which is why it shows just two.
TEST_F(WorldManagerTest, OneCellOntoASoftObjectCollidesTwiceEach) {
    Probe* mover = cell(0, 0, bv::HARD);
    Probe* seed = cell(1, 0, bv::SOFT);
    EXPECT_EQ(world.moveObject(mover, Vector(1, 0)), 0);
    EXPECT_TRUE(mover->getPosition() == Vector(1, 0));
    const std::vector<Sighting> seen = collisions();
    ASSERT_EQ(seen.size(), 4u);
    const Probe* order[] = {mover, seed, mover, seed};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].receiver, order[i]) << i;
        EXPECT_EQ(seen[i].object1, mover);
        EXPECT_EQ(seen[i].object2, seed);
    }
}

// A move is blocked when both are hard, or when a mover that is not spectral has noSoft set and
// the other is soft. noSoft adds nothing against hard objects: a soft mover with it still passes
// into one.
TEST_F(WorldManagerTest, BlockingDependsOnBothSolidnessesAndNoSoft) {
    struct Case {
        bv::Solidness mover;
        bool noSoft;
        bv::Solidness other;
        int result;
    };
    const Case cases[] = {
        {bv::HARD, false, bv::HARD, -1},   {bv::HARD, false, bv::SOFT, 0},
        {bv::HARD, true, bv::SOFT, -1},    {bv::SOFT, false, bv::HARD, 0},
        {bv::SOFT, true, bv::SOFT, -1},    {bv::SOFT, true, bv::HARD, 0},
        {bv::SPECTRAL, true, bv::HARD, 0},
    };
    for (const Case& c : cases) {
        Probe* mover = cell(0, 0, c.mover);
        mover->setNoSoft(c.noSoft);
        Probe* other = cell(1, 0, c.other);
        EXPECT_EQ(world.moveObject(mover, Vector(1, 0)), c.result)
            << c.mover << " noSoft " << c.noSoft << " into " << c.other;
        // A blocked one-cell move ends where it began; the others end on the target.
        EXPECT_TRUE(mover->getPosition() == (c.result == 0 ? Vector(1, 0) : Vector(0, 0)));
        // Deleting both takes them out of the world, so the next row starts with the cells 0,0 and
        // 1,0 empty.
        delete mover;
        delete other;
    }
}

TEST_F(WorldManagerTest, BlockedLongMoveLeavesTheMoverWhereItLastStood) {
    Probe* mover = cell(0, 0, bv::HARD);
    cell(3, 0, bv::HARD);
    EXPECT_EQ(world.moveObject(mover, Vector(5, 0)), -1);
    // Empty cells on the way do not update the position.
    EXPECT_TRUE(mover->getPosition() == Vector(0, 0));
    // One meeting, told to both parties. The walk passes 1,0 and 2,0 without a meeting and is
    // stopped at 3,0.
    ASSERT_EQ(collisions().size(), 2u);
    EXPECT_TRUE(collisions()[0].position == Vector(3, 0));

    // A soft object met on the way is where the mover last stood.
    journal.clear();
    // Row 2 keeps this part clear of the objects still standing in row 0.
    Probe* second = cell(0, 2, bv::HARD);
    cell(1, 2, bv::SOFT);
    cell(3, 2, bv::HARD);
    EXPECT_EQ(world.moveObject(second, Vector(5, 2)), -1);
    EXPECT_TRUE(second->getPosition() == Vector(1, 2));
}

// One collision rather than two: the wall at 2 is met on the way, and the target's own round at 4
// finds nothing there.
TEST_F(WorldManagerTest, SoftMoverPassesThroughHardObjects) {
    Probe* mover = cell(0, 0, bv::SOFT);
    Probe* wall = cell(2, 0, bv::HARD);
    EXPECT_EQ(world.moveObject(mover, Vector(4, 0)), 0);
    EXPECT_TRUE(mover->getPosition() == Vector(4, 0));
    EXPECT_EQ(wall->count(bv::COLLISION_EVENT), 1);
    EXPECT_TRUE(collisions()[0].position == Vector(2, 0));
}

TEST_F(WorldManagerTest, SpectralObjectsNeverCollide) {
    Probe* ghost = cell(0, 0, bv::SPECTRAL);
    cell(1, 0, bv::HARD);
    Probe* still = cell(3, 0, bv::HARD);
    EXPECT_EQ(world.moveObject(ghost, Vector(1, 0)), 0);
    EXPECT_TRUE(ghost->getPosition() == Vector(1, 0));
    // Nor does a hard mover meet a spectral object.
    Probe* mover = cell(2, 2, bv::HARD);
    // setPosition puts the ghost on the mover's target directly, without a walk and so without
    // collisions of its own.
    ghost->setPosition(Vector(2, 3));
    EXPECT_EQ(world.moveObject(mover, Vector(2, 3)), 0);
    EXPECT_TRUE(collisions().empty());
    EXPECT_TRUE(still->received.empty());
}

// The world box is 500 wide, so a one-cell box at 498 is inside and one at 600 is not. The move to
// 600 and the move to 601 give one out event each, and the repeated move to 601 gives none, hence
// 2. A spectral mover is told as well.
TEST_F(WorldManagerTest, LeavingTheWorldBoxSendsOutOnlyToTheMover) {
    Probe* mover = cell(495, 0, bv::HARD);
    Probe* bystander = cell(0, 5, bv::HARD);
    EXPECT_EQ(world.moveObject(mover, Vector(498, 0)), 0);
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 0);
    EXPECT_EQ(world.moveObject(mover, Vector(600, 0)), 0);
    EXPECT_TRUE(mover->getPosition() == Vector(600, 0));
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 1);
    // Every move that ends outside says so again; not moving says nothing.
    EXPECT_EQ(world.moveObject(mover, Vector(601, 0)), 0);
    EXPECT_EQ(world.moveObject(mover, Vector(601, 0)), 0);
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 2);
    EXPECT_EQ(bystander->count(bv::OUT_EVENT), 0);

    Probe* ghost = cell(0, 0, bv::SPECTRAL);
    EXPECT_EQ(world.moveObject(ghost, Vector(-3, -3)), 0);
    EXPECT_EQ(ghost->count(bv::OUT_EVENT), 1);
}

// The out event depends on where the mover ends up, not on whether it got through: the wall at -8
// stops it, it still stands at -10, and that is outside the world box.
TEST_F(WorldManagerTest, BlockedOutsideTheWorldStillSendsOut) {
    Probe* mover = cell(-10, 0, bv::HARD);
    cell(-8, 0, bv::HARD);
    EXPECT_EQ(world.moveObject(mover, Vector(-6, 0)), -1);
    EXPECT_TRUE(mover->getPosition() == Vector(-10, 0));
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 1);
}

// An object to put in a mover's way. The width can be raised where floats are too coarse to hold a
// box one cell wide; the height is 1 in all cases.
struct Placed {
    Vector at;
    bv::Solidness solidness;
    float width = 1;
};

// One far move from 0,0 and all it should lead to: the return value, the final position, the
// places where the mover met something in order, and the number of out events.
struct FarMove {
    const char* name;
    Vector where;
    std::vector<Placed> placed;
    int result;
    Vector end;
    std::vector<std::pair<float, float>> met;
    int outs;
};

TEST_F(WorldManagerTest, FarMovesMeetWhatTheWholeCellWalkMeets) {
    // Blocked moves end at the last soft object met, or at the start if there was none. So the
    // second row ends at 1e6, outside the world box, with one out event, while the last row stays
    // at 0,0 and has none. 1e7 lies below 2^24 = 16777216, where single-cell steps still count,
    // and 2e7 lies above it.
    const FarMove moves[] = {
        {"past soft objects",
         Vector(1e9f, 0),
         {{Vector(10, 0), bv::SOFT}, {Vector(1e6f, 0), bv::SOFT}, {Vector(1e7f, 0), bv::SOFT}},
         0,
         Vector(1e9f, 0),
         {{10, 0}, {1e6f, 0}, {1e7f, 0}},
         1},
        {"into a hard object",
         Vector(1e9f, 0),
         {{Vector(1e6f, 0), bv::SOFT}, {Vector(1e7f, 0), bv::HARD}},
         -1,
         Vector(1e6f, 0),
         {{1e6f, 0}, {1e7f, 0}},
         1},
        {"outside the world box, leftwards",
         Vector(-2e6f, 0),
         {{Vector(-1.5e6f, 0), bv::SOFT}},
         0,
         Vector(-2e6f, 0),
         {{-1.5e6f, 0}},
         1},
        {"upwards",
         Vector(0, -1e9f),
         {{Vector(0, -5e6f), bv::SOFT}},
         0,
         Vector(0, -1e9f),
         {{0, -5e6f}},
         1},
        // The cursor is a float sum: from 2^24 on, adding one cell no longer
        // moves it, so the walk meets nothing beyond (only the target's own
        // round does).
        {"beyond 2^24 cells",
         Vector(4e7f, 0),
         {{Vector(2e7f, 0), bv::HARD}},
         0,
         Vector(4e7f, 0),
         {},
         1},
        // Floats are 64 apart there, so a one-cell box would have no width.
        {"onto a hard object at the target",
         Vector(1e9f, 0),
         {{Vector(1e9f - 64, 0), bv::HARD, 128}},
         -1,
         Vector(0, 0),
         {{1e9f, 0}},
         0},
    };
    for (const FarMove& move : moves) {
        SCOPED_TRACE(move.name);
        restartWorld();
        scatter(1000);
        Probe* mover = cell(0, 0, bv::HARD);
        for (const Placed& placed : move.placed) {
            // Replaces the one-cell box from cell(), which matters for the last row: from 1e9 - 64
            // a width of 128 reaches 1e9 + 64, with the target in the middle.
            cell(placed.at.getX(), placed.at.getY(), placed.solidness)
                ->setBox(Box(Vector(0, 0), placed.width, 1));
        }
        // The move runs on another thread while this one waits for its result, so the world, the
        // probes and the journal are used by one thread at a time.
        const int result =
            finishesWithinAMinute(move.name, [&] { return world.moveObject(mover, move.where); });
        EXPECT_EQ(result, move.result);
        EXPECT_TRUE(mover->getPosition() == move.end);
        EXPECT_EQ(metBy(mover), move.met);
        EXPECT_EQ(collisions().size(), 2 * move.met.size()); // the scattered ones met nothing
        EXPECT_EQ(mover->count(bv::OUT_EVENT), move.outs);
    }
}

// Predicts the walk by repeating its float additions and then asks for exactly the same meetings.
// Multiplying the direction by the step number would not do. Between 2^19 and 2^20, where the far
// spot lies, floats are 1/16 apart, so adding 0.7071 moves the cursor by 0.6875, and such
// differences pile up over a million steps.
TEST_F(WorldManagerTest, AFarDiagonalMoveMeetsWhatItsFloatCursorMeets) {
    scatter(1000);
    Probe* mover = cell(0, 0, bv::HARD);
    const Vector where(1e9f, 1e9f);
    Vector unit = where;
    unit.normalize();
    // The cursor as the walk sums it, one float addition a step; the second
    // soft object is put where the cursor is after 1.2 million steps.
    std::vector<Vector> cursors(1500001);
    for (std::size_t i = 1; i < cursors.size(); ++i) {
        cursors[i] = cursors[i - 1] + unit;
    }
    // Rounding down gives the cell that contains the cursor, so the walk surely passes through it.
    // The first spot, 700,700, is inside the area of the scattered objects, which keep clear of
    // the diagonal.
    const Vector spots[] = {Vector(700, 700), Vector(std::floor(cursors[1200000].getX()),
                                                     std::floor(cursors[1200000].getY()))};
    std::vector<std::pair<float, float>> expected;
    for (const Vector& cursor : cursors) {
        for (const Vector& spot : spots) {
            // Uses the engine's own box functions, so rules such as touching not being a meeting
            // are the same in the prediction. Cursors are the outer loop because the journal is in
            // walking order.
            if (bv::boxIntersectsBox(bv::getWorldBox(mover, cursor), Box(spot, 1, 1))) {
                expected.emplace_back(cursor.getX(), cursor.getY());
            }
        }
    }
    // Guards against an empty prediction, which a walk that meets nothing would match.
    ASSERT_GE(expected.size(), 2u);
    // Soft, so that the hard mover goes through both and reaches the target.
    for (const Vector& spot : spots) {
        cell(spot.getX(), spot.getY(), bv::SOFT);
    }
    const int result =
        finishesWithinAMinute("diagonal", [&] { return world.moveObject(mover, where); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(mover->getPosition() == where);
    EXPECT_EQ(metBy(mover), expected);
}

// A velocity of 1e9 is a move of that length in one update, so it needs the same shortcut as a
// direct moveObject and must still meet the soft object at 1e6 once.
TEST_F(WorldManagerTest, AFarVelocityMovesThroughTheWorldUpdate) {
    scatter(1000);
    Probe* mover = cell(0, 0, bv::HARD);
    mover->setVelocity(Vector(1e9f, 0));
    cell(1e6f, 0, bv::SOFT);
    finishesWithinAMinute("update", [&] {
        world.update();
        return 0;
    });
    EXPECT_TRUE(mover->getPosition() == Vector(1e9f, 0));
    EXPECT_EQ(metBy(mover), (std::vector<std::pair<float, float>>{{1e6f, 0}}));
}

// A walk whose cursor can no longer advance (adding a cell is lost in the
// float's rounding) ends where it stuck: what lies there hears of it once,
// not once for each of the steps the cursor stands still. A move whose
// squared length overflows the float keeps its direction, and a move with
// no direction at all walks no step. (Before, each of these walked up to
// two billion steps, meeting what lay at the stuck cursor at every one.)
// Boxes are four cells square: from 2^24 on floats are 2 apart, and a box
// of one cell would have no size.
TEST_F(WorldManagerTest, AWalkThatCanNoLongerAdvanceEndsWhereItStuck) {
    constexpr float STUCK = 16777216.0f; // 2^24: x + 1 rounds back to x
    const Box square(Vector(0, 0), 4, 4);
    // Along the x axis from 0: the cursor meets a square at x while it is
    // within 4 cells of it; by the stuck cursor 2^24 - 3 + 4 rounds to 2^24,
    // so that square is met from 2^24 - 2 on, and at 2^24, where the walk
    // stuck, once.
    std::vector<std::pair<float, float>> overflowing;
    // The square at 0 is met at 1, 2 and 3; at 4 the two boxes merely touch. The start itself is
    // not tested, so there is no entry for 0.
    for (float x : {1.0f, 2.0f, 3.0f}) {
        overflowing.emplace_back(x, 0.0f);
    }
    // Seven places, from 3 cells before the square to 3 cells after it, since 4 cells away is
    // touching again. Floats near 1e7 are 1 apart, so these values are exact.
    for (float x = 1e7f - 3; x <= 1e7f + 3; ++x) {
        overflowing.emplace_back(x, 0.0f);
    }
    for (float x : {STUCK - 2, STUCK - 1, STUCK}) {
        overflowing.emplace_back(x, 0.0f);
    }
    // The square of 3e19 is 9e38, more than the largest float of about 3.4e38, yet the direction
    // must survive. In the two rows starting at 2^24 the very first step is lost, so the single
    // meeting is at the start. The infinite target has no usable direction: no step is walked and
    // nothing is met.
    const struct {
        const char* name;
        Vector from;
        Vector where;
        std::vector<Vector> soft;
        std::vector<std::pair<float, float>> met;
    } moves[] = {
        {"3e19 cells: the squared length overflows",
         Vector(0, 0),
         Vector(3e19f, 0),
         {Vector(0, 0), Vector(1e7f, 0), Vector(STUCK, 0)},
         overflowing},
        {"from 2^24 on",
         Vector(STUCK, 0),
         Vector(STUCK + 1073741824.0f, 0),
         {Vector(STUCK, 0)},
         {{STUCK, 0}}},
        {"up the y axis from 2^24 on",
         Vector(0, STUCK),
         Vector(0, STUCK + 1e9f),
         {Vector(0, STUCK)},
         {{0, STUCK}}},
        {"to an infinitely far place", Vector(0, 0), Vector(INFINITY, 0), {Vector(0, 0)}, {}},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        restartWorld();
        Probe* mover = cell(move.from.getX(), move.from.getY(), bv::SOFT);
        // All boxes here are four cells square, so the one-cell box that cell() gave is replaced
        // on both sides.
        mover->setBox(square);
        for (const Vector& at : move.soft) {
            cell(at.getX(), at.getY(), bv::SOFT)->setBox(square);
        }
        const int result =
            finishesWithinAMinute(move.name, [&] { return world.moveObject(mover, move.where); });
        EXPECT_EQ(result, 0);
        // Infinity equals itself, so the last row can be compared like the others: the mover ends
        // at its target even when the walk stopped early.
        EXPECT_EQ(mover->getPosition().getX(), move.where.getX());
        EXPECT_EQ(metBy(mover), move.met);
        EXPECT_EQ(collisions().size(), 2 * move.met.size());
    }
}

// The soft trigger at 10 is met early in the walk and its handler alters the world. Whatever was
// worked out about the path before that must not be relied on afterwards. A blocked walk ends at
// 10,0, the last place where something was met, and a free one ends at 2e6.
TEST_F(WorldManagerTest, WhatAHandlerChangesCountsForTheRestOfTheWalk) {
    // One alteration: where the block stands at first and how solid it is, what the handler does
    // to it or to the mover, and the result of the move after that.
    struct Change {
        const char* name;
        Vector block;
        std::function<void(Probe* mover, Probe* block)> change;
        int result;
        bv::Solidness blockSolidness;
    };
    // An object marked for deletion still blocks, as it leaves the world at the next update. In
    // the last row the mover's box grows to reach from y = -2 to 3, and so runs into the block at
    // y = 2, which a one-cell mover would pass by.
    const Change changes[] = {
        {"moves a hard object onto the path", Vector(5, 5),
         [](Probe*, Probe* block) { block->setPosition(Vector(1e6f, 0)); }, -1, bv::HARD},
        {"moves the hard object off the path", Vector(1e6f, 0),
         [](Probe*, Probe* block) { block->setPosition(Vector(5, 5)); }, 0, bv::HARD},
        {"makes it spectral", Vector(1e6f, 0),
         [](Probe*, Probe* block) { block->setSolidness(bv::SPECTRAL); }, 0, bv::HARD},
        {"makes a spectral one hard", Vector(1e6f, 0),
         [](Probe*, Probe* block) { block->setSolidness(bv::HARD); }, -1, bv::SPECTRAL},
        {"takes it out of the world", Vector(1e6f, 0),
         [this](Probe*, Probe* block) { world.removeObject(block); }, 0, bv::HARD},
        {"marks it for deletion (it is still there)", Vector(1e6f, 0),
         [this](Probe*, Probe* block) { world.markForDelete(block); }, -1, bv::HARD},
        {"adds a hard object ahead", Vector(5, 5),
         [this](Probe*, Probe*) { cell(1e6f, 0, bv::HARD); }, -1, bv::HARD},
        {"widens the mover onto one beside the path", Vector(1e6f, 2),
         [](Probe* mover, Probe*) { mover->setBox(Box(Vector(0, -2), 1, 5)); }, -1, bv::HARD},
    };
    const Vector where(2e6f, 0);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        restartWorld();
        Probe* mover = cell(0, 0, bv::HARD);
        Probe* trigger = cell(10, 0, bv::SOFT);
        Probe* block = cell(change.block.getX(), change.block.getY(), change.blockSolidness);
        bool changed = false;
        // The trigger hears of more than one meeting while the mover's box slides over it; the
        // flag lets the change happen at the first. The hook refers to variables of this round, so
        // it must not run once the round is over.
        trigger->onEvent = [&](const bv::Event*) {
            if (!changed) {
                changed = true;
                change.change(mover, block);
            }
        };
        const int result =
            finishesWithinAMinute(change.name, [&] { return world.moveObject(mover, where); });
        EXPECT_EQ(result, change.result);
        EXPECT_TRUE(mover->getPosition() == (change.result == 0 ? where : Vector(10, 0)));
        // The row that takes the block out of the world also takes it out of the world's
        // ownership, so it has to be deleted here. In the other rows the next restart or TearDown
        // destroys it.
        if (!world.isInWorld(block)) {
            delete block;
        }
    }
}

// An object made by a handler and left as made (soft, a point box at the
// origin) is met like any other, though no setter of its ever ran.
TEST_F(WorldManagerTest, AnObjectAHandlerMakesAndLeavesAsMadeIsMetLater) {
    // The half-cell offsets put the origin strictly inside the mover's box at one step: at 0.5
    // before it, the box reaches from -0.5 to 0.5. On whole cells the point would lie on the box's
    // edge. Halves are exact at this distance, where floats are 1/16 apart.
    Probe* mover = cell(-999999.5f, -0.5f, bv::HARD);
    Probe* trigger = cell(-999990, -1, bv::SOFT);
    Probe* made = nullptr;
    trigger->onEvent = [&](const bv::Event*) {
        // The trigger is met at more than one step, so this keeps a second object from being made.
        if (made == nullptr) {
            made = new Probe(&journal);
        }
    };
    const int result = finishesWithinAMinute(
        "past the origin", [&] { return world.moveObject(mover, Vector(1e6f + 0.5f, -0.5f)); });
    EXPECT_EQ(result, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->count(bv::COLLISION_EVENT), 1);
}

// Leaves out the mover itself, the spectral probe and the one that shares just an edge. The order
// is that of joining the world: the soft b comes before the hard a because it was made first.
TEST_F(WorldManagerTest, CollisionCandidatesAreSolidOthersInWorldOrder) {
    Probe* mover = cell(0, 0, bv::HARD);
    Probe* b = cell(0, 0, bv::SOFT);
    cell(0, 0, bv::SPECTRAL);
    Probe* a = cell(0.5f, 0.5f, bv::HARD);
    cell(1, 0, bv::HARD); // only touches
    const bv::ObjectList found = world.getCollisions(mover, Vector(0, 0));
    ASSERT_EQ(found.getCount(), 2);
    EXPECT_EQ(found[0], b);
    EXPECT_EQ(found[1], a);
    EXPECT_EQ(world.getCollisions(mover, Vector(10, 10)).getCount(), 0);
}

// One update moves an object by its velocity once, so the runner goes from 0 to 2 and then to 4.
// An object without velocity is not moved and gets no event. The blocked one keeps its place, as
// the hard probe at 10,1 is in its way.
TEST_F(WorldManagerTest, UpdateMovesObjectsByTheirVelocity) {
    Probe* runner = cell(0, 0, bv::HARD);
    runner->setVelocity(Vector(2, 0));
    Probe* idle = cell(0, 5, bv::HARD);
    Probe* blocked = cell(10, 0, bv::HARD);
    blocked->setVelocity(Vector(0, 1));
    cell(10, 1, bv::HARD);

    world.update();
    EXPECT_TRUE(runner->getPosition() == Vector(2, 0));
    EXPECT_TRUE(idle->getPosition() == Vector(0, 5));
    EXPECT_TRUE(idle->received.empty());
    EXPECT_TRUE(blocked->getPosition() == Vector(10, 0));
    world.update();
    EXPECT_TRUE(runner->getPosition() == Vector(4, 0));
}

// Marking just books the deletion: the object stays alive until update. A null pointer or a second
// mark is refused with -1.
TEST_F(WorldManagerTest, MarkedObjectsAreDeletedOnceAtTheNextUpdate) {
    bool destroyed = false;
    Probe* doomed = cell(0, 0, bv::SOFT);
    doomed->destroyed = &destroyed;
    EXPECT_EQ(world.markForDelete(nullptr), -1);
    EXPECT_EQ(world.markForDelete(doomed), 0);
    EXPECT_EQ(world.markForDelete(doomed), -1);
    EXPECT_FALSE(destroyed);
    world.update();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(world.AllObjectsCount(), 0);
    world.update(); // nothing left to delete twice

    // Deleted directly after being marked: the mark goes with it.
    Probe* early = cell(0, 0, bv::SOFT);
    world.markForDelete(early);
    // The destructor has to withdraw the mark, or the update below would delete the same object a
    // second time.
    delete early;
    world.update();
    EXPECT_EQ(world.AllObjectsCount(), 0);
}

// An object whose destructor deletes or marks another one, as a container of
// objects might; each destruction is counted by name.
class Chained : public bv::Object {
public:
    Chained(std::string name, std::map<std::string, int>& destructions)
        : name(std::move(name)), destructions(destructions) {}
    ~Chained() override {
        // Counted before anything else is destroyed or marked, so the entry is there even when the
        // chain goes on from here.
        ++destructions[name];
        if (deletes != nullptr) {
            delete deletes;
        }
        if (marks != nullptr) {
            bv::WorldManager::getInstance().markForDelete(marks);
        }
    }
    std::string name;
    // A reference to the test's own map, which therefore has to outlive the object.
    std::map<std::string, int>& destructions;
    bv::Object* deletes = nullptr;
    bv::Object* marks = nullptr;
};

// Marked for deletion is deleted, whatever else happens to the object: taken
// out of the world after the mark (or before it), it still goes at the next
// update, or at the shut-down when no update comes.
TEST_F(WorldManagerTest, AMarkedObjectTakenOutOfTheWorldIsStillDeleted) {
    // Both orders must end the same way: the object leaves the count as soon as it is removed, but
    // lives on until the update destroys it.
    for (const bool markFirst : {true, false}) {
        SCOPED_TRACE(markFirst ? "marked, then removed" : "removed, then marked");
        bool destroyed = false;
        Probe* doomed = cell(0, 0, bv::SOFT);
        doomed->destroyed = &destroyed;
        if (markFirst) {
            EXPECT_EQ(world.markForDelete(doomed), 0);
        }
        EXPECT_EQ(world.removeObject(doomed), 0);
        if (!markFirst) {
            EXPECT_EQ(world.markForDelete(doomed), 0);
        }
        EXPECT_EQ(world.AllObjectsCount(), 0);
        EXPECT_FALSE(destroyed);
        world.update();
        EXPECT_TRUE(destroyed);
    }
    bool destroyed = false;
    Probe* late = cell(0, 0, bv::SOFT);
    late->destroyed = &destroyed;
    world.markForDelete(late);
    world.removeObject(late);
    world.shutDown();
    EXPECT_TRUE(destroyed) << "at the shut-down";
    // Leaves the world running again, as SetUp did, for the rest of the fixture.
    ASSERT_EQ(world.startUp(), 0);
}

TEST_F(WorldManagerTest, EveryMarkedObjectIsDestroyedExactlyOnceWhateverDestructorsDo) {
    std::map<std::string, int> destructions;
    auto* first = new Chained("first", destructions);
    auto* second = new Chained("second", destructions);
    auto* third = new Chained("third", destructions);
    auto* fourth = new Chained("fourth", destructions);
    auto* unmarked = new Chained("unmarked", destructions);
    // The first destructor deletes a later marked object, the third an
    // earlier one (already gone by then, so it deletes an unmarked one
    // instead) and marks another during the update.
    first->deletes = third;
    third->deletes = unmarked;
    third->marks = fourth;
    for (bv::Object* object : {static_cast<bv::Object*>(first), static_cast<bv::Object*>(second),
                               static_cast<bv::Object*>(third)}) {
        ASSERT_EQ(world.markForDelete(object), 0);
    }
    world.update();
    EXPECT_EQ(destructions,
              (std::map<std::string, int>{
                  {"first", 1}, {"second", 1}, {"third", 1}, {"fourth", 1}, {"unmarked", 1}}));
    EXPECT_EQ(world.AllObjectsCount(), 0);
    world.update();
    EXPECT_EQ(destructions.size(), 5u);
}

// update deletes what is marked before it moves anything. A mark set during the step event
// therefore takes effect before the draw, while one set by a collision in the same update waits
// for the next. The seed is marked as the mover runs into it and so is drawn once more.
TEST_F(WorldManagerTest, StepMarksVanishBeforeDrawingCollisionMarksAfter) {
    Probe* stepper = cell(5, 5, bv::SOFT);
    stepper->onEvent = [&](const bv::Event*) { world.markForDelete(stepper); };
    events.registerEvent(stepper, bv::STEP_EVENT);

    Probe* mover = cell(0, 0, bv::HARD);
    mover->setVelocity(Vector(1, 0));
    Probe* seed = cell(1, 0, bv::SOFT);
    bool seedGone = false;
    seed->destroyed = &seedGone;
    seed->onEvent = [&](const bv::Event*) { world.markForDelete(seed); };

    // One frame's world part, as the frame loop runs it.
    const bv::EventStep step(0);
    events.sendEvent(&step);
    journal.clear();
    world.update();
    world.draw();
    // Probes keep the type "object" unless told otherwise, so these two are the mover and the
    // seed.
    EXPECT_EQ(world.objectsOfTypeCount("object"), 2); // the stepper is gone
    EXPECT_FALSE(seedGone);
    EXPECT_EQ(seed->draws, 1); // marked while moving: still drawn this frame
    world.update();
    EXPECT_TRUE(seedGone);
}

// Lower altitudes are drawn first, and equal ones in the order they joined the world. middle keeps
// the altitude it was made with, which lies between 0 and 4. top is made first but drawn last, so
// the order of joining alone cannot pass the test.
TEST_F(WorldManagerTest, DrawsVisibleObjectsByAltitude) {
    Probe* top = cell(0, 0, bv::SOFT);
    top->setAltitude(4);
    Probe* groundA = cell(0, 0, bv::SOFT);
    groundA->setAltitude(0);
    Probe* middle = cell(0, 0, bv::SOFT);
    Probe* hidden = cell(0, 0, bv::SOFT);
    hidden->setAltitude(1);
    hidden->setVisible(false);
    Probe* groundB = cell(0, 0, bv::SOFT);
    groundB->setAltitude(0);

    world.draw();
    std::vector<const bv::Object*> drawn;
    // No object is moved and no event is sent in this test, so the journal holds draws alone.
    for (const Sighting& seen : journal) {
        drawn.push_back(seen.receiver);
    }
    EXPECT_EQ(drawn, (std::vector<const bv::Object*>{groundA, groundB, middle, top}));
    EXPECT_EQ(hidden->draws, 0);
}

// Types are compared with their case, so "tree" finds nothing. An object already in the world
// cannot be inserted again, and neither can a null pointer.
TEST_F(WorldManagerTest, QueriesByType) {
    Probe* a = cell(0, 0, bv::SOFT);
    a->setType("Tree");
    cell(0, 0, bv::SOFT)->setType("Seed");
    Probe* b = cell(0, 0, bv::SOFT);
    b->setType("Tree");
    EXPECT_EQ(world.objectsOfTypeCount("Tree"), 2);
    const bv::ObjectList trees = world.objectsOfType("Tree");
    ASSERT_EQ(trees.getCount(), 2);
    EXPECT_EQ(trees[0], a);
    EXPECT_EQ(trees[1], b);
    EXPECT_EQ(world.objectsOfTypeCount("tree"), 0);
    EXPECT_EQ(world.AllObjectsCount(), 3);
    EXPECT_EQ(world.insertObject(a), -1);
    EXPECT_EQ(world.insertObject(nullptr), -1);
}

// A box with an extent of 0 or 0.5 is refused and the old one stays in force. The accepted box
// reaches from 2 to 102 across, so the later move to 110 is a move out of the world, though it
// would have been inside the original box.
TEST_F(WorldManagerTest, WorldBoxNeedsBothExtents) {
    const Box original = world.getWorldSpaceBox();
    EXPECT_TRUE(original.getCorner() == Vector(0, 0));
    EXPECT_EQ(original.getHorizontal(), 500);
    EXPECT_EQ(original.getVertical(), 500);
    EXPECT_EQ(world.setWorldBox(Box(Vector(0, 0), 0, 10)), -1);
    EXPECT_EQ(world.setWorldBox(Box(Vector(0, 0), 10, 0.5f)), -1);
    EXPECT_EQ(world.getWorldSpaceBox().getHorizontal(), 500);
    EXPECT_EQ(world.setWorldBox(Box(Vector(2, 3), 100, 50)), 0);
    const Box box = world.getWorldSpaceBox();
    EXPECT_TRUE(box.getCorner() == Vector(2, 3));
    EXPECT_EQ(box.getHorizontal(), 100);
    EXPECT_EQ(box.getVertical(), 50);

    Probe* mover = cell(0, 0, bv::SPECTRAL);
    world.moveObject(mover, Vector(110, 10));
    EXPECT_EQ(mover->count(bv::OUT_EVENT), 1);
    // The manager is a single instance shared by all tests in the program, so the original box is
    // put back.
    world.setWorldBox(original);
}

TEST_F(WorldManagerTest, ShutDownDestroysEveryObject) {
    bool first = false;
    bool second = false;
    cell(0, 0, bv::SOFT)->destroyed = &first;
    Probe* marked = cell(1, 1, bv::HARD);
    marked->destroyed = &second;
    world.markForDelete(marked);
    // Starting a running world is refused and leaves its objects alone; both are still there for
    // the shut-down to destroy.
    EXPECT_EQ(world.startUp(), -1);
    world.shutDown();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    // -1 tells a stopped world from an empty one, which answers 0 as it does after the restart
    // below.
    EXPECT_EQ(world.AllObjectsCount(), -1);
    world.shutDown(); // harmless when stopped
    ASSERT_EQ(world.startUp(), 0);
    EXPECT_EQ(world.AllObjectsCount(), 0);
    world.update(); // the mark did not survive
}

// Uses no fixture, since it needs the manager stopped. Actions and counts then answer -1, lists
// come back empty, the view check says 0 and the world box has no size. update and draw may be
// called and do nothing.
TEST(WorldManagerStopped, AnswersWithItsSentinels) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    ASSERT_FALSE(world.isStarted());
    EXPECT_EQ(world.getType(), "WorldManager");
    Probe* probe = new Probe(); // not in the world
    EXPECT_EQ(world.insertObject(probe), -1);
    EXPECT_EQ(world.removeObject(probe), -1);
    EXPECT_TRUE(world.getAllObjects().isEmpty());
    EXPECT_EQ(world.AllObjectsCount(), -1);
    EXPECT_TRUE(world.objectsOfType("object").isEmpty());
    EXPECT_EQ(world.objectsOfTypeCount("object"), -1);
    EXPECT_EQ(world.markForDelete(probe), -1);
    EXPECT_EQ(world.moveObject(probe, Vector(1, 1)), -1);
    // The refused move has left the position as it was.
    EXPECT_TRUE(probe->getPosition() == Vector(0, 0));
    EXPECT_TRUE(world.getCollisions(probe, Vector(0, 0)).isEmpty());
    EXPECT_EQ(world.frustromCheck(probe), 0);
    EXPECT_EQ(world.massFrustromCheck(), -1);
    EXPECT_EQ(world.setWorldBox(Box(Vector(0, 0), 10, 10)), -1);
    EXPECT_EQ(world.getWorldSpaceBox().getHorizontal(), 0);
    world.update();
    world.draw();
    EXPECT_EQ(probe->draws, 0);
    // The stopped world did not take the probe in, so no shut-down will destroy it.
    delete probe;
}

} // namespace
