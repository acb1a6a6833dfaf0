#pragma once
#include <cstddef>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Vector.h"
#include "game/Levels.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"

namespace mapgentest {

using pellun::MapPlan;
using Tile = std::pair<int, int>;
using Tiles = std::vector<Tile>;

// The game's own parameters with a chosen seed (0 asks for a clock seed).
inline pellun::MapGenConfig gameConfigWithSeed(int seed) {
    pellun::MapGenConfig config = makeMapConfig();
    config.setRandomSeed(seed);
    return config;
}

// One character per tile: '.' open, '#' tree, '@' seed, 'O' owl, 'E' exit,
// 'F' filled. Rows are written top row first, as they are seen.
inline pellun::mapTileIds::mapTileId tileOf(char c) {
    switch (c) {
    case '.':
        return pellun::mapTileIds::OPEN;
    case '@':
        return pellun::mapTileIds::SEED;
    case 'O':
        return pellun::mapTileIds::OWL;
    case 'E':
        return pellun::mapTileIds::EXIT;
    case 'F':
        return pellun::mapTileIds::FILLED;
    default:
        return pellun::mapTileIds::TREE;
    }
}

inline char charOf(pellun::mapTileIds::mapTileId id) {
    switch (id) {
    case pellun::mapTileIds::OPEN:
        return '.';
    case pellun::mapTileIds::TREE:
        return '#';
    case pellun::mapTileIds::SEED:
        return '@';
    case pellun::mapTileIds::OWL:
        return 'O';
    case pellun::mapTileIds::EXIT:
        return 'E';
    case pellun::mapTileIds::FILLED:
        return 'F';
    }
    return '?';
}

inline MapPlan planFromRows(const std::vector<std::string>& rows) {
    MapPlan plan(rows.empty() ? 0 : rows.front().size());
    for (std::size_t x = 0; x < plan.size(); ++x) {
        for (const std::string& row : rows) {
            plan[x].push_back(tileOf(row[x]));
        }
    }
    return plan;
}

inline std::vector<std::string> rowsOf(const MapPlan& plan) {
    std::vector<std::string> rows(plan.empty() ? 0 : plan.front().size());
    for (const auto& column : plan) {
        for (std::size_t y = 0; y < rows.size() && y < column.size(); ++y) {
            rows[y] += charOf(column[y]);
        }
    }
    return rows;
}

inline Tiles tilesOf(const std::vector<bv::Vector>& points) {
    Tiles tiles;
    for (const bv::Vector& point : points) {
        tiles.emplace_back(static_cast<int>(point.getX()), static_cast<int>(point.getY()));
    }
    return tiles;
}

inline Tile tileOf(const bv::Vector& point) {
    return {static_cast<int>(point.getX()), static_cast<int>(point.getY())};
}

inline int countOf(const MapPlan& plan, pellun::mapTileIds::mapTileId id) {
    int count = 0;
    for (const auto& column : plan) {
        for (auto tile : column) {
            count += tile == id ? 1 : 0;
        }
    }
    return count;
}

inline Tiles tilesWith(const MapPlan& plan, pellun::mapTileIds::mapTileId id) {
    Tiles tiles;
    for (std::size_t x = 0; x < plan.size(); ++x) {
        for (std::size_t y = 0; y < plan[x].size(); ++y) {
            if (plan[x][y] == id) {
                tiles.emplace_back(static_cast<int>(x), static_cast<int>(y));
            }
        }
    }
    return tiles;
}

// Tiles the owl can reach from `start` hopping up, down, left and right over
// open ground and seeds; the exit counts as reached when it touches a
// reached tile (the owl leaves the level there, so it is no passage).
inline std::set<Tile> reachableFrom(const MapPlan& plan, Tile start) {
    std::set<Tile> reached{start};
    std::queue<Tile> pending;
    pending.push(start);
    auto inside = [&plan](int x, int y) {
        return x >= 0 && x < static_cast<int>(plan.size()) && y >= 0 &&
               y < static_cast<int>(plan[static_cast<std::size_t>(x)].size());
    };
    while (!pending.empty()) {
        const auto [x, y] = pending.front();
        pending.pop();
        const Tile neighbours[4] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const Tile& next : neighbours) {
            if (!inside(next.first, next.second) || reached.count(next) != 0) {
                continue;
            }
            const auto id =
                plan[static_cast<std::size_t>(next.first)][static_cast<std::size_t>(next.second)];
            if (id == pellun::mapTileIds::EXIT) {
                reached.insert(next);
            } else if (id == pellun::mapTileIds::OPEN || id == pellun::mapTileIds::SEED) {
                reached.insert(next);
                pending.push(next);
            }
        }
    }
    return reached;
}

// A builder readied for work on the test's thread: a debug store to read the
// messages from and the GENERATING_MAP stage, as during a real attempt.
class MapGenBuilderTest : public ::testing::Test {
protected:
    MapGenBuilderTest() { builder.prepareGeneration(pellun::MapGenConfig()); }

    std::vector<std::string> messages() { return builder.getDebugObject()->getErrorMessages(); }
    bool errorShown() {
        return builder.getCurrentMode() == pellun::GenerationStages::MAP_GENERATION_ERROR;
    }
    // Back to a clean attempt after an expected failure.
    void clearFailure() {
        builder.getDebugObject()->clearErrorMessages();
        builder.setCurrentMode(pellun::GenerationStages::GENERATING_MAP);
    }

    pellun::MapBuilder builder;
};

} // namespace mapgentest
