/*
 * Sorts points into cells and works out how far the points outside a searched area must be at
 * least. The constructor drops non-finite points, picks a cell size and fills the cell lists and
 * the running extremes. The search in the header then uses cellOf to find the spot's cell and asks
 * boundBeyondRing after each ring whether it may stop. Nothing changes after construction.
 */
#include "mapgen/PointGrid.h"

#include <limits>

namespace pellun {

PointGrid::PointGrid(const std::vector<float>& xs, const std::vector<float>& ys) {
    std::vector<std::size_t> kept;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) {
            continue;
        }
        // The first kept point sets both ends of the box. Starting from 0 instead would stretch
        // the box to the origin when the points lie far from it.
        if (kept.empty()) {
            minX = maxX = xs[i];
            minY = maxY = ys[i];
        }
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
        kept.push_back(i);
    }
    if (kept.empty()) {
        // columns stays 0, which visitNear takes as the sign to return before touching the empty
        // lists.
        return;
    }
    // About one point per cell: with cells of side s the grid has
    // width * height / s^2 + (width + height) / s + 1 cells, at most
    // 2 * count + 1 with this s, however long and thin the box is.
    const double width = static_cast<double>(maxX) - minX;
    const double height = static_cast<double>(maxY) - minY;
    const double count = static_cast<double>(kept.size());
    cellSize = std::max(std::sqrt(width * height / count), (width + height) / count);
    // Points that all share one spot give a size of 0, which would be divided by below. With 1.0
    // they end up in a single cell.
    if (!(cellSize > 0.0)) {
        cellSize = 1.0;
    }
    columns = static_cast<long long>(std::floor(width / cellSize)) + 1;
    rows = static_cast<long long>(std::floor(height / cellSize)) + 1;

    // A counting sort by cell keeps each cell's points in index order.
    const std::size_t cellCount = static_cast<std::size_t>(columns * rows);
    std::vector<std::size_t> cellOfPoint(kept.size());
    cellStart.assign(cellCount + 1, 0);
    constexpr float none = std::numeric_limits<float>::infinity();
    minXFromColumn.assign(static_cast<std::size_t>(columns), none);
    maxXUpToColumn.assign(static_cast<std::size_t>(columns), -none);
    minYFromRow.assign(static_cast<std::size_t>(rows), none);
    maxYUpToRow.assign(static_cast<std::size_t>(rows), -none);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const float x = xs[kept[k]];
        const float y = ys[kept[k]];
        const auto column = static_cast<std::size_t>(cellOf(x, minX, 0, columns - 1));
        const auto row = static_cast<std::size_t>(cellOf(y, minY, 0, rows - 1));
        cellOfPoint[k] = row * static_cast<std::size_t>(columns) + column;
        // Counted one place to the right, so that the running sum below yields starts: cells with
        // 2, 0 and 3 points go from 0, 2, 0, 3 to 0, 2, 2, 5.
        ++cellStart[cellOfPoint[k] + 1];
        minXFromColumn[column] = std::min(minXFromColumn[column], x);
        maxXUpToColumn[column] = std::max(maxXUpToColumn[column], x);
        minYFromRow[row] = std::min(minYFromRow[row], y);
        maxYUpToRow[row] = std::max(maxYUpToRow[row], y);
    }
    for (std::size_t c = 0; c < cellCount; ++c) {
        cellStart[c + 1] += cellStart[c];
    }
    cellPoints.resize(kept.size());
    // A separate copy of the starts moves forward as points are placed; cellStart itself must stay
    // intact for the search.
    std::vector<std::size_t> next(cellStart.begin(), cellStart.end() - 1);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        cellPoints[next[cellOfPoint[k]]++] = kept[k];
    }
    // Turn the per-column and per-row extremes into running ones.
    runningExtremes(minXFromColumn, maxXUpToColumn);
    runningExtremes(minYFromRow, maxYUpToRow);
}

void PointGrid::runningExtremes(std::vector<float>& leastFrom, std::vector<float>& greatestUpTo) {
    // Needs a list with at least one entry. Leasts of 5, infinity and 2 become 2, 2 and 2, so
    // empty columns pass on their neighbour's value.
    for (std::size_t at = leastFrom.size() - 1; at-- > 0;) {
        leastFrom[at] = std::min(leastFrom[at], leastFrom[at + 1]);
    }
    for (std::size_t at = 1; at < greatestUpTo.size(); ++at) {
        greatestUpTo[at] = std::max(greatestUpTo[at], greatestUpTo[at - 1]);
    }
}

long long PointGrid::cellOf(float value, float origin, long long low, long long high) const {
    const double cell = std::floor((static_cast<double>(value) - origin) / cellSize);
    // Compared as doubles before the cast, because converting a value too large for the integer
    // type is undefined.
    if (!(cell > static_cast<double>(low))) {
        return low;
    }
    if (cell >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<long long>(cell);
}

float PointGrid::boundOnAxis(float spot, long long cell, long long ring, long long cells,
                             const std::vector<float>& leastFrom,
                             const std::vector<float>& greatestUpTo) {
    float bound = std::numeric_limits<float>::infinity();
    if (cell + ring + 1 < cells) {
        // A spot left of the grid has cell -1, so ring 0 gives index 0: the whole grid lies beyond
        // it.
        const auto from = static_cast<std::size_t>(std::max(0LL, cell + ring + 1));
        bound = std::min(bound, boundForGap(leastFrom[from] - spot));
    }
    if (cell - ring - 1 >= 0) {
        const auto upTo = static_cast<std::size_t>(std::min(cells - 1, cell - ring - 1));
        bound = std::min(bound, boundForGap(spot - greatestUpTo[upTo]));
    }
    return bound;
}

float PointGrid::boundBeyondRing(float x, float y, long long cx, long long cy,
                                 long long ring) const {
    // Points beyond the ring lie in a column right or left of it, or in a
    // row below or above it; each side's nearest coordinate bounds them.
    return std::min(boundOnAxis(x, cx, ring, columns, minXFromColumn, maxXUpToColumn),
                    boundOnAxis(y, cy, ring, rows, minYFromRow, maxYUpToRow));
}

} // namespace pellun
