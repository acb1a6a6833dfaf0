#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pellun {

namespace mapTileIds {
// What one tile of a plan holds. FILLED only ever appears on zone finding's
// own working copy, never in a plan handed out.
enum mapTileId : std::int32_t { OPEN = 1, TREE = 2, SEED = 3, OWL = 4, EXIT = 5, FILLED = 6 };
} // namespace mapTileIds

// A plan is a vector of columns: plan[x][y], x left to right, y top row first.
using MapPlan = std::vector<std::vector<mapTileIds::mapTileId>>;

// The two-character picture of a tile (a game tile is two cells wide); empty
// for ids that have no picture.
inline std::string mapTileDebugText(mapTileIds::mapTileId id) {
    switch (id) {
    case mapTileIds::OPEN:
        return "..";
    case mapTileIds::TREE:
        return "##";
    case mapTileIds::SEED:
        return "@@";
    case mapTileIds::OWL:
        return "/\\";
    case mapTileIds::EXIT:
        return "EE";
    default:
        return "";
    }
}

} // namespace pellun
