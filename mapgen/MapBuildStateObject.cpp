#include "mapgen/MapBuildStateObject.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <utility>

#include "engine/Object.h"
#include "engine/WorldManager.h"

namespace pellun {

MapBuildStateObject::MapBuildStateObject()
    : currentX(0), currentY(0), mapWidth(0), mapHeight(0), objectSpawnPerFrame(0),
      borderThickness(0), fullWorldWidth(0), fullWorldHeight(0), tileWidth(0), tileHeight(0),
      altitude(0), finished(false), mapOrigin(0.0f, 0.0f), currentGlobalPos(0.0f, 0.0f),
      player(nullptr) {}

int MapBuildStateObject::getCurrentX() const {
    return currentX;
}
void MapBuildStateObject::setCurrentX(int x) {
    currentX = x;
}
int MapBuildStateObject::getCurrentY() const {
    return currentY;
}
void MapBuildStateObject::setCurrentY(int y) {
    currentY = y;
}
int MapBuildStateObject::getMapWidth() const {
    return mapWidth;
}

void MapBuildStateObject::setMapWidth(int width) {
    mapWidth = width;
    updateFullWorldSize();
}

int MapBuildStateObject::getMapheight() const {
    return mapHeight;
}

void MapBuildStateObject::setMapHeight(int height) {
    mapHeight = height;
    updateFullWorldSize();
}

int MapBuildStateObject::getObjectSpawnPerFrame() const {
    return objectSpawnPerFrame;
}
void MapBuildStateObject::setObjectSpawnPerFrame(int count) {
    objectSpawnPerFrame = count;
}
int MapBuildStateObject::getBorderThickness() const {
    return borderThickness;
}

void MapBuildStateObject::setBorderThickness(int thickness) {
    borderThickness = thickness;
    updateFullWorldSize();
}

int MapBuildStateObject::getFullWorldWidth() const {
    return fullWorldWidth;
}
int MapBuildStateObject::getFullWorldHeight() const {
    return fullWorldHeight;
}
int MapBuildStateObject::getTileWidth() const {
    return tileWidth;
}
void MapBuildStateObject::setTileWidth(int width) {
    tileWidth = width;
}
int MapBuildStateObject::getTileHeigth() const {
    return tileHeight;
}
void MapBuildStateObject::setTileHeight(int height) {
    tileHeight = height;
}
int MapBuildStateObject::getAltitude() const {
    return altitude;
}
void MapBuildStateObject::setAltitude(int value) {
    altitude = value;
}
bool MapBuildStateObject::getFinished() const {
    return finished;
}
void MapBuildStateObject::setFinished(bool value) {
    finished = value;
}
bv::Vector MapBuildStateObject::getMapOrigin() const {
    return mapOrigin;
}
void MapBuildStateObject::setMapOrigin(bv::Vector origin) {
    mapOrigin = origin;
}
bv::Vector MapBuildStateObject::getCurrentGlobalPos() const {
    return currentGlobalPos;
}
void MapBuildStateObject::setCurrentGlobalPos(bv::Vector position) {
    currentGlobalPos = position;
}
bv::ObjectList MapBuildStateObject::getCurrentMapObjects() const {
    return mapObjects;
}
void MapBuildStateObject::setMapObjects(bv::ObjectList objects) {
    mapObjects = std::move(objects);
    mapObjectIds.clear();
    for (int i = 0; i < mapObjects.getCount(); ++i) {
        rememberId(mapObjects[i]);
    }
}
bv::Object* MapBuildStateObject::getPlayer() const {
    return player;
}
void MapBuildStateObject::setPlayer(bv::Object* object) {
    player = object;
}
MapPlan MapBuildStateObject::getMapPlan() const {
    return mapPlan;
}
void MapBuildStateObject::setMapPlan(MapPlan plan) {
    mapPlan = std::move(plan);
}
void MapBuildStateObject::addMapObject(bv::Object* object) {
    // An object made where a removed one of the map stood is already listed
    // by its address; its new id makes it the one that counts.
    mapObjects.insert(object);
    rememberId(object);
}

void MapBuildStateObject::rememberId(const bv::Object* object) {
    if (bv::WorldManager::getInstance().isInWorld(object)) {
        mapObjectIds[object] = object->getId();
    }
}

bool MapBuildStateObject::isStillMapObject(const bv::Object* object) const {
    if (!bv::WorldManager::getInstance().isInWorld(object)) {
        return false;
    }
    const auto remembered = mapObjectIds.find(object);
    return remembered != mapObjectIds.end() && remembered->second == object->getId();
}
bv::Vector MapBuildStateObject::getTrueCursorPos() const {
    return mapOrigin + currentGlobalPos;
}

void MapBuildStateObject::reset() {
    *this = MapBuildStateObject();
}

int MapBuildStateObject::deleteAllMapObjects() {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const int count = mapObjects.getCount();
    for (int i = 0; i < count; ++i) {
        // Game code may already have removed some; marking a deleted object
        // would have the world delete it a second time. The player joins the
        // list at the end of the build but is never the map's to remove.
        if (mapObjects[i] != player && isStillMapObject(mapObjects[i])) {
            world.markForDelete(mapObjects[i]);
        }
    }
    // The world deletes them at its next update; keeping the pointers would
    // only leave the list naming objects that no longer exist.
    mapObjects.clear();
    mapObjectIds.clear();
    return count;
}

bv::ObjectList MapBuildStateObject::handOverMapObjects() {
    bv::ObjectList alive;
    for (int i = 0; i < mapObjects.getCount(); ++i) {
        if (isStillMapObject(mapObjects[i])) {
            alive.insert(mapObjects[i]);
        }
    }
    mapObjects.clear();
    mapObjectIds.clear();
    return alive;
}

int MapBuildStateObject::advanceCursor() {
    if (finished) {
        return -1;
    }
    ++currentX;
    currentGlobalPos.setX(currentGlobalPos.getX() + static_cast<float>(tileWidth));
    if (currentX >= fullWorldWidth) {
        currentX = 0;
        ++currentY;
        currentGlobalPos =
            bv::Vector(0.0f, currentGlobalPos.getY() + static_cast<float>(tileHeight));
        if (currentY >= fullWorldHeight) {
            finished = true;
        }
    }
    return 0;
}

bool MapBuildStateObject::isCurrentPosBorder() const {
    const long long border = borderThickness;
    return currentX < border || currentX >= border + mapWidth || currentY < border ||
           currentY >= border + mapHeight;
}

mapTileIds::mapTileId MapBuildStateObject::getValueAtCurrentPosition() const {
    if (finished) {
        return static_cast<mapTileIds::mapTileId>(0);
    }
    if (isCurrentPosBorder()) {
        return mapTileIds::TREE;
    }
    // The hand-over check has made sure the plan covers the play area; a
    // plan set by hand that does not reads as the invalid id 0, which the
    // build reports instead of reading past the plan.
    const int x = currentX - borderThickness;
    const int y = currentY - borderThickness;
    if (x < 0 || static_cast<std::size_t>(x) >= mapPlan.size()) {
        return static_cast<mapTileIds::mapTileId>(0);
    }
    const auto& column = mapPlan[static_cast<std::size_t>(x)];
    if (y < 0 || static_cast<std::size_t>(y) >= column.size()) {
        return static_cast<mapTileIds::mapTileId>(0);
    }
    return column[static_cast<std::size_t>(y)];
}

void MapBuildStateObject::updateFullWorldSize() {
    // The hand-over check bounds the sizes it passes on, but the setters take
    // any int: work wide and saturate instead of overflowing.
    const auto withBorder = [this](int extent) {
        const long long full = static_cast<long long>(extent) + 2LL * borderThickness;
        return static_cast<int>(std::clamp<long long>(full, INT_MIN, INT_MAX));
    };
    fullWorldWidth = withBorder(mapWidth);
    fullWorldHeight = withBorder(mapHeight);
}

} // namespace pellun
