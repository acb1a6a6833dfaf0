// The hand-over of a plan to the build and the per-frame build itself: what
// the check refuses, where every object of the full world lands, and how the
// tile budget spreads the walk over frames.
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/Tree.h"
#include "mapgen/MapBuildStateObject.h"
#include "tests/builder/BuilderWorld.h"

namespace {

using namespace buildertest;

// A small, valid hand-over: a 4 × 3 plan, one tile of border, tiles of two
// cells by one, built a whole world per call.
MapGenConfig smallBuild() {
    MapGenConfig config;
    config.setMapOrigin(bv::Vector(2.0f, 0.0f));
    config.setMapWidth(4);
    config.setMapHeight(3);
    config.setMapBorderThickness(1);
    config.setMapObjectWidth(2);
    config.setMapObjectHeight(1);
    config.setMapObjectAltitude(0);
    config.setObjectsConstructedPerFrame(5000);
    return config;
}

struct HandOverCase {
    const char* name;
    std::function<void(MapGenConfig&)> change;
    MapPlan plan;
    // The whole message, or its start for the checks whose wording after the
    // numbers is ours to choose.
    std::string message;
    bool prefixOnly;
};

class HandOver : public BuilderWorld {
protected:
    void SetUp() override {
        BuilderWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        builder = new MapBuilder();
        // A synchronous attempt gives the builder its debug store.
        ASSERT_EQ(builder->prepareGeneration(smallBuild()), 0);
        owl = makeOwl();
    }

    std::vector<std::string> messages() { return builder->getDebugObject()->getErrorMessages(); }

    MapBuilder* builder = nullptr;
    bv::Object* owl = nullptr;
};

TEST_F(HandOver, RefusesBadParametersAndPlansWithOneMessageEach) {
    const MapPlan good = openPlan(4, 3);
    const std::vector<HandOverCase> cases = {
        {"width 0", [](MapGenConfig& c) { c.setMapWidth(0); }, good,
         "buildMap: error 1 invalid play area width of: 0!", false},
        {"height 0", [](MapGenConfig& c) { c.setMapHeight(0); }, good,
         "buildMap: error 2 invalid play area height of: 0!", false},
        {"width and height 0: the first check wins",
         [](MapGenConfig& c) {
             c.setMapWidth(0);
             c.setMapHeight(0);
         },
         good, "buildMap: error 1 invalid play area width of: 0!", false},
        {"border -1", [](MapGenConfig& c) { c.setMapBorderThickness(-1); }, good,
         "buildMap: error 3 invalid border thickness of: -1!", false},
        {"tile width 0", [](MapGenConfig& c) { c.setMapObjectWidth(0); }, good,
         "buildMap: error 4 invalid tile width of: 0!", false},
        {"tile height 0", [](MapGenConfig& c) { c.setMapObjectHeight(0); }, good,
         "buildMap: error 5 invalid tile height of: 0!", false},
        {"altitude 5", [](MapGenConfig& c) { c.setMapObjectAltitude(5); }, good,
         "buildMap: error 6 invalid object altitude of: 5", true},
        {"altitude -1", [](MapGenConfig& c) { c.setMapObjectAltitude(-1); }, good,
         "buildMap: error 6 invalid object altitude of: -1", true},
        {"too few columns", [](MapGenConfig&) {}, openPlan(3, 3),
         "buildMap: error 7 invalid map x size of: 3 configured width: 4!", false},
        {"0 objects per frame", [](MapGenConfig& c) { c.setObjectsConstructedPerFrame(0); }, good,
         "buildMap: error 8 invalid per frame object construction count, must be at least one, "
         "give count of: 0!",
         false},
        {"a short column", [](MapGenConfig&) {},
         [] {
             MapPlan plan = openPlan(4, 3);
             plan[2].pop_back();
             return plan;
         }(),
         "buildMap: error 9 invalid map y size of: 2 at map x: 2", true},
        {"a long column past the width", [](MapGenConfig&) {},
         [] {
             MapPlan plan = openPlan(5, 3);
             plan[4].push_back(Tile::OPEN);
             return plan;
         }(),
         "buildMap: error 9 invalid map y size of: 4 at map x: 4", true},
        // Every border tile becomes a tree: a border this thick would ask for
        // hundreds of millions of them, and one as thick as an int holds
        // would overflow the size arithmetic.
        {"border 10,000", [](MapGenConfig& c) { c.setMapBorderThickness(10000); }, good,
         "buildMap: error 10 map too large with its border! border thickness: 10000 built size: "
         "20004 x 20003 tiles, most tiles: 4000000!",
         false},
        {"border as large as an int",
         [](MapGenConfig& c) { c.setMapBorderThickness(std::numeric_limits<int>::max()); }, good,
         "buildMap: error 10 map too large with its border! border thickness: 2147483647", true},
        {"a border one tile too thick for a large plan",
         [](MapGenConfig& c) {
             c.setMapWidth(3996);
             c.setMapHeight(996);
             c.setMapBorderThickness(3); // 2 would make exactly the most tiles
         },
         openPlan(3996, 996),
         "buildMap: error 10 map too large with its border! border thickness: 3 built size: 4002 "
         "x 1002 tiles, most tiles: 4000000!",
         false},
    };
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        builder->getDebugObject()->clearErrorMessages();
        builder->setCurrentMode(Stage::WAITING_FOR_BUILD_START);
        MapGenConfig config = smallBuild();
        c.change(config);

        EXPECT_EQ(builder->configureMapBuilding(config, c.plan, owl), -1);
        EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_BUILD_ERROR);
        const std::vector<std::string> queued = messages();
        ASSERT_EQ(queued.size(), 1u);
        if (c.prefixOnly) {
            EXPECT_EQ(queued[0].rfind(c.message, 0), 0u) << queued[0];
            EXPECT_EQ(queued[0].back(), '!') << queued[0];
        } else {
            EXPECT_EQ(queued[0], c.message);
        }
        // A refused hand-over leaves the build state as it was.
        EXPECT_EQ(builder->getBuildState().getMapWidth(), 0);
        EXPECT_EQ(builder->getBuildState().getPlayer(), nullptr);
    }
    EXPECT_EQ(world().objectsOfTypeCount("Tree"), 0);
}

TEST_F(HandOver, AcceptsExtraColumnsAndNoBorderAndFillsTheState) {
    MapGenConfig config = smallBuild();
    config.setMapBorderThickness(0);
    config.setMapObjectAltitude(3);
    config.setMapOrigin(bv::Vector(4.0f, 1.0f));
    config.setObjectsConstructedPerFrame(7);
    const MapPlan plan = openPlan(6, 3);

    ASSERT_EQ(builder->configureMapBuilding(config, plan, owl), 0);
    EXPECT_TRUE(builder->getDebugObject()->errorMessageQueueEmpty());
    EXPECT_EQ(builder->getCurrentMode(), Stage::GENERATING_MAP);
    const pellun::MapBuildStateObject& state = builder->getBuildState();
    EXPECT_EQ(state.getFullWorldWidth(), 4);
    EXPECT_EQ(state.getFullWorldHeight(), 3);
    EXPECT_EQ(state.getAltitude(), 3);
    EXPECT_EQ(state.getObjectSpawnPerFrame(), 7);
    EXPECT_EQ(state.getTileWidth(), 2);
    EXPECT_EQ(state.getTileHeigth(), 1);
    EXPECT_EQ(state.getMapOrigin(), bv::Vector(4.0f, 1.0f));
    EXPECT_EQ(state.getPlayer(), owl);
    EXPECT_EQ(state.getMapPlan(), plan);
    EXPECT_FALSE(state.getFinished());
    EXPECT_EQ(state.getCurrentX(), 0);
    EXPECT_EQ(state.getCurrentY(), 0);
}

// The game's own parameters: a 53 × 26 plan with two tiles of border from
// origin (2, 0), built in one call.
TEST_F(HandOver, GameBorderMakesTwoRingsOfTreesAroundThePlan) {
    MapPlan plan = openPlan(53, 26);
    plan[0][0] = Tile::OWL;
    plan[52][25] = Tile::SEED;
    plan[10][5] = Tile::EXIT;
    plan[30][12] = Tile::TREE;
    ASSERT_EQ(builder->configureMapBuilding(makeMapConfig(), plan, owl), 0);
    builder->setCurrentMode(Stage::BUILDING_MAP);

    // The build walks whatever state it is given: here a copy of the one the
    // hand-over filled.
    pellun::MapBuildStateObject state = builder->getBuildState();
    EXPECT_EQ(builder->buildMapV2(state), 0);
    EXPECT_EQ(state.getFullWorldWidth(), 57);
    EXPECT_EQ(state.getFullWorldHeight(), 30);
    EXPECT_TRUE(state.getFinished());
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_BUILDING_DONE);

    // Every full-world tile (x, y) stands at (2 + 2x, y).
    std::set<std::pair<int, int>> treeTiles;
    const bv::ObjectList trees = world().objectsOfType("Tree");
    for (int i = 0; i < trees.getCount(); ++i) {
        const bv::Vector p = trees[i]->getPosition();
        const int x = static_cast<int>(p.getX());
        ASSERT_EQ((x - 2) % 2, 0) << x;
        treeTiles.insert({(x - 2) / 2, static_cast<int>(p.getY())});
        EXPECT_EQ(trees[i]->getAltitude(), 0);
    }
    std::set<std::pair<int, int>> expected;
    for (int x = 0; x < 57; ++x) {
        for (int y = 0; y < 30; ++y) {
            if (x < 2 || x >= 55 || y < 2 || y >= 28) {
                expected.insert({x, y});
            }
        }
    }
    expected.insert({32, 14});
    EXPECT_EQ(treeTiles, expected);
    EXPECT_EQ(treeTiles.count({56, 29}), 1u);
    bool column56AtX114 = false;
    for (int i = 0; i < trees.getCount(); ++i) {
        column56AtX114 = column56AtX114 || trees[i]->getPosition() == bv::Vector(114.0f, 0.0f);
    }
    EXPECT_TRUE(column56AtX114);

    const bv::ObjectList seeds = world().objectsOfType("Seed");
    ASSERT_EQ(seeds.getCount(), 1);
    EXPECT_EQ(seeds[0]->getPosition(), bv::Vector(110.0f, 27.0f));
    const bv::ObjectList exits = world().objectsOfType("mapExit");
    ASSERT_EQ(exits.getCount(), 1);
    EXPECT_EQ(exits[0]->getPosition(), bv::Vector(26.0f, 7.0f));
    EXPECT_EQ(owl->getPosition(), bv::Vector(6.0f, 2.0f));
    // The build lists what it made; the owl joins the list only at the end.
    EXPECT_EQ(state.getCurrentMapObjects().getCount(), trees.getCount() + 2);
    EXPECT_FALSE(state.getCurrentMapObjects().objectsOfTypeCount("Hero") > 0);
}

// With one tile per call a 6 × 5 full world takes exactly 30 calls; the owl's
// tile counts like any other, and the stage turns in the call of the last tile.
TEST_F(HandOver, OneTilePerCallTakesOneCallPerFullWorldTile) {
    MapGenConfig config = smallBuild();
    config.setObjectsConstructedPerFrame(1);
    const MapPlan plan = planFromRows({"O.@.", "#E..", "...."});
    ASSERT_EQ(builder->configureMapBuilding(config, plan, owl), 0);
    builder->setCurrentMode(Stage::BUILDING_MAP);
    const pellun::MapBuildStateObject& state = builder->getBuildState();
    ASSERT_EQ(state.getFullWorldWidth() * state.getFullWorldHeight(), 30);

    const bv::EventStep step(1);
    for (int call = 1; call <= 30; ++call) {
        ASSERT_FALSE(state.getFinished()) << call;
        ASSERT_EQ(builder->getCurrentMode(), Stage::BUILDING_MAP) << call;
        EXPECT_EQ(builder->eventHandler(&step), 1);
        if (call == 8) {
            // Row 1, column 1 is the owl's tile: placed there, nothing built.
            EXPECT_EQ(owl->getPosition(), bv::Vector(4.0f, 1.0f));
            EXPECT_EQ(state.getCurrentMapObjects().getCount(), 7);
        }
    }
    EXPECT_TRUE(state.getFinished());
    EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_BUILDING_DONE);
    // 18 border trees, one plan tree, one seed, one exit.
    EXPECT_EQ(state.getCurrentMapObjects().getCount(), 21);
    EXPECT_EQ(world().objectsOfTypeCount("Tree"), 19);

    // A finished cursor stays where it is.
    pellun::MapBuildStateObject copy = state;
    EXPECT_EQ(copy.advanceCursor(), -1);
    EXPECT_EQ(copy.getCurrentX(), state.getCurrentX());
    EXPECT_EQ(copy.getCurrentY(), state.getCurrentY());
    EXPECT_EQ(copy.getCurrentGlobalPos(), state.getCurrentGlobalPos());
    EXPECT_EQ(static_cast<int>(copy.getValueAtCurrentPosition()), 0);
}

TEST_F(HandOver, BudgetSpreadsTheWalkRowByRowOverCalls) {
    MapGenConfig config = smallBuild();
    config.setObjectsConstructedPerFrame(5);
    ASSERT_EQ(builder->configureMapBuilding(config, openPlan(4, 3), owl), 0);
    pellun::MapBuildStateObject state = builder->getBuildState();

    EXPECT_EQ(builder->buildMapV2(state), 0);
    EXPECT_EQ(state.getCurrentX(), 5);
    EXPECT_EQ(state.getCurrentY(), 0);
    EXPECT_EQ(state.getCurrentMapObjects().getCount(), 5);
    EXPECT_EQ(builder->buildMapV2(state), 0);
    // Second call: the last tile of row 0 then four of row 1.
    EXPECT_EQ(state.getCurrentX(), 4);
    EXPECT_EQ(state.getCurrentY(), 1);
    EXPECT_EQ(state.getTrueCursorPos(), bv::Vector(10.0f, 1.0f));
    // Row 1 is border, open, open, open, open, border: 7 trees so far.
    EXPECT_EQ(state.getCurrentMapObjects().getCount(), 7);
    EXPECT_FALSE(state.getFinished());
}

TEST_F(HandOver, InvalidTileRemovesWhatWasBuiltAndKeepsTheOwlWhereItWasPut) {
    for (const char bad : {'6', '0'}) {
        SCOPED_TRACE(bad);
        builder->getDebugObject()->clearErrorMessages();
        owl->setPosition(bv::Vector(100.0f, 20.0f));
        std::vector<std::string> rows = {"O.@.", "#E..", "...."};
        rows[2][1] = bad;
        ASSERT_EQ(builder->configureMapBuilding(smallBuild(), planFromRows(rows), owl), 0);
        builder->setCurrentMode(Stage::BUILDING_MAP);
        pellun::MapBuildStateObject state = builder->getBuildState();

        EXPECT_EQ(builder->buildMapV2(state), -1);
        EXPECT_EQ(builder->getCurrentMode(), Stage::MAP_BUILD_ERROR);
        EXPECT_EQ(messages(), std::vector<std::string>{
                                  std::string("buildMapV2: error 0 invalid tile id! values: id "
                                              "Value: ") +
                                  bad + "!"});
        EXPECT_EQ(owl->getPosition(), bv::Vector(4.0f, 1.0f));
        EXPECT_FALSE(state.getFinished());
        // Marked only: the world deletes them at its next update.
        world().update();
        for (const char* type : {"Tree", "Seed", "mapExit"}) {
            EXPECT_EQ(world().objectsOfTypeCount(type), 0) << type;
        }
        EXPECT_EQ(world().objectsOfTypeCount("Hero"), 1);
    }
}

TEST_F(HandOver, DestroyMapMarksEveryObjectOfTheList) {
    bv::ObjectList list;
    list.insert(new pellun::Tree(bv::Vector(2.0f, 2.0f)));
    list.insert(new pellun::Seed());
    list.insert(new pellun::MapExit());
    EXPECT_EQ(builder->destroyMap(list), 0);
    EXPECT_EQ(world().objectsOfTypeCount("Tree"), 1);
    world().update();
    for (const char* type : {"Tree", "Seed", "mapExit"}) {
        EXPECT_EQ(world().objectsOfTypeCount(type), 0) << type;
    }
}

} // namespace
