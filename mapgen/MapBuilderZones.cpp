// Finding the separate open regions (zones) of a plan and joining them, one
// pair at a time, until the owl can reach all open ground by four-way hops.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "mapgen/MapBuilder.h"
#include "mapgen/PointGrid.h"

namespace pellun {

namespace {

using mapTileIds::mapTileId;

// Breadth-first fill of the target region around (startX, startY), filling
// tiles as they are taken and collecting them in that order when asked.
// false when the start lies outside the plan: neighbours are only queued
// when inside, so the start is the only point that can be. The visited
// marks are a flat grid as tall as the longest column.
bool fillRegion(MapPlan& plan, int startX, int startY, mapTileId fill, mapTileId target,
                MapBuilder::CoordinateList* filled) {
    const int columns = static_cast<int>(plan.size());
    auto inside = [&plan, columns](int x, int y) {
        return x >= 0 && x < columns && y >= 0 &&
               y < static_cast<int>(plan[static_cast<std::size_t>(x)].size());
    };
    if (!inside(startX, startY)) {
        return false;
    }
    // A point may be queued more than once; only its first visit counts. A
    // fill turns every tile it reaches away from `target`, so a second visit
    // finds the tile no longer matching: only a fill that keeps the value
    // needs a map of visited tiles. (One such map per fill, as large as the
    // plan, made zone finding quadratic in the plan's area.)
    std::vector<char> visited;
    std::size_t tallest = 0;
    if (fill == target) {
        for (const auto& column : plan) {
            tallest = std::max(tallest, column.size());
        }
        visited.assign(static_cast<std::size_t>(columns) * tallest, 0);
    }
    std::vector<std::pair<int, int>> queue;
    queue.emplace_back(startX, startY);
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const auto [x, y] = queue[head];
        if (!visited.empty()) {
            const std::size_t index =
                static_cast<std::size_t>(x) * tallest + static_cast<std::size_t>(y);
            if (visited[index] != 0) {
                continue;
            }
            visited[index] = 1;
        }
        mapTileId& tile = plan[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (tile == target) {
            tile = fill;
            if (filled != nullptr) {
                filled->emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
            const std::pair<int, int> neighbours[4] = {
                {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [nx, ny] : neighbours) {
                if (inside(nx, ny) &&
                    plan[static_cast<std::size_t>(nx)][static_cast<std::size_t>(ny)] == target) {
                    queue.emplace_back(nx, ny);
                }
            }
        }
    }
    return true;
}

// About a millisecond of cells and distances between two looks at the time
// limit.
constexpr std::size_t WORK_PER_TIME_CHECK = 1 << 20;

const std::string CLOSEST_POINT_DISTANCE_FAILED =
    "find closest point in other zone: error 1 failed distance calculation!";

} // namespace

MapBuilder::CoordinateList MapBuilder::findCoordsOfValue(const MapPlan& plan, mapTileId id) {
    if (plan.empty()) {
        reportFailure("findOpenCoords: error 0 map empty!");
        return {};
    }
    CoordinateList coords;
    for (std::size_t x = 0; x < plan.size(); ++x) {
        const auto& column = plan[x];
        if (column.empty()) {
            reportFailure("FindOpenCoords: error 1 map collumn empty!");
            return {};
        }
        for (std::size_t y = 0; y < column.size(); ++y) {
            if (column[y] == id) {
                coords.emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
    }
    return coords;
}

int MapBuilder::findCoordsOfValueCount(const MapPlan& plan, mapTileId id) {
    if (plan.empty()) {
        reportFailure("FindOpencoordsCount: error 0 map empty!");
        return -1;
    }
    int count = 0;
    for (std::size_t x = 0; x < plan.size(); ++x) {
        const auto& column = plan[x];
        if (column.empty()) {
            reportFailure(std::string("FindOpenCoordsCount: error 1 map collumn empty!") +
                          " empty y at x: " + std::to_string(x) + "!");
            return -1;
        }
        count += static_cast<int>(std::count(column.begin(), column.end(), id));
    }
    return count;
}

int MapBuilder::floodFill(MapPlan& plan, bv::Vector start, mapTileId fill, mapTileId target) {
    if (plan.empty()) {
        reportFailure("floodfill: error 0 map empty!");
        return -1;
    }
    if (!fillRegion(plan, toTileIndex(start.getX()), toTileIndex(start.getY()), fill, target,
                    nullptr)) {
        reportFailure("floodfill: error 1 point outside map!");
        return -1;
    }
    return 0;
}

MapBuilder::CoordinateList MapBuilder::floodFillReturnCoords(MapPlan& plan, bv::Vector start,
                                                             mapTileId fill, mapTileId target) {
    if (plan.empty()) {
        reportFailure("floodfillReturnCoords: error 0 map empty!");
        return {};
    }
    if (fill == target) {
        reportFailure("floodfillReturnCoords: error 1 fill value is equal to emtpy value! fill and "
                      "empty value: " +
                      std::to_string(static_cast<int>(fill)));
        return {};
    }
    CoordinateList filled;
    if (!fillRegion(plan, toTileIndex(start.getX()), toTileIndex(start.getY()), fill, target,
                    &filled)) {
        reportFailure("floodfillreturnCoords: error 1 point outside map!");
        return {};
    }
    return filled;
}

MapBuilder::ZoneList MapBuilder::findZones(const MapPlan& plan, mapTileId /*ignored*/,
                                           mapTileId open) {
    if (plan.empty()) {
        reportFailure("FindZones: error 0 map empty!");
        return {};
    }
    MapPlan working = plan;
    const CoordinateList coords = findCoordsOfValue(working, open);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("FindZones: error 1 find open coords error!");
        return {};
    }
    // Each zone starts at the first still-open tile in column-major order.
    // Filling only ever closes tiles, so walking the one scan forward finds
    // the same tile a fresh scan after every fill would find.
    ZoneList zones;
    for (const bv::Vector& tile : coords) {
        const int x = toTileIndex(tile.getX());
        const int y = toTileIndex(tile.getY());
        if (working[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] != open) {
            continue;
        }
        // Planned on the frame thread, the plan may stop before a zone until
        // the next step.
        bv::SlicedWork::pausePoint();
        CoordinateList zone = floodFillReturnCoords(working, tile, mapTileIds::FILLED, open);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            reportFailure("FindZones: error 2 flood fill failure!");
            return {};
        }
        zones.push_back(std::move(zone));
    }
    return zones;
}

int MapBuilder::findLargestZone(const ZoneList& zones) {
    if (zones.empty()) {
        reportFailure("findLargestZone: error 0 empty zones list!");
        return -1;
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < zones.size(); ++i) {
        if (zones[i].size() > zones[largest].size()) {
            largest = i;
        }
    }
    if (zones[largest].empty()) {
        reportFailure("findLargestZone: error 1 all zones empty!");
        return -1;
    }
    return static_cast<int>(largest);
}

float MapBuilder::findDistance(bv::Vector a, bv::Vector b) {
    return MapBuilder::straightDistance(a.getX(), a.getY(), b.getX(), b.getY());
}

bv::Vector MapBuilder::getXYDistanceBetweenTwoPoint(bv::Vector a, bv::Vector b) {
    return bv::Vector(std::fabs(a.getX() - b.getX()), std::fabs(a.getY() - b.getY()));
}

bv::Vector MapBuilder::findClosestPointInOtherZone(bv::Vector point, const CoordinateList& zone) {
    if (zone.empty()) {
        reportFailure("find closest point in other zone: error 0 empty other points vector!");
        return bv::Vector(0.0f, 0.0f);
    }
    std::size_t best = 0;
    float bestDistance = findDistance(point, zone[0]);
    for (std::size_t k = 0; k < zone.size(); ++k) {
        if (generationErrorShown()) {
            reportFailure(CLOSEST_POINT_DISTANCE_FAILED);
            return bv::Vector(0.0f, 0.0f);
        }
        const float distance = findDistance(point, zone[k]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return zone[best];
}

CoordinatePair MapBuilder::findSmallestConnectionLine(const CoordinateList& start,
                                                      const ZoneList& others) {
    if (start.empty()) {
        reportFailure("findSmallestConnectionLine: error 0 empty start zone!");
        return CoordinatePair();
    }
    if (others.empty()) {
        reportFailure("findSmallestConnectionLine: error 1 empty other zones vector!");
        return CoordinatePair();
    }
    if (others[0].empty()) {
        reportFailure("findSmallestConnectionLine: error 2 empty other zone vector 0!");
        return CoordinatePair();
    }
    for (std::size_t j = 1; j < others.size(); ++j) {
        if (others[j].empty()) {
            reportFailure(std::string("findSmallestConnectionLine: error 2 empty other zone!") +
                          " other zones index: " + std::to_string(j) + "!");
            return CoordinatePair();
        }
    }
    // The other zones' tiles, one after another, sorted into a grid: each
    // start tile then measures only the tiles that could beat the best pair
    // so far instead of every tile of every other zone.
    std::vector<float> otherXs;
    std::vector<float> otherYs;
    std::vector<std::size_t> zoneEnds;
    for (const CoordinateList& zone : others) {
        for (const bv::Vector& tile : zone) {
            otherXs.push_back(tile.getX());
            otherYs.push_back(tile.getY());
        }
        zoneEnds.push_back(otherXs.size());
    }
    const PointGrid grid(otherXs, otherYs);

    // The pair found is the one a walk over every start tile in order, and
    // for each over every other tile in order, would keep when only a
    // strictly shorter distance replaces the best: the shortest distance,
    // then the earliest start tile, then the earliest other tile.
    std::size_t bestStart = 0;
    std::size_t bestOther = 0;
    float bestDistance = straightDistance(start[0].getX(), start[0].getY(), otherXs[0], otherYs[0]);
    bool failed = generationErrorShown();
    // Two zones of a large plan can take long to compare, far past the
    // joining's once-a-pass clock; the limit is watched every so much work.
    std::size_t work = 0;
    // Nothing compares smaller than an undefined first distance, so then the
    // first pair stands.
    for (std::size_t i = 0; i < start.size() && !failed && !std::isnan(bestDistance); ++i) {
        if (work >= WORK_PER_TIME_CHECK) {
            work = 0;
            if (attemptOverdue("findSmallestConnectionLine: error 5 process timeout!")) {
                return CoordinatePair();
            }
        }
        const float x = start[i].getX();
        const float y = start[i].getY();
        grid.visitNear(x, y, bestDistance, work, [&](std::size_t other) {
            // The stage is read before every distance, as a search that
            // failed elsewhere must end here too.
            if (generationErrorShown()) {
                failed = true;
                return false;
            }
            const float distance = straightDistance(x, y, otherXs[other], otherYs[other]);
            if (distance < bestDistance ||
                (distance == bestDistance && i == bestStart && other < bestOther)) {
                bestDistance = distance;
                bestStart = i;
                bestOther = other;
            }
            return true;
        });
    }
    if (failed) {
        reportFailure(CLOSEST_POINT_DISTANCE_FAILED);
        reportFailure("findSmallestConnectionLine: error 3 closest point search failed!");
        return CoordinatePair();
    }
    const std::size_t zone = static_cast<std::size_t>(
        std::upper_bound(zoneEnds.begin(), zoneEnds.end(), bestOther) - zoneEnds.begin());
    const std::size_t zoneStart = zone == 0 ? 0 : zoneEnds[zone - 1];
    return CoordinatePair(start[bestStart], others[zone][bestOther - zoneStart]);
}

int MapBuilder::eliminateDisperateZones(MapPlan& plan, mapTileId ignored, mapTileId open,
                                        MapGenConfig joinConfig) {
    if (plan.empty()) {
        reportFailure("eliminateDisperateZones: error 0 empty map!");
        return -1;
    }
    // Real time, like the builder's timer: the limit bounds real work.
    bv::RealClock clock;
    ZoneList zones = findZones(plan, ignored, open);
    if (zones.empty()) {
        reportFailure("eliminateDisperateZones: error 5 no open zones found!");
        return -1;
    }
    CoordinateList current = std::move(zones.back());
    zones.pop_back();
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        reportFailure("eliminateDisperateZones: error 1 zone search failed!");
        return -1;
    }
    // The same measure as the builder's timer: "seconds" of 990 ms.
    const long long limitMilliseconds =
        static_cast<long long>(joinConfig.getTimeoutSeconds()) * 990;

    while (!zones.empty()) {
        bv::SlicedWork::pausePoint();
        if (stopRequested.load()) {
            // Asked to stop: end quietly, the builder is going away.
            setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
            return -1;
        }
        if (clock.split() / 1000 >= limitMilliseconds) {
            reportFailure("eliminateDisperateZones: error 3 process timeout!");
            return -1;
        }
        const CoordinatePair pair = findSmallestConnectionLine(current, zones);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            reportFailure("eliminateDisperateZones: error 4 connection line search failed!");
            return -1;
        }
        const bv::Vector point0 = pair.getPoint0();
        const bv::Vector point1 = pair.getPoint1();
        const bv::Vector apart = getXYDistanceBetweenTwoPoint(point0, point1);
        // Far pairs get a corridor; near ones may also get a small clearing.
        const int kind = apart.getX() + apart.getY() > 7 ? getRandom(0, 1) : getRandom(0, 2);
        const int x0 = toTileIndex(point0.getX());
        const int y0 = toTileIndex(point0.getY());
        const int x1 = toTileIndex(point1.getX());
        const int y1 = toTileIndex(point1.getY());
        if (kind == 0) {
            drawLine(plan, generateBresenhamLine(x0, y0, x1, y1), open);
        } else if (kind == 1) {
            const int a = getRandom(0, 1);
            const int b = getRandom(0, 1);
            drawLine(plan, generateXYLine(x0, y0, x1, y1, a == 1, b == 1), open);
        } else {
            // Spans up to but not including the larger coordinates, so a
            // diagonal pair may stay apart; the next pass then draws again.
            const bv::Box box(bv::Vector(std::min(point0.getX(), point1.getX()),
                                         std::min(point0.getY(), point1.getY())),
                              std::max(1.0f, apart.getX()), std::max(1.0f, apart.getY()));
            drawRectangle(plan, box, open);
        }
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            reportFailure(kind == 2
                              ? "eliminateDisperateZones: error 6 connection box draw failed!"
                              : "eliminateDisperateZones: error 6 connection line draw failed!");
            return -1;
        }
        zones = findZones(plan, ignored, open);
        if (zones.empty()) {
            reportFailure("eliminateDisperateZones: error 7 no open zones found after joining!");
            return -1;
        }
        current = std::move(zones.back());
        zones.pop_back();
    }
    return 0;
}

} // namespace pellun
