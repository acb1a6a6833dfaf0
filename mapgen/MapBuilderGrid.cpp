// The tile grid and the primitives that carve open ground into it. Every
// tile is range-tested before it is written, so bad coordinates never write
// outside the grid.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "mapgen/MapBuilder.h"

namespace pellun {

namespace {

// The row count belongs to one column, since the plan is a vector of columns and these may differ
// in length. The index is not checked here, so callers test x against plan.size() first.
int columnLength(const MapPlan& plan, int x) {
    return static_cast<int>(plan[static_cast<std::size_t>(x)].size());
}

std::string str(long long value) {
    return std::to_string(value);
}

// The largest plan, in tiles, that generation will allocate: several hundred
// times the game's map, yet small enough that every stage stays within memory
// and a time limit of seconds. Sizes beyond it in the parameters would
// otherwise ask for gigabytes before the first stage.
constexpr long long MAX_PLAN_TILES = 1000000;

} // namespace

int MapBuilder::toTileIndex(float coordinate) {
    if (!(coordinate > static_cast<float>(INT_MIN))) { // NaN lands here too
        return INT_MIN;
    }
    // INT_MAX has no exact float and rounds up to 2147483648, so >= is needed: that value itself
    // would not fit an int. The next float below it does fit.
    if (coordinate >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    return static_cast<int>(coordinate);
}

// Builds width columns of height tiles, indexed plan[x][y], each set to id. An empty plan comes
// back both for a width of 0 or less, which reports nothing, and for an oversized request, which
// also sets the error stage. A height of 0 or less gives columns without tiles, so the plan itself
// is not empty.
MapPlan MapBuilder::createStartingMap(int width, int height, mapTileIds::mapTileId id) {
    MapPlan plan;
    if (width <= 0) {
        return plan;
    }
    // Widened before multiplying, because two large ints would overflow an int product. A 1000 by
    // 1000 plan is exactly at the limit and passes; 1001 by 1000 is refused before anything is
    // allocated.
    const long long tiles = static_cast<long long>(width) * std::max(height, 0);
    if (tiles > MAX_PLAN_TILES) {
        reportFailure("createStartingMap: error 0 map too large! width: " + str(width) +
                      " height: " + str(height) + " tiles: " + str(tiles) +
                      " most tiles: " + str(MAX_PLAN_TILES));
        return plan;
    }
    plan.assign(
        static_cast<std::size_t>(width),
        std::vector<mapTileIds::mapTileId>(static_cast<std::size_t>(std::max(height, 0)), id));
    return plan;
}

// The by-value parameter already is the copy; returning it moves it out, and the caller's plan
// stays untouched.
MapPlan MapBuilder::copyMap(MapPlan plan) {
    return plan;
}

// Lists the tiles from one point to the other, both ends included. Sloping lines run from the
// first point to the second, but vertical and horizontal ones are listed from the lower coordinate
// up, so callers can't rely on the first entry being (x0, y0).
MapBuilder::CoordinateList MapBuilder::generateBresenhamLine(int x0, int y0, int x1, int y1) {
    CoordinateList line;
    auto emit = [&line](int x, int y) {
        line.emplace_back(static_cast<float>(x), static_cast<float>(y));
    };
    if (x0 == x1 && y0 == y1) {
        emit(x0, y0);
        return line;
    }
    if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            emit(x0, y);
        }
        return line;
    }
    if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            emit(x, y0);
        }
        return line;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    int x = x0;
    int y = y0;
    // Each step along the minor axis emits an extra point, so consecutive
    // points always share an edge and a four-way walker can follow the line.
    if (dx > dy) {
        // err stays in 0..dx-1 between steps, and since dy is less than dx, one correction per
        // step is enough. From (0,0) to (3,1), err starts at 1, falls to 0, then to -1 at x = 1,
        // which adds (1,1). The result is (0,0), (1,0), (1,1), (2,1), (3,1).
        int err = dx / 2;
        while (x != x1) {
            emit(x, y);
            err -= dy;
            if (err < 0) {
                y += sy;
                emit(x, y);
                err += dx;
            }
            x += sx;
        }
    } else {
        // The same walk with the axes swapped. Equal distances come here too, and the extra points
        // turn a pure diagonal into a staircase.
        int err = dy / 2;
        while (y != y1) {
            emit(x, y);
            err -= dx;
            if (err < 0) {
                x += sx;
                emit(x, y);
                err += dy;
            }
            y += sy;
        }
    }
    // Both loops stop on reaching the end coordinate without emitting it, so the end point is
    // added here.
    emit(x1, y1);
    return line;
}

// Joins two points by an L of one vertical and one horizontal run. Equal flags put the corner at
// (x0, y1), differing flags at (x1, y0); within each pair only the order of the runs changes. The
// flags don't matter when the points share a row or column.
MapBuilder::CoordinateList MapBuilder::generateXYLine(int x0, int y0, int x1, int y1, bool first,
                                                      bool second) {
    CoordinateList line;
    auto verticalRun = [&line, y0, y1](int column) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            line.emplace_back(static_cast<float>(column), static_cast<float>(y));
        }
    };
    auto horizontalRun = [&line, x0, x1](int row) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            line.emplace_back(static_cast<float>(x), static_cast<float>(row));
        }
    };
    if (x0 == x1) {
        verticalRun(x0);
    } else if (y0 == y1) {
        horizontalRun(y0);
    } else if (first && second) {
        // Both runs include the corner, so it is listed twice: (0,0) to (2,1) gives (0,0), (0,1),
        // (0,1), (1,1), (2,1). Each run also ascends, so the list is a set of tiles to draw rather
        // than a path to walk.
        verticalRun(x0);
        horizontalRun(y1);
    } else if (first) {
        verticalRun(x1);
        horizontalRun(y0);
    } else if (second) {
        horizontalRun(y0);
        verticalRun(x1);
    } else {
        horizontalRun(y1);
        verticalRun(x0);
    }
    return line;
}

// Tests and writes point by point, so on failure the points before the bad one stay drawn.
int MapBuilder::drawLine(MapPlan& plan, const CoordinateList& points, mapTileIds::mapTileId id) {
    if (plan.empty()) {
        reportFailure("drawLineError: error 0 map empty!");
        return -1;
    }
    if (points.empty()) {
        reportFailure("drawLineError: error 1 line empty!");
        return -1;
    }
    const int columns = static_cast<int>(plan.size());
    for (const bv::Vector& point : points) {
        const int x = toTileIndex(point.getX());
        const int y = toTileIndex(point.getY());
        if (x < 0 || x >= columns) {
            reportFailure(std::string("drawLineError: error 2 line extends outside map!") +
                          " invalid point is x: " + std::to_string(static_cast<double>(x)) +
                          " map size is: Width: " + str(columns) + "!");
            return -1;
        }
        // Tested only after x is known to be valid, because the height is read from that column.
        if (y < 0 || y >= columnLength(plan, x)) {
            reportFailure(std::string("drawLineError: error 2 line extends outside map!") +
                          " invalid point is " + " y: " + std::to_string(static_cast<double>(y)) +
                          " map size is: " + " height: " + str(columnLength(plan, x)) + "!");
            return -1;
        }
        plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = id;
    }
    return 0;
}

int MapBuilder::drawRectangle(MapPlan& plan, bv::Box box, mapTileIds::mapTileId id) {
    const int width = toTileIndex(box.getHorizontal());
    const int height = toTileIndex(box.getVertical());
    const int x = toTileIndex(box.getCorner().getX());
    const int y = toTileIndex(box.getCorner().getY());
    if (plan.empty()) {
        reportFailure("drawSquare: error 0 map empty!");
        return -1;
    }
    if (width <= 0 || height <= 0 || x < 0 || y < 0) {
        reportFailure(std::string("drawSquare: error 1 invalid square dimensions or coordinates!") +
                      " values are: width:" + str(width) + " height: " + str(height) +
                      " x: " + str(x) + " y: " + str(y) + "!");
        return -1;
    }
    // The last column is inclusive, so x 3 with width 2 covers columns 3 and 4. The sum is made in
    // long long because clamped inputs can reach INT_MAX.
    const long long lastColumn = static_cast<long long>(x) + width - 1;
    const long long columns = static_cast<long long>(plan.size());
    if (lastColumn >= columns) {
        reportFailure(std::string("drawSquare: error 2 invalid square size or coordinates!") +
                      " values are: max square x: " + str(lastColumn) +
                      " map width: " + str(columns) + "!");
        return -1;
    }
    const long long lastRow = static_cast<long long>(y) + height - 1;
    for (int i = x; i <= lastColumn; ++i) {
        std::vector<mapTileIds::mapTileId>& column = plan[static_cast<std::size_t>(i)];
        for (long long j = y; j <= lastRow; ++j) {
            // Column heights are checked during drawing, unlike the width, so a column that is too
            // short leaves the tiles before this point already changed.
            if (j >= static_cast<long long>(column.size())) {
                reportFailure(
                    std::string("drawSquare: error 3 invalid square size or coordinates!") +
                    " values are: y:" + str(j) + " map x: " + str(i) +
                    " map height at map x: " + str(static_cast<long long>(column.size())) + "!");
                return -1;
            }
            column[static_cast<std::size_t>(j)] = id;
        }
    }
    return 0;
}

// Sets a 2 by 2 block whose lowest x and y are at pos. All four tiles are checked before the first
// write, so a failure leaves the plan unchanged. On a 10 by 10 plan, (8,8) is the highest position
// that fits.
int MapBuilder::squarePlot(MapPlan& plan, bv::Vector pos, mapTileIds::mapTileId id) {
    if (plan.empty()) {
        reportFailure("squarePlot: error 0 empty map!");
        return -1;
    }
    const int x = toTileIndex(pos.getX());
    const int y = toTileIndex(pos.getY());
    const int columns = static_cast<int>(plan.size());
    if (x < 0 || x >= columns) {
        reportFailure("squarePlot: error 1 plot corner 0 x invalid! values: pos x: " + str(x) +
                      " map x: " + str(columns) + "!");
        return -1;
    }
    const int height = columnLength(plan, x);
    if (y < 0 || y >= height) {
        reportFailure("squarePlot: error 2 corner 0 Y invalid! values: pos y: " + str(y) +
                      " map Y: " + str(height) + "!");
        return -1;
    }
    // Must come before the height comparison below, which reads column x + 1.
    if (x + 1 >= columns) {
        reportFailure("squarePlot: error 3 corner 1 x invalid! values: pos x: " + str(x) +
                      " map x: " + str(columns) + "!");
        return -1;
    }
    // A ragged plan's next column may be shorter; the square must fit in both.
    const int fitHeight = std::min(height, columnLength(plan, x + 1));
    if (y + 1 >= fitHeight) {
        reportFailure("squarePlot: error 4 corner 1 Y invalid! values: pos y: " + str(y) +
                      " map Y: " + str(fitHeight) + "!");
        return -1;
    }
    const auto column = static_cast<std::size_t>(x);
    const auto row = static_cast<std::size_t>(y);
    plan[column][row] = id;
    plan[column + 1][row] = id;
    plan[column][row + 1] = id;
    plan[column + 1][row + 1] = id;
    return 0;
}

} // namespace pellun
