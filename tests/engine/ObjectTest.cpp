/*
 * Checks a single game object and the list type that holds such objects. An object made with new
 * while the world runs joins the world by itself and from then on belongs to it, so most tests
 * don't delete what they make; the fixture supplies the running world and the event manager.
 * Deleting an object takes it out of the world and out of its event registrations. Lists hold bare
 * pointers, keep their own record of membership and answer a refused insert or removal with -1,
 * while a bad index throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "tests/engine/Probe.h"

namespace {

using bv::Box;
using bv::Object;
using bv::ObjectList;
using bv::Vector;

using ObjectTest = WorldTest;

// Compares addresses only and doesn't look into the object, so a test can still ask about one it
// has deleted.
bool contains(const ObjectList& list, const Object* object) {
    for (int i = 0; i < list.getCount(); ++i) {
        if (list[i] == object) {
            return true;
        }
    }
    return false;
}

TEST_F(ObjectTest, NewObjectHasDefaultsAndEntersTheWorld) {
    Object* object = new Object();
    EXPECT_EQ(object->getType(), "object");
    EXPECT_EQ(object->getAltitude(), 2);
    EXPECT_EQ(object->getSolidness(), bv::SOFT);
    EXPECT_TRUE(object->isSolid());
    EXPECT_FALSE(object->getNoSoft());
    EXPECT_TRUE(object->getVisible());
    EXPECT_TRUE(object->getCameraAffected());
    EXPECT_EQ(object->getSpeed(), 0.0f);
    EXPECT_TRUE(object->getDirection() == Vector(0, 0));
    EXPECT_TRUE(object->getPosition() == Vector(0, 0));
    EXPECT_TRUE(object->getBox().getCorner() == Vector(0, 0));
    EXPECT_EQ(object->getBox().getHorizontal(), 0.0f);
    EXPECT_EQ(object->getBox().getVertical(), 0.0f);
    EXPECT_EQ(object->getAnimation().getSprite(), nullptr);
    EXPECT_EQ(object->eventHandler(nullptr), 0);
    EXPECT_TRUE(contains(world.getAllObjects(), object));

    Object* next = new Object();
    EXPECT_EQ(next->getId(), object->getId() + 1);
    next->setId(7);
    EXPECT_EQ(next->getId(), 7u);
}

TEST_F(ObjectTest, CheckedSettersRefuseBadValues) {
    Object* object = new Object();
    // Altitudes run from 0 to 4, so 5 is the first value too high; a refused setter returns -1 and
    // keeps the old value.
    EXPECT_EQ(object->setAltitude(5), -1);
    EXPECT_EQ(object->getAltitude(), 2);
    EXPECT_EQ(object->setAltitude(0), 0);
    EXPECT_EQ(object->getAltitude(), 0);
    EXPECT_EQ(object->setAltitude(4), 0);
    EXPECT_EQ(object->getAltitude(), 4);

    EXPECT_EQ(object->setSolidness(static_cast<bv::Solidness>(3)), -1);
    EXPECT_EQ(object->setSolidness(static_cast<bv::Solidness>(-1)), -1);
    EXPECT_EQ(object->getSolidness(), bv::SOFT);
    EXPECT_EQ(object->setSolidness(bv::SPECTRAL), 0);
    EXPECT_FALSE(object->isSolid());
    EXPECT_EQ(object->setSolidness(bv::HARD), 0);
    EXPECT_TRUE(object->isSolid());
}

TEST_F(ObjectTest, VelocityIsAUnitDirectionAndASpeed) {
    Object* object = new Object();
    object->setPosition(Vector(1, 1));
    object->setVelocity(Vector(3, 4));
    // (3, 4) has length 5, so it splits into direction (0.6, 0.8) and speed 5; the prediction adds
    // one step of it to (1, 1) and gives (4, 5).
    EXPECT_TRUE(object->getDirection() == Vector(0.6f, 0.8f));
    EXPECT_FLOAT_EQ(object->getSpeed(), 5.0f);
    EXPECT_TRUE(object->getVelocity() == Vector(3, 4));
    EXPECT_TRUE(object->predictPosition() == Vector(4, 5));
    EXPECT_FLOAT_EQ(object->predictPosition().getCompairisonTollerances(), 0.001f);

    // A direction is brought to unit length and leaves the speed alone: (0, -2) becomes (0, -1),
    // still at speed 5.
    object->setDirection(Vector(0, -2));
    EXPECT_TRUE(object->getDirection() == Vector(0, -1));
    EXPECT_FLOAT_EQ(object->getSpeed(), 5.0f);

    // A zero vector has no direction to normalize; direction and speed both become 0 and the
    // predicted position is the current one.
    object->setVelocity(Vector(0, 0));
    EXPECT_EQ(object->getSpeed(), 0.0f);
    EXPECT_TRUE(object->getDirection() == Vector(0, 0));
    EXPECT_TRUE(object->predictPosition() == Vector(1, 1));
}

TEST_F(ObjectTest, SpriteAndAnimationSetTheBox) {
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    ASSERT_EQ(resources.startUp(), 0);
    ASSERT_EQ(resources.loadSprite("Resources/Sprites/player.sprite", "owl"), 0);

    Object* object = new Object();
    EXPECT_EQ(object->setSprite("owl"), 0);
    EXPECT_EQ(object->getAnimation().getSprite(), resources.getSprite("owl"));
    EXPECT_EQ(object->getAnimation().getIndex(), 0);
    EXPECT_EQ(object->getAnimation().getName(), "undefined_anim");
    // 2 x 1 cells, centred: the corner is one column left of the position.
    EXPECT_TRUE(object->getBox().getCorner() == Vector(-1, 0));
    EXPECT_EQ(object->getBox().getHorizontal(), 2.0f);
    EXPECT_EQ(object->getBox().getVertical(), 1.0f);

    EXPECT_EQ(object->setSprite("never loaded"), -1);
    EXPECT_EQ(object->getAnimation().getSprite(), resources.getSprite("owl"));
    EXPECT_EQ(object->getBox().getHorizontal(), 2.0f);

    // An animation without a sprite gives a box just under one cell around the position, unlike
    // the 0 by 0 box of a new object.
    object->setAnimation(bv::Animation());
    EXPECT_TRUE(object->getBox().getCorner() == Vector(-0.5f, -0.5f));
    EXPECT_FLOAT_EQ(object->getBox().getHorizontal(), 0.99f);
    EXPECT_FLOAT_EQ(object->getBox().getVertical(), 0.99f);

    // The world must let go of the objects before their sprite goes away.
    world.shutDown();
    resources.shutDown();
}

TEST_F(ObjectTest, DestructionLeavesTheWorldAndEveryRegistration) {
    Object* object = new Object();
    Object* other = new Object();
    ASSERT_EQ(events.registerEvent(object, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(object, "custom"), 0);
    ASSERT_EQ(events.registerEvent(other, "custom"), 0);
    // The destructor does the unregistering: of the three registrations only the one of the other
    // object is left, and the world counts one object instead of two.
    delete object;
    EXPECT_EQ(world.AllObjectsCount(), 1);
    EXPECT_FALSE(contains(world.getAllObjects(), object));
    EXPECT_EQ(events.getregistedObjectsCount(), 1);
    EXPECT_FALSE(contains(events.getRegisteredObjectsList(), object));
}

// A plain TEST rather than the fixture, so that no world is running when the object is built;
// starting the world later doesn't collect objects made earlier.
TEST(ObjectOutsideWorld, IsNotTakenInWhenTheWorldIsStopped) {
    Object* object = new Object();
    ASSERT_EQ(bv::WorldManager::getInstance().startUp(), 0);
    EXPECT_EQ(bv::WorldManager::getInstance().AllObjectsCount(), 0);
    bv::WorldManager::getInstance().shutDown();
    delete object; // never owned by the world
}

// ObjectList ---------------------------------------------------------------

class ObjectListTest : public WorldTest {
protected:
    // The world takes in what is made here, so the tests don't delete it, whichever lists it is
    // put into.
    Object* make(std::string type = "object", unsigned int altitude = 2) {
        Object* object = new Object();
        object->setType(std::move(type));
        object->setAltitude(altitude);
        return object;
    }
};

TEST_F(ObjectListTest, InsertRefusesNullAndDuplicates) {
    ObjectList list;
    Object* a = make();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(list.isFull());
    EXPECT_EQ(list.insert(a), 0);
    EXPECT_EQ(list.insert(a), -1);
    EXPECT_EQ(list.insert(nullptr), -1);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_FALSE(list.isEmpty());
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(list.insert(a), 0); // clearing forgets membership too
}

TEST_F(ObjectListTest, RemovalMovesTheLastEntryIntoTheHole) {
    ObjectList list;
    Object* first = make();
    Object* second = make();
    Object* third = make();
    EXPECT_EQ(list.remove(first), -1); // empty list
    list.insert(first);
    list.insert(second);
    list.insert(third);

    // The last entry fills slot 0: first, second, third becomes third, second. A removal therefore
    // doesn't keep the list's order.
    EXPECT_EQ(list.remove(first), 0);
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_EQ(list[0], third);
    EXPECT_EQ(list[1], second);

    EXPECT_EQ(list.remove(first), -1);
    EXPECT_EQ(list.remove(nullptr), -1);
    EXPECT_EQ(list.remove(second), 0); // the last entry: nothing moves
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_EQ(list[0], third);

    // Membership follows the moves: the moved entry can still be removed.
    list.insert(first);
    list.insert(second);
    // The list is now third, first, second. Removing third moves second to slot 0, and removing
    // second moves first there, so each removal has to find its entry at a new place.
    EXPECT_EQ(list.remove(third), 0);
    EXPECT_EQ(list.remove(second), 0);
    EXPECT_EQ(list.remove(first), 0);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ObjectListTest, IndexOutsideTheListThrows) {
    ObjectList list;
    list.insert(make());
    const ObjectList& constant = list;
    // The list holds one entry, so 1 is the first index past the end; the const operator is
    // checked apart from the other.
    for (int index : {-1, 1, 100}) {
        try {
            list[index];
            ADD_FAILURE() << "no exception for " << index;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Invalid index!");
        }
        EXPECT_THROW(constant[index], std::out_of_range);
    }
    EXPECT_NO_THROW(constant[0]);
}

TEST_F(ObjectListTest, QueriesByTypeAndAltitudeKeepListOrder) {
    // Creation order sets the order of the world's list and so of the results below. Type names
    // match by case, which leaves mixedCase out of the trees.
    Object* tree1 = make("Tree", 1);
    Object* seed = make("Seed", 3);
    Object* tree2 = make("Tree", 4);
    Object* tree3 = make("Tree", 1);
    Object* mixedCase = make("tree", 1);
    ObjectList list = world.getAllObjects();

    EXPECT_EQ(list.objectsOfTypeCount("Tree"), 3);
    ObjectList trees = list.objectsOfType("Tree");
    ASSERT_EQ(trees.getCount(), 3);
    EXPECT_EQ(trees[0], tree1);
    EXPECT_EQ(trees[1], tree2);
    EXPECT_EQ(trees[2], tree3);
    EXPECT_EQ(list.objectsOfTypeCount("Bush"), 0);

    EXPECT_EQ(list.objectsOfAltitudeCount(1), 3);
    EXPECT_EQ(list.objectsOfAltitudeCount(0), 0);
    // An altitude outside 0 to 4 gives a count of -1, but the list query answers with an empty
    // list.
    EXPECT_EQ(list.objectsOfAltitudeCount(5), -1);
    EXPECT_TRUE(list.objectsOfAltitude(5).isEmpty());
    ObjectList low = list.objectsOfAltitude(1);
    ASSERT_EQ(low.getCount(), 3);
    EXPECT_EQ(low[0], tree1);
    EXPECT_EQ(low[1], tree3);
    EXPECT_EQ(low[2], mixedCase);

    // One list per altitude, with the altitude as index: 0, 3, 0, 1 and 1 objects make up all
    // five.
    const std::vector<ObjectList> layers = list.objectsByAltitude();
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0].getCount(), 0);
    EXPECT_EQ(layers[1].getCount(), 3);
    EXPECT_EQ(layers[2].getCount(), 0);
    ASSERT_EQ(layers[3].getCount(), 1);
    EXPECT_EQ(layers[3][0], seed);
    ASSERT_EQ(layers[4].getCount(), 1);
    EXPECT_EQ(layers[4][0], tree2);
}

TEST_F(ObjectListTest, CopiesAreIndependent) {
    Object* a = make();
    Object* b = make();
    ObjectList original;
    original.insert(a);
    ObjectList copy(original);
    // The original goes from a to a, b and then to b, while the copy keeps a along with its own
    // record of members, so inserting a again is refused.
    original.insert(b);
    original.remove(a);
    ASSERT_EQ(copy.getCount(), 1);
    EXPECT_EQ(copy[0], a);
    EXPECT_EQ(copy.insert(a), -1);
    copy = original;
    ASSERT_EQ(copy.getCount(), 1);
    EXPECT_EQ(copy[0], b);
    EXPECT_EQ(copy.remove(b), 0);
    EXPECT_EQ(original.getCount(), 1);
}

} // namespace
