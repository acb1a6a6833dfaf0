// Putting things onto open ground: random picks of tiles, the repair that
// opens more ground when there is too little, scattering trees and seeds, and
// placing the exit and the owl's start without cutting anything off.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "mapgen/MapBuilder.h"

namespace pellun {

using mapTileIds::mapTileId;

// The message heads of one sprinkling operation (trees or seeds).
struct MapBuilder::SprinkleTexts {
    // This text and listFailed are reported as they stand. The other heads are built up with
    // numbers in sprinkleValue.
    std::string emptyMap;
    std::string listFailed;
    // The number of free tiles follows directly, then countLabel and the requested count, so both
    // texts bring their own spacing.
    std::string tooLittleSpace;
    std::string countLabel;
    // Completed with the number of columns first and the offending x after it.
    std::string xOutside;
    // Completed with the x of the column first, then that column's height and the offending y,
    // because the height limit depends on the column.
    std::string yOutside;
};

namespace {

std::string str(long long value) {
    return std::to_string(value);
}

// Defines the ground that placeExit keeps connected. Seeds lie on ground that can be crossed, so
// they count like open tiles, while a tile with any other id acts as a wall.
bool isWalkable(mapTileId id) {
    return id == mapTileIds::OPEN || id == mapTileIds::SEED;
}

// About a millisecond of pair distances between two looks at the time limit.
constexpr std::size_t PAIRS_PER_TIME_CHECK = 1 << 20;

} // namespace

// Gathers the tiles carrying the id and shuffles them, so a caller that takes the first n entries
// gets n random tiles without drawing any of them twice. Finding no tile is reported as a failure,
// not handed back as a normal empty result.
MapBuilder::CoordinateList MapBuilder::getRandomCoordListOfValue(const MapPlan& plan,
                                                                 mapTileId id) {
    if (plan.empty()) {
        reportFailure("generateRandomOpenCoordList: error 0 empty map!");
        return {};
    }
    CoordinateList list = findCoordsOfValue(plan, id);
    // The mode is what tells a failed search from one that found nothing, so it is read before the
    // list is judged. An error mode that was already set before the call stops the method here
    // too.
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("generateRandomOpenCoordList: error 1 retreive empty space failed!");
        return {};
    }
    if (list.empty()) {
        reportFailure("generateRandomOpenCoordList: error 2 no open space!");
        return {};
    }
    shuffleCoordinates(list);
    return list;
}

// Draws one index instead of shuffling the whole list. The (0, 0) returned on failure looks like
// an ordinary tile position, so a caller has to read the generation mode before using the result,
// as placeOwl does.
bv::Vector MapBuilder::getRandomCoordOfValue(const MapPlan& plan, mapTileId id) {
    if (plan.empty()) {
        reportFailure("generateRandomOpenCoord: error 0 empty map!");
        return bv::Vector(0.0f, 0.0f);
    }
    const CoordinateList list = findCoordsOfValue(plan, id);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("generateRandomOpenCoord: error 1 retreive empty space failed!");
        return bv::Vector(0.0f, 0.0f);
    }
    if (list.empty()) {
        reportFailure("generateRandomOpenCoord: error 2 no open space!");
        return bv::Vector(0.0f, 0.0f);
    }
    // The empty list has been turned away above, so the upper bound cannot drop below 0. A list of
    // 5 tiles draws from the indices 0 to 4.
    const int pick = getRandom(0, static_cast<int>(list.size()) - 1);
    return list[static_cast<std::size_t>(pick)];
}

// For 10 seeds the result is 12. For 0 seeds it is 2, which ensureSpace refuses as its needed
// value, so a result meant for that method requires at least one seed.
int MapBuilder::calculateNeededOpenSpaces(int seedCount) {
    // One tile per seed, one for the exit and one for the owl's start.
    return seedCount + 2;
}

// Measures a pair by |dx| + |dy|, the length of a path that runs along the axes. Tiles (2, 3) and
// (5, 7) are 3 + 4 = 7 apart here.
CoordinatePair MapBuilder::findAngleLineClosestToDistance(const MapPlan& plan, int distance,
                                                          mapTileId id) {
    return findPairClosestToDistance(plan, distance, id, false);
}

// Measures a pair by the straight line between the tiles, so (2, 3) and (5, 7) are 5 apart here,
// not 7 as in the axis measure.
CoordinatePair MapBuilder::findDiagLineClosestToDistance(const MapPlan& plan, int distance,
                                                         mapTileId id) {
    return findPairClosestToDistance(plan, distance, id, true);
}

// Tries the pairs of tiles with the given id and keeps the one whose distance differs least from
// the wanted one. The result is the best available, not necessarily an exact match: if the
// farthest tiles are 8 apart and 20 is wanted, a pair 8 apart comes back. The work grows with the
// square of the tile count.
CoordinatePair MapBuilder::findPairClosestToDistance(const MapPlan& plan, int distance,
                                                     mapTileId id, bool straightLine) {
    const std::string name =
        straightLine ? "findDiagLineClosestToDistance" : "findAngleLineClosestToDistance";
    if (plan.empty()) {
        reportFailure(name + ": error 0 empty map!");
        return CoordinatePair();
    }
    if (distance <= 0) {
        reportFailure(name + ": error 1 invalid distance of: " + str(distance) + "!");
        return CoordinatePair();
    }
    const CoordinateList list = getRandomCoordListOfValue(plan, id);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure(name + ": error 2 avalable point retreival failed!");
        return CoordinatePair();
    }
    const std::size_t count = list.size();
    // One tile has no partner, and the search below starts from entries 0 and 1, so both must
    // exist.
    if (count < 2) {
        reportFailure(name + ": error 4 too few avalable points! avalable points: " +
                      str(static_cast<long long>(count)) + "!");
        return CoordinatePair();
    }
    // The coordinates are read out once because the pair loop may need them up to count times
    // count times.
    std::vector<float> xs(count);
    std::vector<float> ys(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = list[i].getX();
        ys[i] = list[i].getY();
    }
    const float wanted = static_cast<float>(distance);
    // The straight-line search reads the stage before every distance it takes.
    bool failed = false;
    // Returns how far a pair's distance is from the wanted one, with 0 as a perfect match. With 5
    // wanted, tiles (1, 1) and (4, 3) give |3 + 2 - 5| = 0 in the axis measure. The failure path
    // also returns 0, so the failed flag must be tested before a gap is believed.
    auto gapBetween = [&](std::size_t i, std::size_t k) {
        if (straightLine) {
            if (generationErrorShown()) {
                failed = true;
                return 0.0f;
            }
            return std::fabs(straightDistance(xs[i], ys[i], xs[k], ys[k]) - wanted);
        }
        return std::fabs(std::fabs(xs[i] - xs[k]) + std::fabs(ys[i] - ys[k]) - wanted);
    };
    std::size_t bestFirst = 0;
    std::size_t bestSecond = 1;
    // If this first distance already fails, the gap is 0 and the flag is set, so the loop is
    // skipped and the failure is reported after it.
    float bestGap = gapBetween(0, 1);
    // All pairs of a large plan's open ground take far longer than any time
    // limit, so the limit is watched every so many pairs.
    std::size_t pairsSinceCheck = 0;
    // The list is shuffled, so ties go to a random pair; once a pair hits the
    // distance exactly nothing can beat it and the rest of the search would
    // change nothing.
    for (std::size_t i = 0; i < count && !failed && bestGap > 0.0f; ++i) {
        // A whole row of pairs is added before it is searched. With 2000 tiles the limit is looked
        // at on every 525th row; with 1000 tiles the sum ends at 1,000,000, below the threshold of
        // 1,048,576, and the limit is not read at all.
        pairsSinceCheck += count;
        if (pairsSinceCheck >= PAIRS_PER_TIME_CHECK) {
            pairsSinceCheck = 0;
            if (attemptOverdue(name + ": error 6 process timeout!")) {
                return CoordinatePair();
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (k == i) {
                continue;
            }
            const float gap = gapBetween(i, k);
            // Must come before the comparison, otherwise the 0 returned on failure would be stored
            // as an exact hit.
            if (failed) {
                break;
            }
            // Each pair turns up in both orders. The strict comparison keeps the first one found,
            // so its mirror image or a later tie does not replace it.
            if (gap < bestGap) {
                bestGap = gap;
                bestFirst = i;
                bestSecond = k;
                // This break leaves only the inner loop; the bestGap condition in the outer loop
                // ends the rest.
                if (bestGap == 0.0f) {
                    break;
                }
            }
        }
    }
    if (failed) {
        reportFailure(name + ": error 5 failed distance calculation!");
        return CoordinatePair();
    }
    return CoordinatePair(list[bestFirst], list[bestSecond]);
}

// Turns closed tiles into open ones until at least the needed number is open, choosing a random
// way of opening on every pass. Returns 0 on success and -1 on failure. Changes from earlier
// passes are not undone on failure, so the plan may then be partly altered.
int MapBuilder::ensureSpace(MapPlan& plan, mapTileId open, mapTileId closed, int needed) {
    if (plan.empty()) {
        reportFailure("ensureSpace: error 0 empty map!");
        return -1;
    }
    int openCount = findCoordsOfValueCount(plan, open);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("ensureSpace: error 1 open count retreival failed!");
        return -1;
    }
    // Checked before the loop, so a value of 2 or less fails even when the plan already has plenty
    // of open ground.
    if (needed <= 2) {
        reportFailure("ensureSpace: error 2 invalid meeded open of: " + str(needed) + "!");
        return -1;
    }
    const int columns = static_cast<int>(plan.size());
    // Modes 3 and 4 test each list tile against the plan before use.
    auto insidePlan = [&](const bv::Vector& tile) {
        const int x = toTileIndex(tile.getX());
        if (x < 0 || x >= columns) {
            reportFailure("ensureSpace: error 13 invalid target coord x: " +
                          std::to_string(tile.getX()) + " map width: " + str(columns) + "!");
            return false;
        }
        // The y test has to follow the x test, because the height is taken from the tile's own
        // column and reading it needs a valid x. Columns may differ in length.
        const int y = toTileIndex(tile.getY());
        const int height = static_cast<int>(plan[static_cast<std::size_t>(x)].size());
        if (y < 0 || y >= height) {
            reportFailure("ensureSpace: error 14 invalid target coord y: " +
                          std::to_string(tile.getY()) + " map height: " + str(height) + "!");
            return false;
        }
        return true;
    };

    // Mode 3 always makes progress, the other modes may add little or nothing
    // and the loop simply draws again. Each pass searches pairs of open tiles,
    // which on a large plan is slow, so every pass watches the time limit.
    while (openCount < needed) {
        if (attemptOverdue("ensureSpace: error 18 process timeout!")) {
            return -1;
        }
        // At least 1 inside the loop. It serves as the wanted distance for the pair searches and
        // as the tile count for the other modes.
        const int missing = needed - openCount;
        // Fetched anew on each pass, since the pass before may have opened tiles that the old list
        // still named as closed.
        const CoordinateList closedList = getRandomCoordListOfValue(plan, closed);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            reportFailure("ensureSpace: error 3 closed coords retreival failed!");
            return -1;
        }
        if (closedList.empty()) {
            reportFailure("ensureSpace: error 4 empty closed spaces list!");
            return -1;
        }
        // Modes 3 and 4 index the list directly with at most `missing` entries, so this test keeps
        // their indices inside it.
        if (static_cast<long long>(closedList.size()) < missing) {
            reportFailure("ensureSpace: error 5 too small closed spaces list! size: " +
                          str(static_cast<long long>(closedList.size())) +
                          " needed open: " + str(missing) + "!");
            return -1;
        }
        const int mode = getRandom(0, 4);
        if (mode == 0) {
            // A corridor between two open tiles about `missing` apart adds
            // about that many tiles and links the two places.
            const CoordinatePair pair = findDiagLineClosestToDistance(plan, missing, open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 6 draw points retreival failed!");
                return -1;
            }
            drawLine(plan,
                     generateBresenhamLine(toTileIndex(pair.getPoint0().getX()),
                                           toTileIndex(pair.getPoint0().getY()),
                                           toTileIndex(pair.getPoint1().getX()),
                                           toTileIndex(pair.getPoint1().getY())),
                     open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 7 draw failed!");
                return -1;
            }
        } else if (mode == 1) {
            const CoordinatePair pair = findAngleLineClosestToDistance(plan, missing, open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 8 draw points retreival failed!");
                return -1;
            }
            // Two separate draws give four combinations of the line's two switches, so the same
            // pair of tiles can be joined in different ways.
            const int a = getRandom(0, 1);
            const int b = getRandom(0, 1);
            drawLine(plan,
                     generateXYLine(toTileIndex(pair.getPoint0().getX()),
                                    toTileIndex(pair.getPoint0().getY()),
                                    toTileIndex(pair.getPoint1().getX()),
                                    toTileIndex(pair.getPoint1().getY()), a == 0, b == 0),
                     open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 9 draw failed!");
                return -1;
            }
        } else if (mode == 2) {
            const CoordinatePair pair = findAngleLineClosestToDistance(plan, missing, open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 10 draw points retreival failed!");
                return -1;
            }
            const bv::Vector point0 = pair.getPoint0();
            const bv::Vector point1 = pair.getPoint1();
            // With 6 tiles missing, the points (2, 3) and (6, 5) give a box 4 wide and 2 high. Its
            // area of 8 exceeds the 6 missing by 2, so 2 tiles are closed again, drawn from all
            // open ground and not just from the box. Where the box covers ground that was already
            // open, the net gain is smaller than `missing`, and the recount at the end of the pass
            // decides whether to go on.
            const float width = std::fabs(point0.getX() - point1.getX());
            const float height = std::fabs(point0.getY() - point1.getY());
            // A pair on one row or column gives a box of no height or width,
            // which the rectangle refuses; that ends the generation.
            drawRectangle(plan,
                          bv::Box(bv::Vector(std::min(point0.getX(), point1.getX()),
                                             std::min(point0.getY(), point1.getY())),
                                  width, height),
                          open);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 11 draw failed!");
                return -1;
            }
            // Give back what the clearing opened beyond the missing tiles.
            sprinkleTrees(plan, toTileIndex(width) * toTileIndex(height) - missing, open, closed);
            if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
                reportFailure("ensureSpace: error 12 draw failed!");
                return -1;
            }
        } else if (mode == 3) {
            // The shuffled list supplies distinct closed tiles, so with 12 needed and 9 open the
            // first 3 entries close the gap and the loop ends after this pass. The tiles are
            // scattered, so one may touch no other open ground.
            for (int i = 0; i < missing; ++i) {
                const bv::Vector& tile = closedList[static_cast<std::size_t>(i)];
                if (!insidePlan(tile)) {
                    return -1;
                }
                plan[static_cast<std::size_t>(toTileIndex(tile.getX()))]
                    [static_cast<std::size_t>(toTileIndex(tile.getY()))] = open;
            }
        } else if (mode == 4) {
            // A square is reckoned as four tiles: 10 missing tiles give 2 squares. For fewer than
            // 4 missing the division gives 0, and the lower bound of 1 keeps the pass from doing
            // nothing by design.
            const int squares = std::max(1, missing / 4);
            for (int i = 0; i < squares; ++i) {
                const bv::Vector& tile = closedList[static_cast<std::size_t>(i)];
                if (!insidePlan(tile)) {
                    return -1;
                }
                const int x = toTileIndex(tile.getX());
                const int y = toTileIndex(tile.getY());
                const int height = static_cast<int>(plan[static_cast<std::size_t>(x)].size());
                // A square needs a column to its right and a row below.
                if (x == columns - 1 || y == height - 1) {
                    // A tile on the edge is passed over without a substitute and without an error.
                    // If all drawn tiles lie there, the pass opens nothing and the next one draws
                    // a new mode.
                    continue;
                }
                // This call signals failure through its return value, unlike the line and
                // rectangle calls above, which are checked through the mode.
                if (squarePlot(plan, tile, open) != 0) {
                    reportFailure("ensureSpace: error 15 square plot failrue!");
                    return -1;
                }
            }
        } else {
            reportFailure("ensureSpace: error 16 invalid random repair mode!");
            return -1;
        }
        // Counted afresh instead of adding up what was drawn, because lines, boxes and squares may
        // run over tiles that were already open.
        openCount = findCoordsOfValueCount(plan, open);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            reportFailure("ensureSpace: error 17 open count retreival failed!");
            return -1;
        }
    }
    return 0;
}

// Shared body of sprinkleTrees and sprinkleSeeds: shuffles the open tiles and overwrites the first
// `count` of them with the value. A count of 0 or less changes nothing and succeeds as long as
// there is some open tile, which ensureSpace relies on when its box has no surplus to give back.
int MapBuilder::sprinkleValue(MapPlan& plan, int count, mapTileId open, mapTileId value,
                              const SprinkleTexts& texts) {
    if (plan.empty()) {
        reportFailure(texts.emptyMap);
        return -1;
    }
    const CoordinateList list = getRandomCoordListOfValue(plan, open);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure(texts.listFailed);
        return -1;
    }
    // The size is made signed before comparing. Against an unsigned size, a count of -1 would turn
    // into a huge number and be refused as too many.
    if (static_cast<long long>(list.size()) < count) {
        reportFailure(texts.tooLittleSpace + str(static_cast<long long>(list.size())) +
                      texts.countLabel + str(count) + "!");
        return -1;
    }
    const int columns = static_cast<int>(plan.size());
    // Entries of the list are distinct, so exactly `count` tiles change. If a coordinate is
    // refused midway, the tiles already written stay as they are.
    for (int i = 0; i < count; ++i) {
        const int x = toTileIndex(list[static_cast<std::size_t>(i)].getX());
        const int y = toTileIndex(list[static_cast<std::size_t>(i)].getY());
        if (x < 0 || x >= columns) {
            reportFailure(texts.xOutside + str(columns) + " coord x: " + str(x) + "!");
            return -1;
        }
        const int height = static_cast<int>(plan[static_cast<std::size_t>(x)].size());
        if (y < 0 || y >= height) {
            reportFailure(texts.yOutside + str(x) + " map y size: " + str(height) +
                          " coord y: " + str(y) + "!");
            return -1;
        }
        plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = value;
    }
    return 0;
}

// The texts fill SprinkleTexts by position, so their order must match the order of its fields.
// ensureSpace also calls this with its closed id to shut surplus tiles again.
int MapBuilder::sprinkleTrees(MapPlan& plan, int count, mapTileId open, mapTileId tree) {
    static const SprinkleTexts texts{
        "sprinkleTrees: error 0 empty map!",
        "sprinkleTrees: error 1 random open coord list genration failed!",
        "sprinkleTrees: error 2 too little open space for specified trees! values: open space: ",
        " trees: ",
        "sprinkleTrees: error 3 map x smaller than random open coord x or random open coord x "
        "less than zero! values: map x: ",
        "sprinkleTrees: error 4 map y smaller than random open coord y! values: small y x:"};
    return sprinkleValue(plan, count, open, tree, texts);
}

// The chosen tiles lose their open id, so later draws of open tiles by placeExit or placeOwl no
// longer land on them, though tiles marked SEED still count as ground there.
int MapBuilder::sprinkleSeeds(MapPlan& plan, int count, mapTileId open, mapTileId seed) {
    static const SprinkleTexts texts{
        "sprinkeSeeds: error 0 empty map!",
        "sprinkleSeeds: error 1 random open coord list genration failed!",
        "sprinkleSeeds: error 2 too little open space for specified seeds! values: open space: ",
        " seeds: ",
        "sprinkleSeeds: error 3 map x smaller than random open coord x or random open cooord x "
        "less than zero! values: map x: ",
        "sprinkleSeeds: error 4 map y smaller than random open coord y! values: small y x:"};
    return sprinkleValue(plan, count, open, seed, texts);
}

// Tries open tiles in random order and takes the first one whose loss leaves the remaining
// walkable ground in one piece. In a corridor five tiles long only the two ends qualify: without
// the middle tile a walk reaches 2 of the remaining 4. The plan is written only on success, so a
// failure leaves it unchanged.
int MapBuilder::placeExit(MapPlan& plan, mapTileId open, mapTileId exit) {
    if (plan.empty()) {
        reportFailure("placeExit: error 0 empty map!");
        return -1;
    }
    const CoordinateList candidates = getRandomCoordListOfValue(plan, open);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("placeExit: error 1 open coord generation failed!");
        return -1;
    }
    // The plan does not change while candidates are tried, so the walkable
    // tiles are laid out once in a flat grid (as tall as the longest column;
    // cells below a short column count as outside the plan).
    const int columns = static_cast<int>(plan.size());
    int tallest = 0;
    for (const auto& column : plan) {
        tallest = std::max(tallest, static_cast<int>(column.size()));
    }
    // Column after column in one row of cells: with a tallest column of 10, tile (3, 4) is cell
    // 34. Dividing by 10 gives back x 3, and the remainder gives y 4.
    auto cellOf = [tallest](int x, int y) {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(tallest) +
               static_cast<std::size_t>(y);
    };
    std::vector<char> walkable(
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(tallest), 0);
    int walkableCount = 0;
    std::vector<std::size_t> firstTwo; // the first two walkable cells, column-major
    for (int x = 0; x < columns; ++x) {
        const auto& column = plan[static_cast<std::size_t>(x)];
        for (int y = 0; y < static_cast<int>(column.size()); ++y) {
            if (isWalkable(column[static_cast<std::size_t>(y)])) {
                walkable[cellOf(x, y)] = 1;
                ++walkableCount;
                // Two cells are enough, since a candidate can coincide with only one of them and
                // the other then serves as the start of the walk.
                if (firstTwo.size() < 2) {
                    firstTwo.push_back(cellOf(x, y));
                }
            }
        }
    }
    // Visit marks carry the number of the candidate that set them, so they
    // never need clearing between candidates.
    std::vector<int> visitedBy(walkable.size(), -1);
    std::vector<std::size_t> stack;
    // A cell is marked when pushed and so enters the stack at most once per candidate. This
    // capacity therefore suffices for every walk.
    stack.reserve(walkable.size());

    for (std::size_t n = 0; n < candidates.size(); ++n) {
        // Each candidate costs a walk over the whole ground; where most tiles
        // would cut the map (long corridors) a large plan tries very many.
        if (attemptOverdue("placeExit: error 5 process timeout!")) {
            return -1;
        }
        const int x = toTileIndex(candidates[n].getX());
        const int y = toTileIndex(candidates[n].getY());
        if (x < 0 || x >= columns) {
            reportFailure("placeExit: error 2 random open pos x invalid! values: pos x: " + str(x) +
                          " map x: " + str(columns) + "!");
            return -1;
        }
        const int height = static_cast<int>(plan[static_cast<std::size_t>(x)].size());
        if (y < 0 || y >= height) {
            reportFailure("placeExit: error 3 random open pos Y invalid! values: pos y: " + str(y) +
                          " map Y: " + str(height) + "!");
            return -1;
        }
        const std::size_t candidate = cellOf(x, y);
        // The number of tiles the walk has to reach. The candidate is subtracted only if it was
        // counted, as the open id passed in need not be one that isWalkable accepts.
        const int total = walkableCount - (walkable[candidate] != 0 ? 1 : 0);
        // Nothing else is left to cut off, so the tile is taken at once. This also guards the
        // choice of start below: past this point firstTwo holds a cell other than the candidate.
        if (total == 0) {
            plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = exit;
            return 0;
        }
        // Does the walkable ground stay in one piece without this tile?
        const std::size_t start = firstTwo[0] != candidate ? firstTwo[0] : firstTwo[1];
        // Candidate numbers begin at 0 and the marks at -1, so no cell looks visited before the
        // first walk.
        const int mark = static_cast<int>(n);
        int reached = 0;
        stack.clear();
        stack.push_back(start);
        // Marked on pushing, not on popping; otherwise a cell reachable from two sides could be
        // pushed twice and counted twice in `reached`.
        visitedBy[start] = mark;
        while (!stack.empty()) {
            const std::size_t cell = stack.back();
            stack.pop_back();
            ++reached;
            const int cx = static_cast<int>(cell / static_cast<std::size_t>(tallest));
            const int cy = static_cast<int>(cell % static_cast<std::size_t>(tallest));
            // Only tiles sharing a side are linked. Two tiles that touch at a corner count as
            // separate pieces.
            const int neighbours[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
            for (const auto& neighbour : neighbours) {
                const int nx = neighbour[0];
                const int ny = neighbour[1];
                // Without the y limits an index would slip into the next or previous column: with
                // a height of 10, (3, 10) would become cell 40, which is tile (4, 0).
                if (nx < 0 || nx >= columns || ny < 0 || ny >= tallest) {
                    continue;
                }
                const std::size_t next = cellOf(nx, ny);
                // The candidate is treated as a wall here, as if the exit already stood on it.
                if (next == candidate || visitedBy[next] == mark || walkable[next] == 0) {
                    continue;
                }
                visitedBy[next] = mark;
                stack.push_back(next);
            }
        }
        // Equal counts mean that one walk reached all remaining ground. If the ground was already
        // split beforehand, only a candidate that forms a whole piece by itself, with a single
        // piece left over, can pass.
        if (reached == total) {
            plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = exit;
            return 0;
        }
    }
    reportFailure("placeExit: error 4 every open tile would cut part of the map off!");
    return -1;
}

// Draws a single open tile and makes no test of whether ground is cut off. The order relative to
// placeExit matters: an owl tile with an id other than OPEN or SEED that is already in the plan
// acts as a wall in that method's walk.
int MapBuilder::placeOwl(MapPlan& plan, mapTileId open, mapTileId owl) {
    if (plan.empty()) {
        reportFailure("placeOwl: error 0 empty map!");
        return -1;
    }
    const bv::Vector pos = getRandomCoordOfValue(plan, open);
    // Needed before the position is used, because a failed draw yields (0, 0) and the owl would
    // otherwise be written onto the corner tile.
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("placeOwl: error 1 open coord generation failed!");
        return -1;
    }
    const int x = toTileIndex(pos.getX());
    const int y = toTileIndex(pos.getY());
    const int columns = static_cast<int>(plan.size());
    if (x < 0 || x >= columns) {
        reportFailure("placeOwl: error 2 random open pos x invalid! values: pos x: " + str(x) +
                      " map x: " + str(columns) + "!");
        return -1;
    }
    // Taken from the chosen column, since columns may have different lengths.
    const int height = static_cast<int>(plan[static_cast<std::size_t>(x)].size());
    if (y < 0 || y >= height) {
        reportFailure("placeOwl: error 3 random open pos Y invalid! values: pos y: " + str(y) +
                      " map Y: " + str(height) + "!");
        return -1;
    }
    plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = owl;
    return 0;
}

} // namespace pellun
