// moveObject against the plain whole-cell walk it replaces: the same random
// scenes, each played once with a walk written out step by step here and once
// with the world manager, must give the same events in the same order with
// the same positions (bit for bit), the same results and the same world.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ios>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Box.h"
#include "engine/EventCameraOut.h"
#include "engine/EventCollision.h"
#include "engine/EventOut.h"
#include "engine/Object.h"
#include "engine/WorldManager.h"
#include "engine/utility.h"
#include "tests/engine/Probe.h"

namespace {

using bv::Box;
using bv::Vector;

using Move = std::function<int(bv::Object*, Vector)>;

// The walk as first written: one float addition a step, every object tested
// at every step.
class PlainWalk {
public:
    // A spectral mover skips the walk and goes straight to its target, meeting nothing. A refused
    // walk returns -1 before the final setPosition, so the mover stays at the last step where a
    // collision was allowed, at its start, or wherever a handler put it.
    int move(bv::Object* mover, Vector where) {
        if (mover->isSolid() && !walk(mover, where)) {
            return -1;
        }
        if (where != mover->getPosition()) {
            sendOut(mover, where);
        }
        mover->setPosition(where);
        return 0;
    }

private:
    bool walk(bv::Object* mover, Vector where) {
        Vector cursor = mover->getPosition();
        Vector unit = where - cursor;
        const float distance = unit.getMagnitude();
        // The fraction is cut off: a distance of 3.7 gives 3 steps, and the rest is left to the
        // check at the target. 2147483520 is the largest float below 2^31, so larger distances,
        // and NaN, for which the comparison is false, take INT_MAX instead of a cast.
        long long steps = distance < 2147483520.0f ? static_cast<long long>(distance) : INT_MAX;
        if (!std::isfinite(unit.getX()) || !std::isfinite(unit.getY())) {
            // Nowhere to go: no step.
            steps = 0;
        } else if (std::isinf(distance)) {
            // The squared length overflowed; the same direction, scaled.
            unit.scale(0x1p-64f);
        }
        unit.normalize();
        if (unit.getX() == 0.0f && unit.getY() == 0.0f) {
            steps = 0;
        }
        for (long long step = 0; step < steps; ++step) {
            const Vector previous = cursor;
            cursor = cursor + unit;
            // The walk ends after the step past which the cursor stands still.
            const Vector next = cursor + unit;
            // Far from the origin a unit can be too small to change a float: at 16777216 adding
            // 1.0f gives 16777216 again. Later steps would only repeat this cell, perhaps two
            // billion times, so the loop is cut after the current step has had its collisions.
            if (next.getX() == cursor.getX() && next.getY() == cursor.getY()) {
                steps = step + 1;
            }
            // Asked afresh at each step, since handlers may have moved, resized, added or removed
            // objects during the step before. An empty step leaves the mover's stored position
            // alone, so it lags behind the cursor until a collision is allowed.
            const bv::ObjectList met = world.getCollisions(mover, cursor);
            if (met.isEmpty()) {
                continue;
            }
            if (collide(mover, met, cursor)) {
                // Overrides a position a handler gave the mover; the walk itself follows the
                // cursor and isn't bent by such a change.
                mover->setPosition(cursor);
                continue;
            }
            if (cursor != mover->getPosition()) {
                sendOut(mover, previous);
            }
            return false;
        }
        // The target gets its own check, which covers the cut-off fraction and moves shorter than
        // one cell. On a whole distance it repeats the last step: moving 3 cells along a row tests
        // cells 1, 2, 3 and then 3 again, so a soft object there can collide twice.
        const bv::ObjectList met = world.getCollisions(mover, where);
        return met.isEmpty() || collide(mover, met, where);
    }

    // Each object met gets the event after the mover does, in list order, and the loop goes on
    // past a blocker so that the later ones hear of it too. The list was taken before the handlers
    // ran, so their changes don't shorten it.
    static bool collide(bv::Object* mover, const bv::ObjectList& met, Vector at) {
        bool allowed = true;
        for (int i = 0; i < met.getCount(); ++i) {
            bv::Object* other = met[i];
            const bv::EventCollision collision(mover, other, at);
            mover->eventHandler(&collision);
            other->eventHandler(&collision);
            // Solidness is read after both handlers, so a handler that softens either object of a
            // hard pair can still let the mover through.
            const bool hard =
                mover->getSolidness() == bv::HARD && other->getSolidness() == bv::HARD;
            if (hard || (mover->getNoSoft() && other->getSolidness() == bv::SOFT)) {
                allowed = false;
            }
        }
        return allowed;
    }

    // The two checks use different positions: the world box is tested against the mover's box as
    // it would be at the given point, while the camera check gets only the mover, whose stored
    // position hasn't been changed yet.
    void sendOut(bv::Object* mover, Vector at) {
        if (!bv::boxIntersectsBox(world.getWorldSpaceBox(), bv::getWorldBox(mover, at))) {
            const bv::EventOut out;
            mover->eventHandler(&out);
        }
        if (world.frustromCheck(mover) == 0) {
            const bv::EventCameraOut cameraOut;
            mover->eventHandler(&cameraOut);
        }
    }

    bv::WorldManager& world = bv::WorldManager::getInstance();
};

// What an object does on its first few collisions.
enum class Act {
    // The values run from 0 without gaps because SceneMaker draws one by number, from 0 up to
    // COUNT - 1. COUNT has to stay last, with new acts added before it.
    NOTHING,
    MARK_ITSELF,
    STEP_ASIDE,
    PUSH_THE_OTHER,
    CHANGE_SOLIDNESS,
    CHANGE_THE_NEXT_ONES_SOLIDNESS,
    GROW_THE_OTHER,
    ADD_ONE,
    LEAVE_THE_WORLD,
    MOVE_WITH_COLLISIONS,
    FLIP_NO_SOFT,
    COUNT
};

// Plain values rather than engine objects, so one scene can be played twice from the same start,
// whatever the first playing did to its actors.
struct Part {
    Vector position;
    Box box;
    bv::Solidness solidness = bv::HARD;
    bool noSoft = false;
    Act act = Act::NOTHING;
    Vector offset;
    int budget = 0;
};

struct Scene {
    std::vector<Part> parts; // the first one moves
    Vector where;
};

class Actor;

// One playing of a scene: its objects by creation, the events they saw and
// the walk that moves them.
struct Stage {
    // Entries stay in place even when an object leaves the world, so an index names the same
    // object throughout a playing. The journal uses indexes because addresses can differ between
    // the two playings.
    std::vector<Actor*> actors;
    std::vector<std::string> journal;
    Move move;
    int nesting = 0;

    Actor* add(const Part& part);
    int indexOf(const bv::Object* object) const;
};

class Actor : public bv::Object {
public:
    Actor(Stage& stage, const Part& part) : stage(stage), part(part) {
        setPosition(part.position);
        setBox(part.box);
        setSolidness(part.solidness);
        setNoSoft(part.noSoft);
    }

    int eventHandler(const bv::Event* event) override {
        std::ostringstream seen;
        seen << stage.indexOf(this) << ' ' << event->getType();
        const auto* collision = dynamic_cast<const bv::EventCollision*>(event);
        if (collision != nullptr) {
            seen << ' ' << stage.indexOf(collision->getObject1()) << '>'
                 << stage.indexOf(collision->getObject2()) << std::hexfloat << " at "
                 << collision->getPosition().getX() << ' ' << collision->getPosition().getY();
        }
        // Written before the act runs, so events caused by the act follow the one that set it off.
        stage.journal.push_back(seen.str());
        if (collision != nullptr && fired < part.budget) {
            // Counted before the act, since a nested move can bring this handler back in: with a
            // budget of 1 those inner collisions are only recorded.
            ++fired;
            act(collision->getObject1() == this ? collision->getObject2() : collision->getObject1(),
                collision->getPosition());
        }
        return 1;
    }

private:
    void act(bv::Object* other, Vector at) {
        bv::WorldManager& world = bv::WorldManager::getInstance();
        switch (part.act) {
        case Act::MARK_ITSELF:
            world.markForDelete(this);
            break;
        case Act::STEP_ASIDE:
            setPosition(getPosition() + part.offset);
            break;
        case Act::PUSH_THE_OTHER:
            other->setPosition(other->getPosition() + part.offset);
            break;
        case Act::CHANGE_SOLIDNESS:
            setSolidness(static_cast<bv::Solidness>((getSolidness() + 1) % 3));
            break;
        case Act::CHANGE_THE_NEXT_ONES_SOLIDNESS: {
            // Also wakes up spectral objects, which cannot do it themselves.
            const std::size_t next = static_cast<std::size_t>(stage.indexOf(this) + 1);
            // Wraps round: of 5 actors, index 4 changes index 0. Adding 2 modulo 3 steps backwards
            // through the solidness values, 0 to 2 to 1 to 0, the opposite way to
            // CHANGE_SOLIDNESS.
            bv::Object* another = stage.actors[next % stage.actors.size()];
            another->setSolidness(static_cast<bv::Solidness>((another->getSolidness() + 2) % 3));
            break;
        }
        case Act::GROW_THE_OTHER:
            other->setBox(Box(Vector(0, -1), 1 + std::fabs(part.offset.getX()), 3));
            break;
        case Act::ADD_ONE: {
            // Default act and budget leave the new object passive, but being hard it can block a
            // hard mover on a later step.
            Part added; // a hard cell
            added.position = at + part.offset;
            added.box = Box(Vector(0, 0), 1, 1);
            stage.add(added);
            break;
        }
        case Act::LEAVE_THE_WORLD:
            world.removeObject(this);
            break;
        case Act::MOVE_WITH_COLLISIONS:
            // At most two moves run inside the outer one. They go through stage.move, so a playing
            // uses one walk at every depth.
            if (stage.nesting < 2) {
                ++stage.nesting;
                stage.move(this, getPosition() + part.offset);
                --stage.nesting;
            }
            break;
        case Act::FLIP_NO_SOFT:
            other->setNoSoft(!other->getNoSoft());
            break;
        default:
            break;
        }
    }

    Stage& stage;
    Part part;
    int fired = 0;
};

Actor* Stage::add(const Part& part) {
    actors.push_back(new Actor(*this, part));
    return actors.back();
}

int Stage::indexOf(const bv::Object* object) const {
    for (std::size_t i = 0; i < actors.size(); ++i) {
        if (actors[i] == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class SceneMaker {
public:
    // A fixed seed repeats the same scenes with the same standard library. Adding, removing or
    // reordering a draw changes the scenes that follow.
    explicit SceneMaker(unsigned seed) : random(seed) {}

    Scene make() {
        Scene scene;
        Part mover = part();
        mover.solidness = pick({bv::HARD, bv::HARD, bv::SOFT, bv::SOFT, bv::SPECTRAL});
        mover.act = Act::NOTHING;
        scene.parts.push_back(mover);
        scene.where = mover.position + heading();
        const int others = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < others; ++i) {
            Part other = part();
            // Mostly on or beside the path, now and then off it or past its end.
            const float along = std::uniform_real_distribution<float>(-0.1f, 1.2f)(random);
            // One factor for both axes keeps the point on the line: from x 0 to x 10, 0.5 gives 5
            // and 1.1 gives 11, past the end.
            const Vector onPath(
                mover.position.getX() + along * (scene.where.getX() - mover.position.getX()),
                mover.position.getY() + along * (scene.where.getY() - mover.position.getY()));
            other.position =
                onPath + Vector(static_cast<float>(small(1)), static_cast<float>(small(1)));
            if (chance(0.6)) {
                other.position =
                    Vector(std::round(other.position.getX()), std::round(other.position.getY()));
            }
            scene.parts.push_back(other);
        }
        return scene;
    }

private:
    Part part() {
        Part made;
        made.position = spot();
        made.box = pick({Box(Vector(0, 0), 1, 1), Box(Vector(0, 0), 1, 1), Box(Vector(0, 0), 1, 1),
                         Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f), Box(Vector(0, 0), 0, 0),
                         Box(Vector(-1, 0), 3, 1), Box(Vector(0.1f, 0.3f), 0.7f, 2.2f)});
        made.solidness = pick({bv::HARD, bv::HARD, bv::SOFT, bv::SOFT, bv::SOFT, bv::SPECTRAL});
        made.noSoft = chance(0.25);
        made.act = static_cast<Act>(
            std::uniform_int_distribution<int>(0, static_cast<int>(Act::COUNT) - 1)(random));
        made.offset = Vector(static_cast<float>(small(3)), static_cast<float>(small(3)));
        made.budget = std::uniform_int_distribution<int>(1, 3)(random);
        return made;
    }

    Vector spot() {
        const float x = std::uniform_real_distribution<float>(-10, 10)(random);
        const float y = std::uniform_real_distribution<float>(-10, 10)(random);
        switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
        case 1:
            return Vector(std::round(x), std::round(y));
        case 2:
            return Vector(std::round(x) + 0.5f, std::round(y));
        default:
            return Vector(x, y);
        }
    }

    // Along a row or a column, diagonally, a hop, anywhere, or less than a cell.
    Vector heading() {
        const float length = static_cast<float>(small(15));
        const float tiny = std::uniform_real_distribution<float>(-0.9f, 0.9f)(random);
        // Cases 5 and 6 share the default, so two headings in seven are free ones. A length of 0
        // is possible too and leaves the mover where it is.
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:
            return Vector(length, 0);
        case 1:
            return Vector(0, length);
        case 2:
            return Vector(length, chance(0.5) ? length : -length);
        case 3:
            return pick({Vector(2, 0), Vector(-2, 0), Vector(0, 1), Vector(0, -1)});
        case 4:
            // With tiny at 0.6 the distance is about 0.67, which gives no steps, only the check at
            // the target.
            return Vector(tiny, tiny / 2);
        default:
            return Vector(std::uniform_real_distribution<float>(-15, 15)(random),
                          std::uniform_real_distribution<float>(-15, 15)(random));
        }
    }

    int small(int most) { return std::uniform_int_distribution<int>(-most, most)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }
    template <typename T> T pick(std::initializer_list<T> choices) {
        const auto at = std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random);
        return *(choices.begin() + at);
    }

    std::mt19937 random;
};

class MoveWalkTest : public WorldTest {
protected:
    // Plays the scene with `move` in a fresh world; gives the events and, last,
    // the result, the world's order and each object's state.
    std::vector<std::string> play(const Scene& scene, const Move& move) {
        world.shutDown();
        EXPECT_EQ(world.startUp(), 0);
        Stage stage;
        stage.move = move;
        for (const Part& part : scene.parts) {
            stage.add(part);
        }
        const int result = move(stage.actors[0], scene.where);
        std::vector<std::string> seen = std::move(stage.journal);
        std::ostringstream state;
        state << "result " << result << ", world order";
        const bv::ObjectList all = world.getAllObjects();
        for (int i = 0; i < all.getCount(); ++i) {
            state << ' ' << stage.indexOf(all[i]);
        }
        seen.push_back(state.str());
        for (std::size_t i = 0; i < stage.actors.size(); ++i) {
            const Actor* actor = stage.actors[i];
            const Box box = actor->getBox();
            std::ostringstream one;
            one << i << std::hexfloat << " at " << actor->getPosition().getX() << ' '
                << actor->getPosition().getY() << " box " << box.getCorner().getX() << ' '
                << box.getCorner().getY() << ' ' << box.getHorizontal() << ' ' << box.getVertical()
                << " solidness " << actor->getSolidness() << " noSoft " << actor->getNoSoft();
            seen.push_back(one.str());
        }
        // The world owns what is still in it; an actor that left it is deleted here, after its
        // state has been written down.
        for (Actor* actor : stage.actors) {
            if (!world.isInWorld(actor)) {
                delete actor;
            }
        }
        return seen;
    }
};

TEST_F(MoveWalkTest, RandomScenesPlayAsThePlainWalkPlaysThem) {
    PlainWalk plain;
    const Move reference = [&](bv::Object* mover, Vector where) {
        return plain.move(mover, where);
    };
    const Move real = [&](bv::Object* mover, Vector where) {
        return world.moveObject(mover, where);
    };
    SceneMaker maker(2024);
    int collisions = 0;
    int blocked = 0;
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE("scene " + std::to_string(round));
        const Scene scene = maker.make();
        const std::vector<std::string> expected = play(scene, reference);
        ASSERT_EQ(play(scene, real), expected);
        for (const std::string& line : expected) {
            // Each collision is recorded twice, once by the mover and once by the other object, so
            // 10000 lines stand for about 5000 collisions.
            collisions += line.find(bv::COLLISION_EVENT) != std::string::npos ? 1 : 0;
            // Searching from position 0 tests only the start of the line. The one result line per
            // scene belongs to the outer move, so blocked nested moves aren't counted.
            blocked += line.rfind("result -1", 0) == 0 ? 1 : 0;
        }
    }
    // The scenes are worth comparing: plenty of collisions and blocked moves.
    EXPECT_GT(collisions, 10000);
    EXPECT_GT(blocked, 500);
}

} // namespace
