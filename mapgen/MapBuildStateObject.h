#pragma once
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
    void setMapObjects(bv::ObjectList objects);
    bv::Object* getPlayer() const;
    void setPlayer(bv::Object* player);
    MapPlan getMapPlan() const;
    void setMapPlan(MapPlan plan);

    void addMapObject(bv::Object* object);
    // Where the object for the cursor's tile stands: mapOrigin + currentGlobalPos.
    bv::Vector getTrueCursorPos() const;
    // Back to the default state: every number 0, nothing built, no plan.
    void reset();

    // The walk itself (defined with the per-frame build).
    int deleteAllMapObjects();
    int advanceCursor();
    bool isCurrentPosBorder() const;
    mapTileIds::mapTileId getValueAtCurrentPosition() const;

private:
    void updateFullWorldSize();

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
    bv::Object* player;
    MapPlan mapPlan;
};

} // namespace pellun
