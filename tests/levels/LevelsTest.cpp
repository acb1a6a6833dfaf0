// The level table, the game's map parameters, enemy spawning and map removal.
// Spawning and removal run with the whole engine started, on the headless platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/ObjectList.h"
#include "game/Enemy.h"
#include "game/Ground.h"
#include "game/Levels.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "tests/levels/LevelsWorld.h"

namespace {

struct LevelCase {
    int level;
    int enemies;
    int interval;
};

TEST(LevelTable, EnemiesAndTheirPaceGrowWithTheLevel) {
    const LevelCase cases[] = {
        {INT_MIN, 0, 30}, {-7, 0, 30}, {-1, 0, 30}, {0, 0, 30},   {1, 0, 30},
        {2, 1, 30},       {3, 1, 30},  {4, 2, 30},  {5, 2, 27},   {6, 3, 27},
        {7, 3, 27},       {8, 3, 24},  {10, 3, 24}, {11, 3, 21},  {13, 3, 21},
        {14, 3, 18},      {16, 3, 18}, {17, 3, 15}, {19, 3, 15},  {20, 3, 12},
        {22, 3, 12},      {23, 3, 9},  {26, 3, 9},  {1000, 3, 9}, {INT_MAX, 3, 9},
    };
    for (const LevelCase& c : cases) {
        EXPECT_EQ(enemyCountForLevel(c.level), c.enemies) << "level " << c.level;
        EXPECT_EQ(enemyMoveStepsForLevel(c.level), c.interval) << "level " << c.level;
    }
}

TEST(MapConfig, HoldsTheGamesGenerationParameters) {
    const pellun::MapGenConfig config = makeMapConfig();
    EXPECT_EQ(config.getMapOrigin(), bv::Vector(2, 0));
    EXPECT_EQ(config.getMapWidth(), 53);
    EXPECT_EQ(config.getMapHeight(), 26);
    EXPECT_EQ(config.getMapBorderThickness(), 2);
    EXPECT_EQ(config.getObjectsConstructedPerFrame(), 5000);
    EXPECT_EQ(config.getMapObjectWidth(), 2);
    EXPECT_EQ(config.getMapObjectHeight(), 1);
    EXPECT_EQ(config.getMapObjectAltitude(), 0);
    EXPECT_EQ(config.getTimeoutSeconds(), 60);
    EXPECT_EQ(config.getRandomSeed(), 0);
    EXPECT_EQ(config.getMinRooms(), 4);
    EXPECT_EQ(config.getMaxRooms(), 6);
    EXPECT_EQ(config.getMinRoomWidth(), 4);
    EXPECT_EQ(config.getMaxRoomWidth(), 12);
    EXPECT_EQ(config.getMinRoomHeight(), 3);
    EXPECT_EQ(config.getMaxRoomHeight(), 6);
    EXPECT_EQ(config.getMinRightAngleLines(), 15);
    EXPECT_EQ(config.getMaxRightAngleLine(), 20);
    EXPECT_EQ(config.getMinAngleLineWidth(), 10);
    EXPECT_EQ(config.getMaxAngleLineWidth(), 30);
    EXPECT_EQ(config.getMinAngleLineHeight(), 3);
    EXPECT_EQ(config.getMaxAngleLineHeight(), 12);
    EXPECT_EQ(config.getMinDiagLines(), 20);
    EXPECT_EQ(config.getMaxDiagLines(), 30);
    EXPECT_EQ(config.getMinDiagLineWidth(), 10);
    EXPECT_EQ(config.getMaxDiagLineWidth(), 30);
    EXPECT_EQ(config.getMinDiagLineHeight(), 3);
    EXPECT_EQ(config.getMaxDiagLineHeight(), 10);
    EXPECT_EQ(config.getMinRandTrees(), 50);
    EXPECT_EQ(config.getMaxRandTrees(), 150);
    EXPECT_EQ(config.getMinSeeds(), 15);
    EXPECT_EQ(config.getMaxSeeds(), 30);
    // Everything else keeps its default.
    EXPECT_FALSE(config.getGenDebugMode());
    EXPECT_FALSE(config.getaGenDemoMode());
    EXPECT_EQ(config.getGenDemoModeLogFileName(), "demo.txt");
}

using Spawning = LevelsWorld;

TEST_F(Spawning, RefusesNoEnemiesOrNoOwl) {
    auto* owl = new OwlStandIn(40, 12);
    struct Case {
        int count;
        bv::Object* owl;
    };
    for (const Case& c : {Case{0, owl}, Case{-3, owl}, Case{2, nullptr}, Case{0, nullptr}}) {
        EXPECT_EQ(spawnEnemies(c.count, 30, c.owl), 0) << c.count;
    }
    EXPECT_EQ(world().objectsOfTypeCount("Enemy"), 0);
}

// A walled room of 13 x 13 tiles (columns 30 to 54, rows 5 to 17) with the owl in its
// middle, so the farthest tiles are 12 hops away and only the corners qualify (10 hops or
// more). The open window around the room is unreachable: spawning there would mean the
// search went through the trees.
TEST_F(Spawning, PlacesEnemiesFarFromTheOwlOnFreeTiles) {
    treeRing(28, 4, 56, 18);
    auto* owl = new OwlStandIn(42, 11);
    place<pellun::Seed>(30, 5);
    place<pellun::Seed>(32, 5);
    place<pellun::Seed>(54, 17);
    place<pellun::MapExit>(54, 5);

    const std::map<Tile, int> distance = hopDistances(tileOf(owl));
    int farthest = 0;
    for (const auto& [tile, hops] : distance) {
        farthest = std::max(farthest, hops);
    }
    ASSERT_EQ(farthest, 12);
    const int minimum = std::min(farthest, 10);

    std::set<Tile> taken = tilesOfType("Tree");
    for (const char* type : {"Seed", "mapExit", "Hero"}) {
        const std::set<Tile> more = tilesOfType(type);
        taken.insert(more.begin(), more.end());
    }
    std::set<Tile> allowed;
    for (const auto& [tile, hops] : distance) {
        if (hops >= minimum && taken.count(tile) == 0) {
            allowed.insert(tile);
        }
    }
    ASSERT_EQ(allowed.size(), 20u);

    // Enough rounds that a uniform pick reaches every allowed tile (missing one has a
    // chance of about 2 in a million).
    std::set<Tile> used;
    for (int round = 0; round < 100; round++) {
        ASSERT_EQ(spawnEnemies(3, 17, owl), 3);
        const bv::ObjectList enemies = world().objectsOfType("Enemy");
        ASSERT_EQ(enemies.getCount(), 3);
        std::set<Tile> thisRound;
        for (int i = 0; i < enemies.getCount(); i++) {
            const Tile tile = tileOf(enemies[i]);
            EXPECT_EQ(enemies[i]->getPosition(), at(tile.first, tile.second));
            EXPECT_EQ(allowed.count(tile), 1u) << tile.first << "," << tile.second;
            EXPECT_TRUE(thisRound.insert(tile).second) << "two enemies on one tile";
            EXPECT_EQ(dynamic_cast<pellun::Enemy*>(enemies[i])->getMoveInterval(), 17);
            used.insert(tile);
        }
        removeAll("Enemy");
    }
    EXPECT_EQ(used, allowed);
}

// Solid things of any size, off the tile grid, keep enemies off exactly the tiles where the
// owl would meet them by the world's own collision test, and off no others.
TEST_F(Spawning, OddShapedSolidsBlockExactlyTheTilesTheOwlWouldMeetThemOn) {
    treeRing(28, 4, 56, 18);
    auto* owl = new OwlStandIn(42, 11);
    const struct {
        bv::Solidness solidness;
        bv::Box box;
        bv::Vector position;
    } things[] = {
        // Wider than a tile, reaching across from one far corner tile to the next.
        {bv::HARD, bv::Box(bv::Vector(-0.5f, -0.25f), 3.2f, 1.5f), bv::Vector(31.3f, 5.6f)},
        // Narrow, over two tiles of the bottom-right corner; its top edge only touches the
        // tile above them, which stays free.
        {bv::SOFT, bv::Box(bv::Vector(0, 0), 0.5f, 2.0f), bv::Vector(54.5f, 16.0f)},
        // Not solid: blocks nothing.
        {bv::SPECTRAL, bv::Box(bv::Vector(0, 0), 30, 14), bv::Vector(29, 5)},
    };
    for (const auto& thing : things) {
        auto* object = new bv::Object();
        object->setSolidness(thing.solidness);
        object->setBox(thing.box);
        object->setPosition(thing.position);
    }

    std::set<Tile> allowed;
    for (const auto& [tile, hops] : hopDistances(tileOf(owl))) {
        if (hops >= 10 && world().getCollisions(owl, at(tile.first, tile.second)).isEmpty()) {
            allowed.insert(tile);
        }
    }
    ASSERT_EQ(allowed.size(), 17u)
        << "the wide thing takes five of the 24 far tiles, the narrow two";
    std::set<Tile> used;
    for (int round = 0; round < 100; round++) {
        ASSERT_EQ(spawnEnemies(3, 17, owl), 3);
        for (const Tile& tile : tilesOfType("Enemy")) {
            EXPECT_EQ(allowed.count(tile), 1u) << tile.first << "," << tile.second;
            used.insert(tile);
        }
        removeAll("Enemy");
    }
    EXPECT_EQ(used, allowed);
}

// A corridor of six tiles on row 10 (columns 20 to 30), the owl at its west end: the map
// never reaches 10 hops, so enemies spawn only on the farthest tile, 5 hops away.
class SmallMap : public LevelsWorld {
protected:
    void SetUp() override {
        LevelsWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        treeRing(18, 9, 32, 11);
        owl = new OwlStandIn(20, 10);
    }

    OwlStandIn* owl = nullptr;
};

TEST_F(SmallMap, GivesFewerEnemiesOnTheFarthestTile) {
    ASSERT_EQ(spawnEnemies(3, 12, owl), 1);
    EXPECT_EQ(tilesOfType("Enemy"), std::set<Tile>{Tile(30, 10)});
}

TEST_F(SmallMap, SeedsDoNotShortenTheSearch) {
    place<pellun::Seed>(24, 10);
    ASSERT_EQ(spawnEnemies(3, 12, owl), 1);
    EXPECT_EQ(tilesOfType("Enemy"), std::set<Tile>{Tile(30, 10)});
}

TEST_F(SmallMap, NoEnemyWhenTheFarthestTileIsTaken) {
    place<pellun::MapExit>(30, 10);
    EXPECT_EQ(spawnEnemies(3, 12, owl), 0);
    EXPECT_EQ(world().objectsOfTypeCount("Enemy"), 0);
}

TEST_F(SmallMap, OwlShutInByTreesGetsNoEnemies) {
    tree(22, 10);
    EXPECT_EQ(spawnEnemies(1, 12, owl), 0);
}

using MapRemoval = LevelsWorld;

TEST_F(MapRemoval, ClearMapTakesEveryMapObjectButNotTheOwlOrScreens) {
    auto* owl = new OwlStandIn(40, 12);
    tree(2, 1);
    place<pellun::Seed>(4, 1);
    place<pellun::MapExit>(6, 1);
    place<pellun::Ground>(8, 1);
    place<pellun::Enemy>(10, 1);
    (new bv::Object())->setType("mapBuilder");
    (new bv::Object())->setType("TitleScreen");
    const int before = world().AllObjectsCount();

    clearMap();
    // Only marked: the world deletes them at its next update.
    EXPECT_EQ(world().AllObjectsCount(), before);

    world().update();
    for (const char* type : {"Tree", "Ground", "Seed", "mapExit", "Enemy", "mapBuilder"}) {
        EXPECT_EQ(world().objectsOfTypeCount(type), 0) << type;
    }
    EXPECT_EQ(world().objectsOfTypeCount("TitleScreen"), 1);
    const bv::ObjectList owls = world().objectsOfType("Hero");
    ASSERT_EQ(owls.getCount(), 1);
    EXPECT_EQ(owls[0], owl);
}

TEST_F(MapRemoval, StartNewMapReplacesTheMapWithOneNewBuilder) {
    auto* owl = new OwlStandIn(40, 12);
    tree(2, 1);
    place<pellun::Seed>(4, 1);
    place<pellun::Enemy>(10, 1);
    auto* oldBuilder = new bv::Object();
    oldBuilder->setType("mapBuilder");

    // The builder refuses a missing owl; the old map goes all the same.
    EXPECT_EQ(startNewMap(nullptr), -1);
    startNewMap(owl);
    world().update();

    for (const char* type : {"Tree", "Seed", "Enemy"}) {
        EXPECT_EQ(world().objectsOfTypeCount(type), 0) << type;
    }
    const bv::ObjectList builders = world().objectsOfType("mapBuilder");
    ASSERT_EQ(builders.getCount(), 1);
    EXPECT_NE(dynamic_cast<pellun::MapBuilder*>(builders[0]), nullptr);
    EXPECT_EQ(world().objectsOfTypeCount("Hero"), 1);
}

} // namespace
