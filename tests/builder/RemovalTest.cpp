// A builder removed before it has announced its map takes the objects it
// placed for that map with it, however it goes: marked for deletion, deleted,
// or deleted with everything else when the world shuts down. The player is
// never among them, and a map already announced belongs to the game.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GameManager.h"
#include "game/Tree.h"
#include "mapgen/MapObjectMaker.h"
#include "tests/builder/BuilderWorld.h"

namespace {

using namespace buildertest;

// One tile of border around an 8 × 4 plan: 60 tiles, twelve a frame, so
// the build takes five frames and can be caught part-way.
MapGenConfig slowBuild() {
    MapGenConfig config;
    config.setMapOrigin(bv::Vector(2.0f, 0.0f));
    config.setMapWidth(8);
    config.setMapHeight(4);
    config.setMapBorderThickness(1);
    config.setMapObjectWidth(2);
    config.setMapObjectHeight(1);
    config.setMapObjectAltitude(0);
    config.setObjectsConstructedPerFrame(12);
    return config;
}

MapPlan smallForest() {
    return planFromRows({"O.@..#..", "..#.@...", "@...#..E", "...@...."});
}

int mapObjectsInWorld() {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    return world.objectsOfTypeCount("Tree") + world.objectsOfTypeCount("Seed") +
           world.objectsOfTypeCount("mapExit");
}

class Removal : public BuilderWorld {
protected:
    // A builder handed the small forest and left at its first build step; no
    // worker is involved, so every frame from here on is one known step.
    MapBuilder* startBuilding(MapBuilder* builder, bv::Object* player) {
        const MapGenConfig config = slowBuild();
        EXPECT_EQ(builder->prepareGeneration(config), 0);
        EXPECT_EQ(builder->configureMapBuilding(config, smallForest(), player), 0);
        builder->setCurrentMode(Stage::BUILDING_MAP);
        return builder;
    }

    // Runs frames until the builder reaches `stage` (or a frame limit passes).
    bool runUntilStage(MapBuilder* builder, Stage::GenerationStage stage) {
        for (int i = 0; i < 20 && builder->getCurrentMode() != stage; ++i) {
            frame();
        }
        return builder->getCurrentMode() == stage;
    }
};

struct RemovalCase {
    const char* when;
    Stage::GenerationStage stage;
    bool deleted; // deleted outright rather than marked for deletion
};

// Part-way through, with every tile built, and with the owl already added to
// the map's list for the done event: in each the objects go and the owl stays.
TEST_F(Removal, ABuilderRemovedBeforeItsDoneEventLeavesNoneOfItsObjects) {
    const std::vector<RemovalCase> cases = {
        {"part-way through the build", Stage::BUILDING_MAP, false},
        {"part-way through the build", Stage::BUILDING_MAP, true},
        {"with every tile built", Stage::MAP_BUILDING_DONE, false},
        {"with every tile built", Stage::MAP_BUILDING_DONE, true},
        {"with the done event ready to send", Stage::SENDING_EVENT, false},
        {"with the done event ready to send", Stage::SENDING_EVENT, true},
    };
    for (const RemovalCase& removal : cases) {
        SCOPED_TRACE(std::string(removal.when) + (removal.deleted ? ", deleted" : ", marked"));
        bv::Object* owl = makeOwl();
        // The game's own tree, not the builder's: it must stay.
        auto* gamesTree = new pellun::Tree(bv::Vector(60.0f, 25.0f));
        MapBuilder* builder = startBuilding(new MapBuilder(forestObjects()), owl);
        frame();
        ASSERT_TRUE(runUntilStage(builder, removal.stage));
        ASSERT_GT(mapObjectsInWorld(), 1);
        if (removal.stage == Stage::BUILDING_MAP) {
            ASSERT_FALSE(builder->getBuildState().getFinished());
        }

        if (removal.deleted) {
            delete builder;
        } else {
            world().markForDelete(builder);
        }
        world().update();
        EXPECT_EQ(world().objectsOfTypeCount("mapBuilder"), 0);
        EXPECT_EQ(mapObjectsInWorld(), 1) << "only the game's own tree should be left";
        EXPECT_TRUE(world().isInWorld(gamesTree));
        EXPECT_TRUE(world().isInWorld(owl)) << "the player went with the map";
        for (int i = 0; i < 5; ++i) {
            frame();
        }
        EXPECT_TRUE(listener->reports.empty());

        world().markForDelete(owl);
        world().markForDelete(gamesTree);
        world().update();
    }
}

// Once announced, the map is the game's: removing the builder then takes
// nothing, not even after the owl has collected some of it (those objects
// are gone, and the builder must not so much as look at them).
TEST_F(Removal, AfterTheDoneEventRemovingTheBuilderRemovesNothingOfTheMap) {
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "marked");
        listener->reports.clear();
        bv::Object* owl = makeOwl();
        MapBuilder* builder = startBuilding(new MapBuilder(forestObjects()), owl);
        ASSERT_TRUE(runUntilReports(1));
        ASSERT_EQ(builder->getCurrentMode(), Stage::DONE);
        const std::vector<bv::Object*> map = listener->reports[0].objects;
        ASSERT_GT(map.size(), 2u);

        const bv::ObjectList seeds = world().objectsOfType("Seed");
        ASSERT_GT(seeds.getCount(), 0);
        bv::Object* collected = seeds[0];
        world().markForDelete(collected);
        world().update();

        if (deleted) {
            delete builder;
        } else {
            world().markForDelete(builder);
        }
        world().update();
        for (bv::Object* object : map) {
            if (object != collected) {
                EXPECT_TRUE(world().isInWorld(object));
            }
        }
        EXPECT_EQ(mapObjectsInWorld(), static_cast<int>(map.size()) - 2);

        for (bv::Object* object : map) {
            if (object != collected) {
                world().markForDelete(object);
            }
        }
        world().update();
    }
}

// Counts what becomes of the objects a builder makes: how many were made,
// how many destroyed, and how many of those after the builder itself.
struct Tally {
    int made = 0;
    int destroyed = 0;
    int destroyedAfterBuilder = 0;
    bool builderGone = false;
};

class TalliedObject : public bv::Object {
public:
    TalliedObject(std::shared_ptr<Tally> tally, const char* type) : tally(std::move(tally)) {
        setType(type);
        ++this->tally->made;
    }
    ~TalliedObject() override {
        ++tally->destroyed;
        if (tally->builderGone) {
            ++tally->destroyedAfterBuilder;
        }
    }

private:
    std::shared_ptr<Tally> tally;
};

class TalliedMaker : public pellun::MapObjectMaker {
public:
    explicit TalliedMaker(std::shared_ptr<Tally> tally) : tally(std::move(tally)) {}
    bv::Object* makeObject(Tile::mapTileId tile) override {
        return new TalliedObject(tally, tile == Tile::TREE ? "Tree" : "Seed");
    }

private:
    std::shared_ptr<Tally> tally;
};

// Notes the moment its own destructor starts, before the builder's part of
// the destruction runs.
class TalliedBuilder : public MapBuilder {
public:
    explicit TalliedBuilder(const std::shared_ptr<Tally>& tally)
        : MapBuilder(std::make_shared<TalliedMaker>(tally)), tally(tally) {}
    ~TalliedBuilder() override { tally->builderGone = true; }

private:
    std::shared_ptr<Tally> tally;
};

// The shut-down deletes objects one at a time, in an order of its own. Every
// object the builder made is destroyed exactly once, whether the builder goes
// before them (and removes them itself) or after them (and must not touch
// them). The address sanitizer build turns any slip into a report.
TEST_F(Removal, WorldShutDownMidBuildDestroysEveryObjectOnce) {
    for (const bool builderFirst : {true, false}) {
        SCOPED_TRACE(builderFirst ? "the builder goes first" : "its objects go first");
        if (!builderFirst) {
            ASSERT_EQ(bv::GameManager::getInstance().startUp(false), 0);
            loadResources();
        }
        // With the world empty the builder is the first object it deletes;
        // behind other objects it is among the last, as the shut-down fills
        // each freed place with the newest object.
        if (builderFirst) {
            delete listener;
            listener = nullptr;
            ASSERT_EQ(world().AllObjectsCount(), 0);
        } else {
            new bv::Object();
        }
        auto tally = std::make_shared<Tally>();
        auto* builder = new TalliedBuilder(tally);
        bv::Object* owl = makeOwl();
        startBuilding(builder, owl);
        frame();
        frame();
        ASSERT_EQ(builder->getCurrentMode(), Stage::BUILDING_MAP);
        ASSERT_GT(tally->made, 1);
        // One of them already marked, as a collected seed would be.
        world().markForDelete(world().objectsOfType("Seed")[0]);

        bv::GameManager::getInstance().shutDown();
        EXPECT_TRUE(tally->builderGone);
        EXPECT_EQ(tally->destroyed, tally->made);
        EXPECT_EQ(tally->destroyedAfterBuilder, builderFirst ? tally->made : 0)
            << "the shut-down's order was not the one this case is about";
    }
}

// Objects whose storage is reused for the next one made, the way the heap
// hands a freed block straight to the next allocation of its size: a pointer
// alone cannot tell such objects apart.
class Recycled : public bv::Object {
public:
    explicit Recycled(const char* type) { setType(type); }

    static void* operator new(std::size_t size) {
        if (spare().empty()) {
            return ::operator new(size);
        }
        void* storage = spare().back();
        spare().pop_back();
        return storage;
    }
    static void operator delete(void* storage) { spare().push_back(storage); }
    static void releaseSpare() {
        for (void* storage : spare()) {
            ::operator delete(storage);
        }
        spare().clear();
    }

private:
    static std::vector<void*>& spare() {
        static std::vector<void*> blocks;
        return blocks;
    }
};

class RecyclingMaker : public pellun::MapObjectMaker {
public:
    bv::Object* makeObject(Tile::mapTileId tile) override {
        return new Recycled(tile == Tile::TREE ? "Tree" : "Seed");
    }
};

class RemovalWithReuse : public Removal {
protected:
    void TearDown() override {
        Removal::TearDown();
        Recycled::releaseSpare();
    }
};

// A built object removed by the game mid-build hands its storage on. When
// the game's next object takes it, the builder must leave that object alone;
// when the builder's own next object takes it, that one is the builder's.
TEST_F(RemovalWithReuse, AnObjectAtTheAddressOfOneTheBuilderMadeIsRemovedOnlyIfItMadeIt) {
    for (const bool builderReuses : {false, true}) {
        SCOPED_TRACE(builderReuses ? "the builder's next object" : "the game's next object");
        bv::Object* owl = makeOwl();
        MapBuilder* builder =
            startBuilding(new MapBuilder(std::make_shared<RecyclingMaker>()), owl);
        frame();
        ASSERT_EQ(builder->getCurrentMode(), Stage::BUILDING_MAP);
        // The newest object it made: a border tree.
        const bv::ObjectList built = builder->getBuildState().getCurrentMapObjects();
        bv::Object* removed = built[built.getCount() - 1];
        world().markForDelete(removed);
        world().update();

        if (builderReuses) {
            frame();
            ASSERT_TRUE(world().isInWorld(removed))
                << "the builder's next object took other storage";
        } else {
            ASSERT_EQ(new Recycled("Tree"), removed) << "the game's object took other storage";
        }
        bv::Object* successor = removed;

        world().markForDelete(builder);
        world().update();
        EXPECT_EQ(world().isInWorld(successor), !builderReuses);
        EXPECT_EQ(mapObjectsInWorld(), builderReuses ? 0 : 1);
        EXPECT_TRUE(world().isInWorld(owl));

        world().markForDelete(owl);
        if (!builderReuses) {
            world().markForDelete(successor);
        }
        world().update();
    }
}

} // namespace
