// The plan check is the judge of the seed sweep (tools/mappreview) and of the
// generator's fuzz target, so it must catch each broken promise by itself.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"
#include "tools/PlanCheck.h"

namespace {

using pellun::MapPlan;

// Rows top first: '.' open, '#' tree, '@' seed, 'O' owl start, 'E' exit,
// '?' an id outside 1-5.
MapPlan planOf(const std::vector<std::string>& rows) {
    // Plans are indexed column first, plan[x][y], while the rows are text read as rows[y][x]. Four
    // characters by three rows give 4 columns of 3 tiles. There must be at least one row, and none
    // may be longer than the first, which sets the width.
    MapPlan plan(rows.front().size(), std::vector<pellun::mapTileIds::mapTileId>(rows.size()));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            // Trees are the starting value, so '#' and any character without a case of its own
            // become trees.
            pellun::mapTileIds::mapTileId id = pellun::mapTileIds::TREE;
            switch (rows[y][x]) {
            case '.':
                id = pellun::mapTileIds::OPEN;
                break;
            case '@':
                id = pellun::mapTileIds::SEED;
                break;
            case 'O':
                id = pellun::mapTileIds::OWL;
                break;
            case 'E':
                id = pellun::mapTileIds::EXIT;
                break;
            case '?':
                id = pellun::mapTileIds::FILLED;
                break;
            default:
                break;
            }
            plan[x][y] = id;
        }
    }
    return plan;
}

// Sets only the size and the seed range; other settings keep the defaults of the config.
pellun::MapGenConfig configFor(int width, int height, int minSeeds, int maxSeeds) {
    pellun::MapGenConfig config;
    config.setMapWidth(width);
    config.setMapHeight(height);
    config.setMinSeeds(minSeeds);
    config.setMaxSeeds(maxSeeds);
    return config;
}

TEST(PlanCheck, GoodPlanPassesAndEachBrokenPromiseIsNamed) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* expected; // a part of the answer; empty for a good plan
    };
    // Some plans break more than one promise, and the answer need only contain the expected part.
    // In "seed behind trees" the exit is cut off too. In "seed only reachable through the exit"
    // both seeds lie behind E, so the exit must count as reached but not as a way through.
    const std::vector<Case> cases = {
        {"good", {"O.@#", "#.@#", "#..E"}, ""},
        {"seed behind trees", {"O.@#", "####", "#@.E"}, "1 of 2 seeds unreachable"},
        {"seed only reachable through the exit", {"O.E@", "##.#", "#@.."}, "seeds unreachable"},
        {"exit walled off", {"O.@@", "####", "#..E"}, "exit unreachable"},
        {"two exits", {"O.@E", "#.@#", "#..E"}, "2 exits"},
        {"no owl", {"..@#", "#.@#", "#..E"}, "0 owl starts"},
        {"too many seeds", {"O@@@", "#.@#", "#..E"}, "4 seeds, outside 1..3"},
        {"no seeds", {"O..#", "#..#", "#..E"}, "0 seeds, outside 1..3"},
        {"foreign id", {"O.@#", "#?@#", "#..E"}, "holds id 6"},
    };
    const pellun::MapGenConfig config = configFor(4, 3, 1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = checkPlan(planOf(c.rows), config);
        // The good plan needs an exact comparison, because searching for an empty string succeeds
        // in any answer.
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(answer, "");
        } else {
            EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
        }
    }
}

TEST(PlanCheck, PlanOfTheWrongSizeIsRefused) {
    const MapPlan plan = planOf({"O.@#", "#.@#", "#..E"});
    // The plan is 4 by 3 and otherwise good. The first config differs only in width, the second
    // only in height, so each message is provoked separately.
    EXPECT_NE(checkPlan(plan, configFor(5, 3, 1, 3)).find("4 columns, expected 5"),
              std::string::npos);
    EXPECT_NE(checkPlan(plan, configFor(4, 4, 1, 3)).find("column 0 has 3 tiles, expected 4"),
              std::string::npos);
}

} // namespace
