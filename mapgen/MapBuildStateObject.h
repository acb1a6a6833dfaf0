#pragma once
#include <unordered_map>

#include "engine/ObjectList.h"
#include "engine/Vector.h"
#include "mapgen/MapPlan.h"

namespace bv {
class Object;
}

namespace pellun {

// Cursor and bookkeeping of the per-frame build: where the next tile is,
// how large the world is with its border, where each tile's object stands
// and which objects have been made so far.
class MapBuildStateObject {
public:
    MapBuildStateObject();

    int getCurrentX() const;
    void setCurrentX(int x);
    int getCurrentY() const;
    void setCurrentY(int y);
    int getMapWidth() const;
    void setMapWidth(int width);
    int getMapheight() const;
    void setMapHeight(int height);
    int getObjectSpawnPerFrame() const;
    void setObjectSpawnPerFrame(int count);
    int getBorderThickness() const;
    void setBorderThickness(int thickness);
    int getFullWorldWidth() const;
    int getFullWorldHeight() const;
    int getTileWidth() const;
    void setTileWidth(int width);
    int getTileHeigth() const;
    void setTileHeight(int height);
    int getAltitude() const;
    void setAltitude(int altitude);
    bool getFinished() const;
    void setFinished(bool finished);
    bv::Vector getMapOrigin() const;
    void setMapOrigin(bv::Vector origin);
    bv::Vector getCurrentGlobalPos() const;
    void setCurrentGlobalPos(bv::Vector position);
    bv::ObjectList getCurrentMapObjects() const;
    // The objects are taken to be the map's own only while they are in the
    // world; the list itself may later name objects the game has removed.
    void setMapObjects(bv::ObjectList objects);
    bv::Object* getPlayer() const;
    void setPlayer(bv::Object* player);
    MapPlan getMapPlan() const;
    void setMapPlan(MapPlan plan);

    // Adds an object of the map, which must be alive (just made, or the
    // player). Only objects in the world are ever removed with the map.
    void addMapObject(bv::Object* object);
    // Where the object for the cursor's tile stands: mapOrigin + currentGlobalPos.
    bv::Vector getTrueCursorPos() const;
    // Back to the default state: every number 0, nothing built, no plan.
    void reset();

    // The walk itself (defined with the per-frame build).
    // Marks for deletion every object of the map that is still in the world,
    // the player excepted, and forgets them all; answers how many the list
    // held. Objects the game has already removed are never touched.
    int deleteAllMapObjects();
    // The map's objects still in the world, in the order they were added,
    // for the done event; the state forgets them, since from now on they
    // belong to whoever receives the map.
    bv::ObjectList handOverMapObjects();
    int advanceCursor();
    bool isCurrentPosBorder() const;
    mapTileIds::mapTileId getValueAtCurrentPosition() const;

private:
    void updateFullWorldSize();
    void rememberId(const bv::Object* object);
    // In the world, and the very object that was added, not a later one that
    // the heap happened to put at the same address.
    bool isStillMapObject(const bv::Object* object) const;

    int currentX;
    int currentY;
    int mapWidth;
    int mapHeight;
    int objectSpawnPerFrame;
    int borderThickness;
    int fullWorldWidth;
    int fullWorldHeight;
    int tileWidth;
    int tileHeight;
    int altitude;
    bool finished;
    bv::Vector mapOrigin;
    bv::Vector currentGlobalPos;
    bv::ObjectList mapObjects;
    // The id each listed object had when it was added: pointers are only
    // compared, and an id is read only once the world vouches for the object.
    std::unordered_map<const bv::Object*, unsigned long long> mapObjectIds;
    bv::Object* player;
    MapPlan mapPlan;
};

} // namespace pellun
