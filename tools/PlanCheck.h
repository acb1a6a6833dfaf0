#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"

// Checks a finished plan against what the generator promises for its
// parameters: W columns of H tiles holding only open ground, trees, seeds, one
// owl start and one exit; between minSeeds and maxSeeds seeds; every seed and
// the exit reachable from the owl over open ground and seeds. Returns the
// first broken promise, or an empty text for a good plan.
inline std::string checkPlan(const pellun::MapPlan& plan, const pellun::MapGenConfig& config) {
    using namespace pellun::mapTileIds;
    const int width = config.getMapWidth();
    const int height = config.getMapHeight();
    if (static_cast<long long>(plan.size()) != width) {
        return "plan has " + std::to_string(plan.size()) + " columns, expected " +
               std::to_string(width);
    }
    long long seeds = 0;
    int owls = 0;
    int exits = 0;
    int owlX = 0;
    int owlY = 0;
    for (int x = 0; x < width; ++x) {
        if (static_cast<long long>(plan[x].size()) != height) {
            return "column " + std::to_string(x) + " has " + std::to_string(plan[x].size()) +
                   " tiles, expected " + std::to_string(height);
        }
        for (int y = 0; y < height; ++y) {
            switch (plan[x][y]) {
            case OPEN:
            case TREE:
                break;
            case SEED:
                ++seeds;
                break;
            case OWL:
                ++owls;
                owlX = x;
                owlY = y;
                break;
            case EXIT:
                ++exits;
                break;
            default:
                return "tile " + std::to_string(x) + "," + std::to_string(y) + " holds id " +
                       std::to_string(static_cast<int>(plan[x][y]));
            }
        }
    }
    if (owls != 1) {
        return std::to_string(owls) + " owl starts";
    }
    if (exits != 1) {
        return std::to_string(exits) + " exits";
    }
    if (seeds < config.getMinSeeds() || seeds > config.getMaxSeeds()) {
        return std::to_string(seeds) + " seeds, outside " + std::to_string(config.getMinSeeds()) +
               ".." + std::to_string(config.getMaxSeeds());
    }
    // Flood from the owl over the tiles it may step on; the exit is entered
    // but not walked through, as the owl leaves the map there.
    std::vector<char> seen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    std::vector<int> stack{owlX * height + owlY};
    seen[static_cast<std::size_t>(stack.back())] = 1;
    long long reachedSeeds = 0;
    bool reachedExit = false;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at / height;
        const int y = at % height;
        const mapTileId tile = plan[x][y];
        if (tile == EXIT) {
            reachedExit = true;
            continue;
        }
        reachedSeeds += tile == SEED ? 1 : 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                continue;
            }
            const int next = nx * height + ny;
            if (seen[static_cast<std::size_t>(next)] != 0 || plan[nx][ny] == TREE) {
                continue;
            }
            seen[static_cast<std::size_t>(next)] = 1;
            stack.push_back(next);
        }
    }
    if (reachedSeeds != seeds) {
        return std::to_string(seeds - reachedSeeds) + " of " + std::to_string(seeds) +
               " seeds unreachable from the owl";
    }
    if (!reachedExit) {
        return "exit unreachable from the owl";
    }
    return "";
}
