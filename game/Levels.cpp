#include "game/Levels.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Box.h"
#include "engine/DisplayManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Vector.h"
#include "engine/UniformDraw.h"
#include "engine/WorldManager.h"
#include "engine/utility.h"
#include "game/Enemy.h"
#include "game/ForestObjectMaker.h"
#include "game/RunSeed.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"

namespace {

// The owl's hop offsets, up, right, down, left: spawn distances are counted
// in the hops the player would need, not in cells.
constexpr int HOP_X[4] = {0, 2, 0, -2};
constexpr int HOP_Y[4] = {-1, 0, 1, 0};

// Enemies never spawn closer than this many hops when the map reaches that far.
constexpr int MIN_SPAWN_HOPS = 10;

constexpr int MAX_ENEMIES = 3;
constexpr int SLOWEST_ENEMY_FRAMES = 30;
constexpr int FASTEST_ENEMY_FRAMES = 9;

void removeObjectsOfType(const std::string& type) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::ObjectList found = world.objectsOfType(type);
    for (int i = 0; i < found.getCount(); i++) {
        world.markForDelete(found[i]);
    }
}

// Only marks: the world deletes them at its next update, never mid-frame.
void removeMap() {
    for (const char* type : {"Tree", "Ground", "Seed", "mapExit", "Enemy", "mapBuilder"}) {
        removeObjectsOfType(type);
    }
}

struct Tile {
    int x;
    int y;
};

// Far beyond any window, yet small enough that stepping from it cannot
// overflow.
constexpr double TILE_LIMIT = 1.0e6;

int roundCoordinate(float value) {
    // std::round takes halves away from zero.
    return static_cast<int>(
        std::clamp(std::round(static_cast<double>(value)), -TILE_LIMIT, TILE_LIMIT));
}

Tile roundToTile(bv::Vector position) {
    return {roundCoordinate(position.getX()), roundCoordinate(position.getY())};
}

bv::Vector tileVector(Tile tile) {
    return bv::Vector(static_cast<float>(tile.x), static_cast<float>(tile.y));
}

// The whole tiles from `low` to `high` that lie in 0 .. count - 1; false
// when there are none (or the bounds are not numbers).
bool tilesBetween(double low, double high, int count, int& first, int& last) {
    if (!(low <= high) || high < 0 || low > count - 1) {
        return false;
    }
    first = static_cast<int>(std::max(std::floor(low), 0.0));
    last = static_cast<int>(std::min(std::ceil(high), static_cast<double>(count - 1)));
    return true;
}

// For every tile of the window (indexed x * rows + y), whether the owl put
// there would meet something solid: what WorldManager::getCollisions answers
// for one tile, for the whole window in one pass over the world. Each solid
// object is tried, with the same box test, only against the tiles its box
// can reach; asking tile by tile took a pass over the whole forest for each.
std::vector<bool> tilesWithSolids(const bv::Object* owl, int columns, int rows) {
    std::vector<bool> met(static_cast<std::size_t>(columns) * rows, false);
    const bv::Box owlBox = owl->getBox();
    const double owlLeft = owlBox.getCorner().getX();
    const double owlTop = owlBox.getCorner().getY();
    const bv::ObjectList all = bv::WorldManager::getInstance().getAllObjects();
    for (int i = 0; i < all.getCount(); i++) {
        const bv::Object* other = all[i];
        if (other == owl || !other->isSolid()) {
            continue;
        }
        const bv::Box box = bv::getWorldBox(other);
        const double left = box.getCorner().getX();
        const double top = box.getCorner().getY();
        // A tile x meets the box only when owlLeft + x lies within
        // (left - owl width, left + box width); a tile more on each side
        // covers any rounding, and the box test below decides.
        int firstX = 0;
        int lastX = 0;
        int firstY = 0;
        int lastY = 0;
        if (!tilesBetween(left - owlLeft - owlBox.getHorizontal() - 1,
                          left + box.getHorizontal() - owlLeft + 1, columns, firstX, lastX) ||
            !tilesBetween(top - owlTop - owlBox.getVertical() - 1,
                          top + box.getVertical() - owlTop + 1, rows, firstY, lastY)) {
            continue;
        }
        for (int x = firstX; x <= lastX; x++) {
            for (int y = firstY; y <= lastY; y++) {
                const std::size_t cell = static_cast<std::size_t>(x) * rows + y;
                if (!met[cell] &&
                    bv::boxIntersectsBox(bv::getWorldBox(owl, tileVector({x, y})), box)) {
                    met[cell] = true;
                }
            }
        }
    }
    return met;
}

} // namespace

pellun::MapGenConfig makeMapConfig() {
    pellun::MapGenConfig config;
    config.setMapOrigin(bv::Vector(2, 0));
    config.setMapWidth(53);
    config.setMapHeight(26);
    config.setMapBorderThickness(2);
    config.setObjectsConstructedPerFrame(5000);
    config.setMapObjectWidth(2);
    config.setMapObjectHeight(1);
    config.setMapObjectAltitude(0);
    config.setTimeoutSeconds(60);
    // 0 asks for a new seed from the clock for every map.
    config.setRandomSeed(0);
    config.setMinRooms(4);
    config.setMaxRooms(6);
    config.setMinRoomWidth(4);
    config.setMaxRoomWidth(12);
    config.setMinRoomHeight(3);
    config.setMaxRoomHeight(6);
    config.setMinRightAngleLines(15);
    config.setMaxRightAngleLine(20);
    config.setMinRightAngleLineWidth(10);
    config.setMaxRightAngleLineWidth(30);
    config.setMinRightAngleLineHeight(3);
    config.setMaxRightAngleLineHeight(12);
    config.setMinDiagLines(20);
    config.setMaxDiagLine(30);
    config.setMinDiagLineWidth(10);
    config.setMaxDiagLineWidth(30);
    config.setMinDiagLineHeight(3);
    config.setMaxDiagLineHeight(10);
    config.setMinRandTrees(50);
    config.setMaxRandTrees(150);
    config.setMinSeeds(15);
    config.setMaxSeeds(30);
    return config;
}

int enemyCountForLevel(int level) {
    if (level < 2) {
        return 0;
    }
    return std::min(level / 2, MAX_ENEMIES);
}

int enemyMoveStepsForLevel(int level) {
    // Division truncates towards zero, so levels 0 and 1 give 0 and only
    // levels below -1 come out negative.
    const long long speedUps = std::max((static_cast<long long>(level) - 2) / 3, 0LL);
    return static_cast<int>(
        std::max<long long>(SLOWEST_ENEMY_FRAMES - 3 * speedUps, FASTEST_ENEMY_FRAMES));
}

int spawnEnemies(int count, int moveInterval, bv::Object* owl) {
    if (count < 1 || owl == nullptr) {
        return 0;
    }
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    const int columns = std::max(display.getHorizontal(), 0);
    const int rows = std::max(display.getVertical(), 0);
    const auto inWindow = [columns, rows](Tile t) {
        return t.x >= 0 && t.x < columns && t.y >= 0 && t.y < rows;
    };
    const auto cell = [rows](Tile t) { return static_cast<std::size_t>(t.x) * rows + t.y; };

    // Trees are the only walls of the search; trees outside the window
    // cannot matter, since the search never leaves it.
    std::vector<bool> tree(static_cast<std::size_t>(columns) * rows, false);
    const bv::ObjectList trees = world.objectsOfType("Tree");
    for (int i = 0; i < trees.getCount(); i++) {
        const Tile t = roundToTile(trees[i]->getPosition());
        if (inWindow(t)) {
            tree[cell(t)] = true;
        }
    }

    // Breadth-first search over owl hops; -1 marks a tile not reached.
    std::vector<int> distance(static_cast<std::size_t>(columns) * rows, -1);
    const Tile start = roundToTile(owl->getPosition());
    if (inWindow(start)) {
        distance[cell(start)] = 0;
    }
    std::deque<std::pair<Tile, int>> frontier;
    frontier.push_back({start, 0});
    int farthest = 0;
    while (!frontier.empty()) {
        const auto [here, hops] = frontier.front();
        frontier.pop_front();
        for (int direction = 0; direction < 4; direction++) {
            const Tile next{here.x + HOP_X[direction], here.y + HOP_Y[direction]};
            if (!inWindow(next) || tree[cell(next)] || distance[cell(next)] != -1) {
                continue;
            }
            distance[cell(next)] = hops + 1;
            farthest = std::max(farthest, hops + 1);
            frontier.push_back({next, hops + 1});
        }
    }
    const int minimum = std::max(std::min(farthest, MIN_SPAWN_HOPS), 1);

    // Tiles far enough away where the owl itself would meet nothing solid,
    // in ascending x, then y. Only enemies are added between rounds, so the
    // list is built once and each new enemy's tile is struck from it.
    const std::vector<bool> taken = tilesWithSolids(owl, columns, rows);
    std::vector<bv::Vector> candidates;
    for (int x = 0; x < columns; x++) {
        for (int y = 0; y < rows; y++) {
            const Tile t{x, y};
            if (distance[cell(t)] >= minimum && !taken[cell(t)]) {
                candidates.push_back(tileVector(t));
            }
        }
    }

    int created = 0;
    for (int round = 0; round < count && !candidates.empty(); round++) {
        const std::uint64_t pick = bv::drawUniform(pellun::spawnEngine(), std::uint64_t{0},
                                                   std::uint64_t{candidates.size() - 1});
        const bv::Vector where = candidates[static_cast<std::size_t>(pick)];
        auto* enemy = new pellun::Enemy();
        enemy->setPosition(where);
        enemy->setMoveInterval(moveInterval);
        created++;
        if (world.isStarted() && enemy->isSolid()) {
            const bv::Box occupied = bv::getWorldBox(enemy);
            std::erase_if(candidates, [owl, &occupied](bv::Vector tile) {
                return bv::boxIntersectsBox(bv::getWorldBox(owl, tile), occupied);
            });
        }
    }
    return created;
}

namespace {

// Tries of one map before the run gives up on it.
constexpr int MAX_MAP_TRIES = 5;
int triesOfThisMap = 0;
// The builder of the run's map, by id: another one's failure is not the run's.
unsigned long long runBuilderId = 0;

int startMap(bv::Object* owl, int seed) {
    removeMap();
    pellun::MapGenConfig config = makeMapConfig();
    config.setRandomSeed(seed);
    // The world owns the builder and deletes it with the next map removal.
    auto* builder = new pellun::MapBuilder(std::make_shared<pellun::ForestObjectMaker>());
    runBuilderId = builder->getId();
    return builder->startGenerateMap(config, owl);
}

// Whether the run's builder is the one that has just failed.
bool runBuilderFailed() {
    const bv::ObjectList builders = bv::WorldManager::getInstance().objectsOfType("mapBuilder");
    for (int i = 0; i < builders.getCount(); i++) {
        auto* builder = dynamic_cast<pellun::MapBuilder*>(builders[i]);
        if (builder != nullptr && builder->getId() == runBuilderId) {
            const auto stage = builder->getCurrentMode();
            return stage == pellun::GenerationStages::MAP_GENERATION_ERROR ||
                   stage == pellun::GenerationStages::MAP_BUILD_ERROR;
        }
    }
    return false;
}

} // namespace

int startNewMap(bv::Object* owl) {
    triesOfThisMap = 1;
    return startMap(owl, nextMapSeed());
}

int retryMap(bv::Object* owl) {
    if (!runBuilderFailed()) {
        return -1;
    }
    if (triesOfThisMap >= MAX_MAP_TRIES) {
        bv::LogManager::getInstance().writeLog("map generation failed %d times; not trying again",
                                               triesOfThisMap);
        return -1;
    }
    ++triesOfThisMap;
    bv::LogManager::getInstance().writeLog("map generation try %d of %d", triesOfThisMap,
                                           MAX_MAP_TRIES);
    return startMap(owl, currentMapSeed());
}

void clearMap() {
    removeMap();
}

void stopMapBuilding() {
    removeObjectsOfType("mapBuilder");
}
