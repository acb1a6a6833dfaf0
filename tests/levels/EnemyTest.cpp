// The enemy: its settings, its pace and where it may step.
// Runs with the whole engine started on the headless platform: no display is needed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "game/Enemy.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "tests/levels/LevelsWorld.h"

namespace {

bool isOneStep(Tile from, Tile to) {
    const int dx = std::abs(to.first - from.first);
    const int dy = std::abs(to.second - from.second);
    return (dx == 2 && dy == 0) || (dx == 0 && dy == 1);
}

class Enemies : public LevelsWorld {
protected:
    // Sends step events the way the frame loop does, through the registrations.
    void steps(int count) {
        for (int i = 0; i < count; i++) {
            bv::EventStep step(++frame);
            bv::EventManager::getInstance().sendEvent(&step);
        }
    }

    unsigned long long frame = 0;
};

TEST_F(Enemies, NewEnemyIsAHardBugThatKeepsItsIntervalAboveZero) {
    auto* enemy = new pellun::Enemy();
    EXPECT_EQ(enemy->getType(), "Enemy");
    EXPECT_EQ(enemy->getSolidness(), bv::HARD);
    EXPECT_EQ(enemy->getAltitude(), 2);
    EXPECT_EQ(enemy->getMoveInterval(), 30);

    enemy->setMoveInterval(12);
    enemy->setMoveInterval(0);
    enemy->setMoveInterval(-4);
    EXPECT_EQ(enemy->getMoveInterval(), 12);
    enemy->setMoveInterval(1);
    EXPECT_EQ(enemy->getMoveInterval(), 1);

    bv::Event other;
    EXPECT_EQ(enemy->eventHandler(&other), 0);
    bv::EventStep step(1);
    EXPECT_EQ(enemy->eventHandler(&step), 1);
}

TEST_F(Enemies, FirstMoveComesOnTheIntervalsStepThenEveryInterval) {
    for (int interval : {30, 9, 1}) {
        SCOPED_TRACE(interval);
        auto* enemy = place<pellun::Enemy>(56, 15);
        enemy->setMoveInterval(interval);
        for (int move = 0; move < 3; move++) {
            const Tile before = tileOf(enemy);
            steps(interval - 1);
            EXPECT_EQ(tileOf(enemy), before) << "moved early, move " << move;
            steps(1);
            EXPECT_TRUE(isOneStep(before, tileOf(enemy))) << "did not step, move " << move;
        }
        removeAll("Enemy");
    }
}

struct BoxedIn {
    const char* where;
    Tile enemy;
    std::vector<Tile> trees;
    std::vector<Tile> enemies;
};

TEST_F(Enemies, WithNowhereToGoStaysPut) {
    const BoxedIn cases[] = {
        {"top-left corner", {0, 0}, {{2, 0}, {0, 1}}, {}},
        {"bottom-right corner", {114, 29}, {{112, 29}}, {{114, 28}}},
        {"middle", {40, 12}, {{40, 11}, {40, 13}, {38, 12}}, {{42, 12}}},
    };
    for (const BoxedIn& c : cases) {
        SCOPED_TRACE(c.where);
        for (const Tile& t : c.trees) {
            tree(t.first, t.second);
        }
        for (const Tile& t : c.enemies) {
            // Too slow to ever step aside during the test.
            place<pellun::Enemy>(t.first, t.second)->setMoveInterval(1000000);
        }
        auto* enemy = place<pellun::Enemy>(c.enemy.first, c.enemy.second);
        EXPECT_FALSE(enemy->moveOnce());
        EXPECT_EQ(tileOf(enemy), c.enemy);
        // Its interval keeps coming round; it keeps staying.
        steps(2 * enemy->getMoveInterval());
        EXPECT_EQ(tileOf(enemy), c.enemy);
        removeAll("Enemy");
        removeAll("Tree");
    }
}

// A pocket in the window's bottom-right corner (columns 106 to 114, rows 25 to 29),
// walled by trees on the west and north and by the window's edge on the east and south,
// with trees, a seed and a second enemy inside.
TEST_F(Enemies, RandomWalkStaysInTheWindowAndOffTreesAndEnemies) {
    for (int y = 24; y <= 29; y++) {
        tree(104, y);
    }
    for (int x = 106; x <= 114; x += 2) {
        tree(x, 24);
    }
    tree(110, 27);
    tree(108, 25);
    place<pellun::Seed>(112, 26);
    place<pellun::Enemy>(106, 29);
    const std::set<Tile> trees = tilesOfType("Tree");

    auto* walker = place<pellun::Enemy>(114, 29);
    std::set<Tile> visited{tileOf(walker)};
    for (int i = 0; i < 50; i++) {
        const Tile before = tileOf(walker);
        ASSERT_TRUE(walker->moveOnce()) << "step " << i;
        const Tile now = tileOf(walker);
        EXPECT_TRUE(isOneStep(before, now)) << "step " << i;
        EXPECT_TRUE(now.first >= 0 && now.first < columns() && now.second >= 0 &&
                    now.second < rows())
            << "left the window at step " << i;
        EXPECT_EQ(trees.count(now), 0u) << "on a tree at step " << i;
        EXPECT_NE(now, Tile(106, 29)) << "on the other enemy at step " << i;
        visited.insert(now);
    }
    EXPECT_GE(visited.size(), 4u) << "the walk hardly went anywhere";
}

// A one-tile-high corridor on row 5: the enemy at its west end, then a seed, then the exit.
TEST_F(Enemies, WalksOverSeedsAndTheExitWithoutTakingThem) {
    treeRing(8, 4, 16, 6);
    auto* enemy = place<pellun::Enemy>(10, 5);
    auto* seed = place<pellun::Seed>(12, 5);
    auto* exit = place<pellun::MapExit>(14, 5);

    ASSERT_TRUE(enemy->moveOnce());
    EXPECT_EQ(tileOf(enemy), Tile(12, 5));
    tree(10, 5); // so that the only way on is east, onto the exit
    ASSERT_TRUE(enemy->moveOnce());
    EXPECT_EQ(tileOf(enemy), Tile(14, 5));

    world().update();
    EXPECT_EQ(world().objectsOfTypeCount("Seed"), 1);
    EXPECT_EQ(world().objectsOfTypeCount("mapBuilder"), 0);
    // Neither was used up: the owl would still collect the seed and take the exit.
    EXPECT_TRUE(seed->collect());
    EXPECT_TRUE(exit->use());
}

// The owl does not hold an enemy back from choosing its tile: the hard owl blocks the
// step, and the meeting reaches the owl (which is how an enemy kills it).
TEST_F(Enemies, StepsAtTheOwlAndMeetsIt) {
    auto* owl = new OwlStandIn(42, 12);
    tree(40, 11);
    tree(40, 13);
    tree(38, 12);
    auto* enemy = place<pellun::Enemy>(40, 12);

    EXPECT_TRUE(enemy->moveOnce());
    EXPECT_EQ(tileOf(enemy), Tile(40, 12));
    EXPECT_EQ(tileOf(owl), Tile(42, 12));
    EXPECT_GE(owl->enemyHits, 1);
}

} // namespace
