#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Box.h"
#include "engine/EventStep.h"
#include "engine/WorldManager.h"
#include "tests/engine/Probe.h"

// Ending a scene (clearWorld), asking what is marked, and asking what stands
// at a position.

namespace {

using bv::Box;
using bv::Vector;

class WorldSceneTest : public WorldTest {
protected:
    // A probe of a type, filling the one cell whose top-left corner is its
    // position, with a flag that says when it has been destroyed.
    Probe* probe(const std::string& type, float x, float y, bv::Solidness solidness = bv::SOFT) {
        auto* made = new Probe();
        made->setType(type);
        made->setPosition(Vector(x, y));
        made->setBox(Box(Vector(0, 0), 1, 1));
        made->setSolidness(solidness);
        made->destroyed = &destroyed[made];
        return made;
    }

    static bv::ObjectList listOf(std::initializer_list<bv::Object*> objects) {
        bv::ObjectList list;
        for (bv::Object* object : objects) {
            list.insert(object);
        }
        return list;
    }

    static std::vector<bv::Object*> asVector(const bv::ObjectList& list) {
        std::vector<bv::Object*> objects;
        for (int i = 0; i < list.getCount(); ++i) {
            objects.push_back(list[i]);
        }
        return objects;
    }

    // Keyed by the pointer, read only as a key once the object is gone.
    std::map<const bv::Object*, bool> destroyed;
};

TEST_F(WorldSceneTest, ClearingTakesEveryObjectButTheKeptOutAtOnceAndDeletesThemAtTheUpdate) {
    Probe* oldTree = probe("Tree", 0, 0);
    Probe* player = probe("Player", 1, 0);
    Probe* oldSeed = probe("Seed", 2, 0);
    Probe* score = probe("Score", 3, 0);
    Probe* markedBefore = probe("Seed", 4, 0);
    ASSERT_EQ(world.markForDelete(markedBefore), 0);
    events.registerEvent(oldTree, bv::STEP_EVENT);
    events.registerEvent(player, bv::STEP_EVENT);

    EXPECT_EQ(world.clearWorld(listOf({score, player})), 3);

    // Gone from every view of the world at once, though not yet deleted.
    EXPECT_EQ(asVector(world.getAllObjects()), (std::vector<bv::Object*>{player, score}));
    EXPECT_EQ(world.objectsOfTypeCount("Tree"), 0);
    EXPECT_EQ(world.objectsOfTypeCount("Seed"), 0);
    EXPECT_TRUE(world.objectsAt(Vector(0, 0)).isEmpty());
    EXPECT_TRUE(world.getCollisions(player, Vector(0, 0)).isEmpty());
    for (Probe* gone : {oldTree, oldSeed, markedBefore}) {
        EXPECT_FALSE(world.isInWorld(gone));
        EXPECT_TRUE(world.isMarkedForDelete(gone));
        EXPECT_FALSE(destroyed[gone]);
    }
    EXPECT_FALSE(world.isMarkedForDelete(player));
    const bv::EventStep step(0);
    events.sendEvent(&step);
    EXPECT_EQ(oldTree->count(bv::STEP_EVENT), 0);
    EXPECT_EQ(player->count(bv::STEP_EVENT), 1);
    world.draw();
    EXPECT_EQ(oldTree->draws, 0);
    EXPECT_EQ(score->draws, 1);

    // The next scene's objects are in the world as usual.
    Probe* newTree = probe("Tree", 0, 0);
    EXPECT_EQ(world.objectsOfTypeCount("Tree"), 1);

    world.update();
    for (Probe* gone : {oldTree, oldSeed, markedBefore}) {
        EXPECT_TRUE(destroyed[gone]);
    }
    EXPECT_FALSE(destroyed[player]);
    EXPECT_FALSE(destroyed[newTree]);
    EXPECT_EQ(world.AllObjectsCount(), 3);
    EXPECT_EQ(world.clearWorld(), 3); // keeping nothing
    EXPECT_EQ(world.AllObjectsCount(), 0);
}

TEST_F(WorldSceneTest, ALevelReloadedFromACollisionHandlerLeavesBothPartiesOfTheMoveAlive) {
    Probe* walker = probe("Walker", 0, 0, bv::HARD);
    Probe* door = probe("Door", 1, 0, bv::SOFT);
    probe("Wall", 5, 0, bv::HARD);
    Probe* newWalker = nullptr;
    int oldWallsSeenAfter = -1;
    door->onEvent = [&](const bv::Event* event) {
        if (event->getType() != bv::COLLISION_EVENT || newWalker != nullptr) {
            return;
        }
        world.clearWorld();
        newWalker = probe("Walker", 10, 10, bv::HARD);
        probe("Wall", 12, 10, bv::HARD);
        oldWallsSeenAfter = 0;
        const bv::ObjectList walls = world.objectsOfType("Wall");
        for (int i = 0; i < walls.getCount(); ++i) {
            oldWallsSeenAfter += walls[i]->getPosition() == Vector(5, 0) ? 1 : 0;
        }
    };

    // The walk goes on past the door after the handler and ends where it
    // was sent: the old wall is no longer in the way of anything.
    EXPECT_EQ(world.moveObject(walker, Vector(6, 0)), 0);
    EXPECT_EQ(oldWallsSeenAfter, 0);
    EXPECT_TRUE(walker->getPosition() == Vector(6, 0));
    EXPECT_EQ(walker->count(bv::COLLISION_EVENT), 1); // the door, and not the old wall
    EXPECT_FALSE(destroyed[walker]);
    EXPECT_FALSE(destroyed[door]);
    EXPECT_EQ(asVector(world.objectsOfType("Walker")), (std::vector<bv::Object*>{newWalker}));

    world.update();
    EXPECT_TRUE(destroyed[walker]);
    EXPECT_TRUE(destroyed[door]);
    EXPECT_EQ(world.AllObjectsCount(), 2);
}

// An object whose destructor deletes another one, as a container of objects
// might.
class Owner : public bv::Object {
public:
    explicit Owner(std::map<std::string, int>& destructions, std::string name)
        : destructions(destructions), name(std::move(name)) {}
    ~Owner() override {
        ++destructions[name];
        delete owned;
    }
    std::map<std::string, int>& destructions;
    std::string name;
    bv::Object* owned = nullptr;
};

TEST_F(WorldSceneTest, EveryClearedObjectIsDestroyedOnceAlsoWhenAnotherOneDeletesIt) {
    std::map<std::string, int> destructions;
    auto* parent = new Owner(destructions, "parent");
    auto* child = new Owner(destructions, "child");
    auto* early = new Owner(destructions, "early");
    parent->owned = child;
    world.clearWorld();
    delete early; // deleted directly while it waits
    world.update();
    EXPECT_EQ(destructions,
              (std::map<std::string, int>{{"parent", 1}, {"child", 1}, {"early", 1}}));

    // Cleared and never updated again: the shut-down deletes them.
    auto* last = new Owner(destructions, "last");
    auto* lastChild = new Owner(destructions, "lastChild");
    last->owned = lastChild;
    world.clearWorld();
    world.shutDown();
    EXPECT_EQ(destructions["last"], 1);
    EXPECT_EQ(destructions["lastChild"], 1);
    ASSERT_EQ(world.startUp(), 0);
}

TEST_F(WorldSceneTest, MarksAreAnsweredByPointerAlone) {
    Probe* marked = probe("Seed", 0, 0);
    Probe* other = probe("Seed", 1, 0);
    EXPECT_FALSE(world.isMarkedForDelete(marked));
    EXPECT_FALSE(world.isMarkedForDelete(nullptr));
    world.markForDelete(marked);
    EXPECT_TRUE(world.isMarkedForDelete(marked));
    EXPECT_FALSE(world.isMarkedForDelete(other));
    world.update();
    EXPECT_TRUE(destroyed[marked]);
    EXPECT_FALSE(world.isMarkedForDelete(marked)); // compared, never followed
}

TEST_F(WorldSceneTest, WhatStandsAtAPositionIsEveryObjectWhoseBoxCoversThatCell) {
    Probe* single = probe("single", 3, 2, bv::HARD);
    // Two cells wide, centred as a two-character sprite is: columns 9 and 10.
    Probe* wide = probe("wide", 10, 2, bv::SPECTRAL);
    wide->setBox(Box(Vector(-1, 0), 2, 1));
    // No box at all: it stands at its position.
    Probe* point = probe("point", 5, 2);
    point->setBox(Box());
    // Three by three, centred on (20, 10).
    Probe* big = probe("big", 20, 10);
    big->setBox(Box(Vector(-1, -1), 3, 3));
    Probe* onTop = probe("onTop", 20, 10, bv::SPECTRAL);

    struct Case {
        Vector where;
        std::vector<bv::Object*> found;
    };
    const std::vector<Case> cases = {
        {Vector(3, 2), {single}},
        {Vector(4, 2), {}}, // a shared edge is not an overlap
        {Vector(2, 2), {}},
        {Vector(3, 1.5f), {single}},
        {Vector(9, 2), {wide}},
        {Vector(10, 2), {wide}},
        {Vector(11, 2), {}},
        {Vector(5, 2), {point}},
        {Vector(4.5f, 2), {point}},
        {Vector(4, 2.5f), {}}, // the point is on the square's far edge
        {Vector(19, 9), {big}},
        {Vector(21, 11), {big}},
        {Vector(20, 10), {big, onTop}}, // in world order
        {Vector(22, 10), {}},
        {Vector(-3, -3), {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(asVector(world.objectsAt(test.where)), test.found)
            << "at (" << test.where.getX() << ", " << test.where.getY() << ")";
    }
    // Asking moved nothing and told no one.
    EXPECT_TRUE(single->getPosition() == Vector(3, 2));
    for (Probe* asked : {single, wide, point, big, onTop}) {
        EXPECT_TRUE(asked->received.empty());
    }
}

TEST_F(WorldSceneTest, AStoppedWorldAnswersWithItsFailureValues) {
    Probe* left = probe("Seed", 0, 0);
    world.markForDelete(left);
    world.shutDown();
    EXPECT_EQ(world.clearWorld(), -1);
    EXPECT_FALSE(world.isMarkedForDelete(left));
    EXPECT_TRUE(world.objectsAt(Vector(0, 0)).isEmpty());
    ASSERT_EQ(world.startUp(), 0);
}

} // namespace
