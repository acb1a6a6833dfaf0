#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/Tree.h"
#include "mapgen/EventMapGenDone.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "tests/game/GameWorld.h"

namespace {

using bv::Vector;
namespace Key = bv::Keyboard;

constexpr int UP = 0;
constexpr int RIGHT = 1;
constexpr int DOWN = 2;
constexpr int LEFT = 3;

class HeroTest : public GameWorld {
protected:
    // An owl on open ground, facing the given way.
    Hero* owlAt(Vector position, int facing = RIGHT) {
        Hero* owl = new Hero();
        owl->setPosition(position);
        while (owl->getFacing() != facing) {
            owl->turn(+1);
        }
        // Start every test from a clean count.
        movesBefore = owl->getMoves();
        return owl;
    }

    int hops(const Hero* owl) const { return owl->getMoves() - movesBefore; }

    // Runs frames, giving the builder's worker time, until the newest builder
    // has announced its map; false when none did within a generous deadline.
    bool frameUntilMapBuilt() {
        for (int i = 0; i < 2000; ++i) {
            auto* builder = newest<pellun::MapBuilder>("mapBuilder");
            if (builder == nullptr) {
                return false;
            }
            if (builder->getCurrentMode() == pellun::GenerationStages::DONE) {
                return true;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    template <typename T> static T* placed(Vector position) {
        T* object = new T();
        object->setPosition(position);
        return object;
    }

    static void collide(Hero* owl, bv::Object* other) {
        bv::EventCollision event(owl, other, other->getPosition());
        owl->eventHandler(&event);
    }

    int movesBefore = 0;
};

TEST_F(HeroTest, StartsFacingRightAtItsWaitingPlace) {
    Hero* owl = new Hero();
    EXPECT_EQ(owl->getType(), "Hero");
    EXPECT_EQ(owl->getSolidness(), bv::HARD);
    EXPECT_EQ(owl->getAltitude(), 3);
    EXPECT_TRUE(owl->getPosition() == Vector(40, 12));
    EXPECT_EQ(owl->getFacing(), RIGHT);
    EXPECT_EQ(owl->getAnimation().getIndex(), RIGHT);
    EXPECT_EQ(owl->getAnimation().getSlowdownCount(), -1);
    EXPECT_EQ(owl->getMoves(), 0);
}

// Holding the hop key: the press hops at once, the next hop comes on the 6th
// step after the press and then every 6 frames.
TEST_F(HeroTest, HoldingTheHopKeyRepeatsEverySixFrames) {
    const struct {
        int framesHeld;
        int hops;
    } cases[] = {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {7, 2}, {11, 2}, {12, 3}, {18, 4}, {24, 5}};
    for (const auto& c : cases) {
        Hero* owl = owlAt(Vector(10, 15));
        press(Key::W);
        frames(c.framesHeld);
        EXPECT_EQ(hops(owl), c.hops) << "after holding for " << c.framesHeld << " frames";
        EXPECT_TRUE(owl->getPosition() == Vector(10 + 2 * c.hops, 15));
        frame({{Key::W, bv::KEY_RELEASED}});
        delete owl;
    }
}

TEST_F(HeroTest, SpaceHopsLikeW) {
    Hero* owl = owlAt(Vector(10, 15));
    press(Key::SPACE);
    frames(6);
    EXPECT_EQ(hops(owl), 2);
    frame({{Key::SPACE, bv::KEY_RELEASED}});
    frames(12);
    EXPECT_EQ(hops(owl), 2) << "releasing the key stops the repetition";
}

// A second tap within 3 frames of a hop does not hop; from the 3rd frame on it does.
TEST_F(HeroTest, TapsTooSoonAfterAHopAreIgnored) {
    const struct {
        int framesBetween;
        int hops;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}};
    for (const auto& c : cases) {
        Hero* owl = owlAt(Vector(10, 15));
        tap(Key::W);
        frames(c.framesBetween - 1);
        tap(Key::W);
        EXPECT_EQ(hops(owl), c.hops) << "second tap " << c.framesBetween << " frames later";
        frames(12);
        EXPECT_EQ(hops(owl), c.hops) << "released keys do not repeat";
        delete owl;
    }
}

TEST_F(HeroTest, AnEarlyPressRestartsTheHoldCount) {
    Hero* owl = owlAt(Vector(10, 15));
    press(Key::W); // frame 0: hops, and the key stays down
    frame();       // frame 1
    // Frame 2: a quick release and press, too soon to hop; the hold count restarts here.
    frame({{Key::W, bv::KEY_RELEASED}, {Key::W, bv::KEY_PRESSED}});
    frames(5); // frames 3 to 7: the first press's count would have hopped on frame 6
    EXPECT_EQ(hops(owl), 1);
    frame(); // frame 8: the 6th step after the second press
    EXPECT_EQ(hops(owl), 2);
}

TEST_F(HeroTest, TwoPressesInOneFrameHopOnceAndCollectTheSeedOnce) {
    Hero* owl = owlAt(Vector(10, 15));
    placed<pellun::Seed>(Vector(12, 15));
    frame({{Key::W}, {Key::W}});
    EXPECT_EQ(hops(owl), 1);
    EXPECT_TRUE(owl->getPosition() == Vector(12, 15)) << "the owl lands on the seed's tile";
    EXPECT_EQ(owl->getSeedsCollected(), 1);
    frame({{Key::W, bv::KEY_RELEASED}});
    EXPECT_EQ(count("Seed"), 0);
    frame();
    tap(Key::W); // 3 frames after the hop
    EXPECT_TRUE(owl->getPosition() == Vector(14, 15)) << "hops on past the collected seed";
    EXPECT_EQ(owl->getSeedsCollected(), 1);
}

TEST_F(HeroTest, TurnsAreImmediateAndCountAsMoves) {
    const struct {
        int from;
        Key::Key key;
        int to;
    } cases[] = {{RIGHT, Key::D, DOWN}, {DOWN, Key::A, RIGHT}, {UP, Key::A, LEFT},
                 {LEFT, Key::D, UP},    {UP, Key::D, RIGHT},   {RIGHT, Key::A, UP}};
    for (const auto& c : cases) {
        Hero* owl = owlAt(Vector(30, 15), c.from);
        tap(c.key);
        EXPECT_EQ(owl->getFacing(), c.to) << "from " << c.from << " with key " << c.key;
        EXPECT_EQ(owl->getAnimation().getIndex(), c.to) << "the sprite shows the facing";
        EXPECT_EQ(owl->getMoves() - movesBefore, 1);
        EXPECT_TRUE(owl->getPosition() == Vector(30, 15));
        delete owl;
    }
    // Turns on consecutive frames all happen.
    Hero* owl = owlAt(Vector(30, 15), RIGHT);
    for (int i = 0; i < 4; ++i) {
        tap(Key::D);
    }
    EXPECT_EQ(owl->getFacing(), RIGHT);
    EXPECT_EQ(owl->getMoves() - movesBefore, 4);
}

TEST_F(HeroTest, HopsOffTheWindowAreRefusedAndNotCounted) {
    const struct {
        const char* edge;
        Vector position;
        int facing;
    } cases[] = {
        {"left", Vector(0, 15), LEFT},
        {"left, one column in", Vector(1, 15), LEFT},
        {"top", Vector(57, 0), UP},
        {"right", Vector(114, 15), RIGHT},
        {"right, one column in", Vector(113, 15), RIGHT},
        {"bottom", Vector(57, 29), DOWN},
        {"far outside", Vector(500, 500), LEFT},
    };
    for (const auto& c : cases) {
        Hero* owl = owlAt(c.position, c.facing);
        press(Key::W);
        frames(13);
        EXPECT_EQ(hops(owl), 0) << c.edge;
        EXPECT_TRUE(owl->getPosition() == c.position) << c.edge;
        EXPECT_FALSE(owl->isDead()) << c.edge;
        EXPECT_EQ(count("GameOver"), 0) << c.edge;
        frame({{Key::W, bv::KEY_RELEASED}});
        delete owl;
    }
}

TEST_F(HeroTest, ASeedIsCountedOnceHoweverOftenItCollides) {
    Hero* owl = owlAt(Vector(10, 15));
    pellun::Seed* seed = placed<pellun::Seed>(Vector(12, 15));
    placed<pellun::Seed>(Vector(40, 20));
    // Only the owl's own hop collects: a collision in which the seed is the mover does not.
    bv::EventCollision seedMoved(seed, owl, owl->getPosition());
    EXPECT_EQ(owl->eventHandler(&seedMoved), 0);
    frame();
    EXPECT_EQ(owl->getStatusLine().rfind("seeds: 0    remaining: 2    moves: 0    maps: 0", 0), 0u)
        << owl->getStatusLine();

    beginFrame({{Key::W}});
    // Further collision events for the same seed, as a hop can deliver them.
    collide(owl, seed);
    collide(owl, seed);
    EXPECT_EQ(owl->getSeedsCollected(), 1);
    endFrame();
    // The status line shows the new totals in the frame of the hop, the
    // collected seed already gone from the count.
    EXPECT_EQ(owl->getStatusLine().rfind("seeds: 1    remaining: 1    moves: 1    maps: 0", 0), 0u)
        << owl->getStatusLine();
    frame();
    EXPECT_EQ(count("Seed"), 1);
}

TEST_F(HeroTest, TheExitStartsOneNewMapAndStopsAHeldHop) {
    Hero* owl = owlAt(Vector(10, 15));
    pellun::MapExit* exit = placed<pellun::MapExit>(Vector(12, 15));
    const std::vector<unsigned long long> oldMap = {exit->getId(),
                                                    placed<pellun::Tree>(Vector(30, 5))->getId(),
                                                    placed<pellun::Seed>(Vector(40, 5))->getId(),
                                                    placed<pellun::Enemy>(Vector(50, 5))->getId()};
    beginFrame({{Key::W}}); // held into the exit
    EXPECT_EQ(owl->getMapsCompleted(), 1);
    EXPECT_EQ(owl->getSeedsCollected(), 0);
    EXPECT_EQ(count("mapBuilder"), 1);
    // Further collision events for the exit before the old map is deleted.
    collide(owl, exit);
    collide(owl, exit);
    EXPECT_EQ(owl->getMapsCompleted(), 1);
    EXPECT_EQ(count("mapBuilder"), 1) << "a used exit starts no second map";
    endFrame();

    frames(12);
    EXPECT_EQ(hops(owl), 1) << "a hop key held into the exit does nothing on the new map";
    const bv::ObjectList left = bv::WorldManager::getInstance().getAllObjects();
    for (int i = 0; i < left.getCount(); ++i) {
        for (unsigned long long id : oldMap) {
            EXPECT_NE(left[i]->getId(), id) << left[i]->getType() << " of the old map is left";
        }
    }
}

// The held hop key's repeat comes from the owl's step handler. When it lands
// on the exit, the bugs of the map being left must not act later in that same
// step: a bug stepping onto the owl there would kill it while its next map is
// being made.
TEST_F(HeroTest, AHeldHopIntoTheExitLeavesTheOldBugsNoStepOntoTheOwl) {
    Hero* owl = owlAt(Vector(10, 15));
    placed<pellun::MapExit>(Vector(14, 15));
    // Walled in but for the exit's tile; its first step comes on step 7, the
    // step of the held key's first repeat, and after the owl's.
    auto* bug = placed<pellun::Enemy>(Vector(16, 15));
    bug->setMoveInterval(7);
    for (const Vector wall : {Vector(18, 15), Vector(16, 14), Vector(16, 16)}) {
        placed<pellun::Tree>(wall);
    }
    press(Key::W); // hops to (12, 15) and stays down
    frames(5);
    ASSERT_TRUE(owl->getPosition() == Vector(12, 15));
    ASSERT_EQ(owl->getMapsCompleted(), 0);

    beginFrame(); // the repeat hop takes the exit
    EXPECT_EQ(owl->getMapsCompleted(), 1);
    EXPECT_FALSE(owl->isDead()) << "a bug of the old map stepped onto the owl";
    EXPECT_TRUE(bug->getPosition() == Vector(16, 15));
    endFrame();

    ASSERT_TRUE(frameUntilMapBuilt());
    EXPECT_FALSE(owl->isDead());
    EXPECT_EQ(count("GameOver"), 0);
    EXPECT_GT(count("Tree"), 0);
    EXPECT_TRUE(bv::WorldManager::getInstance().getCollisions(owl, owl->getPosition()).isEmpty())
        << "the owl stands on its start tile of the new map";
}

// A death while the next map is being made ends the making: the builder goes
// with the owl, and no forest is built under the death screen.
TEST_F(HeroTest, DyingWhileTheNextMapIsMadeStopsTheMaking) {
    Hero* owl = owlAt(Vector(10, 15));
    placed<pellun::MapExit>(Vector(12, 15));
    tap(Key::W);
    ASSERT_EQ(count("mapBuilder"), 1);
    beginFrame();
    owl->die();
    endFrame();
    EXPECT_EQ(count("Hero"), 0);
    EXPECT_EQ(count("mapBuilder"), 0) << "the builder outlived its owl";
    for (int i = 0; i < 60; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(count("Tree"), 0) << "a map was built under the death screen";
    EXPECT_EQ(count("GameOver"), 1);
}

TEST_F(HeroTest, FlyingIntoATreeKillsTheOwlOnce) {
    Hero* owl = owlAt(Vector(10, 15));
    placed<pellun::Tree>(Vector(12, 15));
    tap(Key::D);
    tap(Key::A);
    frames(3);
    EXPECT_EQ(owl->getMoves() - movesBefore, 2);
    beginFrame({{Key::W}});
    ASSERT_TRUE(owl->isDead());
    EXPECT_TRUE(owl->getPosition() == Vector(10, 15)) << "the tree stops the hop";
    ASSERT_EQ(count("GameOver"), 1);
    auto* screen = newest<GameOver>("GameOver");
    EXPECT_EQ(screen->getMoves(), 3) << "the fatal hop is counted";
    EXPECT_EQ(screen->getSeeds(), 0);
    EXPECT_EQ(screen->getMaps(), 0);
    EXPECT_GE(screen->getSeconds(), 0.0);
    endFrame();
    EXPECT_EQ(count("Hero"), 0) << "the dead owl is removed at the update";
    EXPECT_EQ(count("GameOver"), 1);
}

TEST_F(HeroTest, TwoFatalCollisionsGiveOneDeathScreenAndOneSavedRun) {
    Hero* owl = owlAt(Vector(10, 15));
    // A tree and a bug on the same tile: one hop meets both.
    pellun::Tree* tree = placed<pellun::Tree>(Vector(12, 15));
    placed<pellun::Enemy>(Vector(12, 15));
    beginFrame({{Key::W}});
    collide(owl, tree);
    owl->die();
    EXPECT_TRUE(owl->isDead());
    EXPECT_EQ(count("GameOver"), 1);
    endFrame();
    frames(30);
    ASSERT_EQ(count("GameOver"), 1);
    EXPECT_EQ(newest<GameOver>("GameOver")->getMoves(), 1);
    for (Key::Key key : {Key::O, Key::W, Key::L, Key::ENTER}) {
        tap(key);
    }
    const std::string saved = readFile(HIGH_SCORE_FILE);
    EXPECT_EQ(saved.rfind("name,seeds,levels,time\nOWL,0,0,", 0), 0u) << saved;
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 2) << saved;
}

TEST_F(HeroTest, ABugSteppingOntoTheOwlKillsIt) {
    Hero* owl = owlAt(Vector(10, 15));
    pellun::Enemy* bug = placed<pellun::Enemy>(Vector(12, 15));
    EXPECT_EQ(bv::WorldManager::getInstance().moveObject(bug, Vector(10, 15)), -1);
    EXPECT_TRUE(owl->isDead());
    EXPECT_EQ(count("GameOver"), 1);
}

TEST_F(HeroTest, IgnoresKeysAndEventsThatAreNotControls) {
    Hero* owl = owlAt(Vector(30, 15));
    const KeyAction ignored[] = {
        {Key::S},
        {Key::Q},
        {Key::ENTER},
        {Key::UP},
        {Key::UNDEFINED_KEY},
        {static_cast<Key::Key>(100)},
        {static_cast<Key::Key>(-50)},
        {Key::W, bv::UNDEFINED_KEYBOARD_ACTION},
        {Key::D, static_cast<bv::EventKeyboardAction>(-2)},
        {Key::W, bv::KEY_RELEASED},
        {Key::D, bv::KEY_RELEASED},
        {Key::A, bv::KEY_RELEASED},
        {Key::ESCAPE, bv::KEY_RELEASED},
    };
    for (const KeyAction& key : ignored) {
        frame({key});
        EXPECT_EQ(owl->getMoves(), movesBefore) << "key " << key.key << " action " << key.action;
    }
    frames(12);
    EXPECT_TRUE(owl->getPosition() == Vector(30, 15));
    EXPECT_EQ(owl->getFacing(), RIGHT);

    bv::EventCollision empty(owl, nullptr, Vector(30, 15));
    EXPECT_EQ(owl->eventHandler(&empty), 0);
    EXPECT_FALSE(owl->isDead());
    EXPECT_FALSE(bv::GameManager::getInstance().getGameOver());
}

TEST_F(HeroTest, EscapeEndsTheGameLoopWithoutAMove) {
    Hero* owl = owlAt(Vector(30, 15));
    tap(Key::ESCAPE);
    EXPECT_TRUE(bv::GameManager::getInstance().getGameOver());
    EXPECT_EQ(owl->getMoves(), movesBefore);
}

TEST_F(HeroTest, AFinishedMapRestartsTheLevelClockAndSpawnsTheLevelsBugs) {
    Hero* owl = owlAt(Vector(10, 15));
    frames(8); // 264 ms of the level
    const std::regex timeShown(R"(Level Time: (\d+\.\d) second\(s\)$)");
    const auto levelTime = [&] {
        bv::WorldManager::getInstance().draw();
        std::smatch match;
        const std::string line = owl->getStatusLine();
        EXPECT_TRUE(std::regex_search(line, match, timeShown)) << line;
        return match.empty() ? -1.0 : std::stod(match[1].str());
    };
    EXPECT_GE(levelTime(), 0.2);

    // Level 1 has no bugs; a failed map spawns none either but still restarts the clock.
    pellun::EventMapGenDone failed(std::vector<std::string>{"planning failed"});
    bv::GameManager::getInstance().onEvent(&failed);
    EXPECT_LT(levelTime(), 0.2);
    pellun::EventMapGenDone done(bv::ObjectList(), 0, 0);
    bv::GameManager::getInstance().onEvent(&done);
    EXPECT_EQ(count("Enemy"), 0);

    // Level 2, after an exit: one bug.
    placed<pellun::MapExit>(Vector(12, 15));
    tap(Key::W);
    ASSERT_EQ(owl->getMapsCompleted(), 1);
    bv::GameManager::getInstance().onEvent(&failed);
    EXPECT_EQ(count("Enemy"), 0);
    bv::GameManager::getInstance().onEvent(&done);
    EXPECT_EQ(count("Enemy"), 1);
}

TEST_F(HeroTest, TheStatusLineReadsAsOneString) {
    Hero* owl = owlAt(Vector(10, 15));
    EXPECT_EQ(owl->getStatusLine(),
              "seeds:     remaining:     moves:     maps:     Level Time:  second(s)")
        << "nothing drawn yet";
    for (int i = 0; i < 3; ++i) {
        placed<pellun::Seed>(Vector(20 + 2 * i, 20));
    }
    tap(Key::D);
    const std::regex status(
        R"(^seeds: 0    remaining: 3    moves: 1    maps: 0    Level Time: \d+\.\d second\(s\)$)");
    EXPECT_TRUE(std::regex_match(owl->getStatusLine(), status)) << owl->getStatusLine();
}

} // namespace
