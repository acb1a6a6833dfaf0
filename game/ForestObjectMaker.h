#pragma once
#include "mapgen/MapObjectMaker.h"

namespace pellun {

// What the map builder builds the game's forests of: trees, seeds and the
// exit.
class ForestObjectMaker : public MapObjectMaker {
public:
    bv::Object* makeObject(mapTileIds::mapTileId tile) override;
};

} // namespace pellun
