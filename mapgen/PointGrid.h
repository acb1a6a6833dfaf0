#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace pellun {

// A set of points sorted into a coarse grid of cells, so that the points near
// a spot can be found without measuring the distance to every one of them.
// Joining two zones of a large plan looks for the nearest pair between
// thousands of tiles on each side; measuring every pair made that search
// quadratic.
class PointGrid {
public:
    // Points with a coordinate that is not finite are left out: their
    // distance to anything is infinite or undefined, so never smaller than
    // another distance.
    PointGrid(const std::vector<float>& xs, const std::vector<float>& ys);

    // Calls visit(index) for the points around (x, y), one ring of cells at a
    // time from the spot outwards, and stops once every point not yet visited
    // is farther from the spot than `reach`. The reach is read again after
    // every ring, so visit may shrink it. A point exactly `reach` away is
    // still visited, so ties can be settled by the caller. visit returns false
    // to end the search at once, and then so does this. `work` grows by one
    // for every cell and every point looked at.
    template <typename Visit>
    bool visitNear(float x, float y, const float& reach, std::size_t& work, Visit visit) const;

private:
    // Calls visitCell(column, row) for the cells of the grid exactly `ring`
    // cells from (cx, cy); false as soon as a call returns false.
    template <typename VisitCell>
    bool visitRing(long long cx, long long cy, long long ring, VisitCell visitCell) const;
    // Turns each column's (or row's) least and greatest coordinates into the
    // least from that column on and the greatest up to it.
    static void runningExtremes(std::vector<float>& leastFrom, std::vector<float>& greatestUpTo);
    // Cell column or row of a coordinate, clamped to [low, high].
    long long cellOf(float value, float origin, long long low, long long high) const;
    // A bound below the straight-line distance from the spot to any point
    // whose coordinate on one axis lies `gap` or more away from the spot's.
    // It is the same single-precision formula with no part on the other
    // axis, so it can never exceed a distance measured with that formula.
    static float boundForGap(float gap) {
        const float along = std::max(0.0f, gap);
        return std::sqrt(along * along);
    }
    // The least distance from the spot to any point whose cell on one axis
    // lies more than `ring` cells from the spot's `cell` on that axis, out of
    // `cells`; leastFrom and greatestUpTo are that axis's running extremes.
    static float boundOnAxis(float spot, long long cell, long long ring, long long cells,
                             const std::vector<float>& leastFrom,
                             const std::vector<float>& greatestUpTo);
    // The least distance from the spot to any point outside the cells within
    // `ring` rings of the spot's cell (cx, cy).
    float boundBeyondRing(float x, float y, long long cx, long long cy, long long ring) const;

    float minX = 0.0f;
    float minY = 0.0f;
    double cellSize = 1.0;
    long long columns = 0;
    long long rows = 0;
    // The points of cell (column, row) are cellPoints[cellStart[c]] up to
    // cellPoints[cellStart[c + 1]], c = row * columns + column.
    std::vector<std::size_t> cellStart;
    std::vector<std::size_t> cellPoints;
    // Least x of the points in the columns from c rightwards, greatest x in
    // the columns from c leftwards; the same for the rows from r down and up.
    std::vector<float> minXFromColumn;
    std::vector<float> maxXUpToColumn;
    std::vector<float> minYFromRow;
    std::vector<float> maxYUpToRow;
};

template <typename Visit>
bool PointGrid::visitNear(float x, float y, const float& reach, std::size_t& work,
                          Visit visit) const {
    if (columns == 0 || !std::isfinite(x) || !std::isfinite(y)) {
        return true;
    }
    // A spot outside the grid starts from the ring of cells just around it.
    const long long cx = cellOf(x, minX, -1, columns);
    const long long cy = cellOf(y, minY, -1, rows);
    const long long lastRing = std::max({cx, columns - 1 - cx, cy, rows - 1 - cy});
    auto visitCell = [&](long long column, long long row) {
        const std::size_t cell = static_cast<std::size_t>(row * columns + column);
        ++work;
        for (std::size_t at = cellStart[cell]; at < cellStart[cell + 1]; ++at) {
            ++work;
            if (!visit(cellPoints[at])) {
                return false;
            }
        }
        return true;
    };
    for (long long ring = 0; ring <= lastRing; ++ring) {
        if (!visitRing(cx, cy, ring, visitCell)) {
            return false;
        }
        if (boundBeyondRing(x, y, cx, cy, ring) > reach) {
            return true;
        }
    }
    return true;
}

template <typename VisitCell>
bool PointGrid::visitRing(long long cx, long long cy, long long ring, VisitCell visitCell) const {
    // The ring's top and bottom rows, then its left and right columns
    // without their corners; only the part inside the grid.
    const long long left = std::max(0LL, cx - ring);
    const long long right = std::min(columns - 1, cx + ring);
    for (const long long row : {cy - ring, cy + ring}) {
        if (row >= 0 && row < rows) {
            for (long long column = left; column <= right; ++column) {
                if (!visitCell(column, row)) {
                    return false;
                }
            }
        }
        if (ring == 0) {
            return true;
        }
    }
    const long long top = std::max(0LL, cy - ring + 1);
    const long long bottom = std::min(rows - 1, cy + ring - 1);
    for (const long long column : {cx - ring, cx + ring}) {
        if (column >= 0 && column < columns) {
            for (long long row = top; row <= bottom; ++row) {
                if (!visitCell(column, row)) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace pellun
