#pragma once
#include "mapgen/MapPlan.h"

namespace bv {
class Object;
}

namespace pellun {

// Makes the objects a map is built of. The map builder decides where every
// object goes and hands it over in the map-generation-done event; the game
// that uses the builder decides what a tree, a seed or an exit is.
class MapObjectMaker {
public:
    virtual ~MapObjectMaker() = default;

    // A new object for a tile of the plan (the border's tiles are trees),
    // already in the world; the builder sets its position and altitude. Null
    // for a tile that is built as nothing: open ground and the player's start
    // are never asked for.
    virtual bv::Object* makeObject(mapTileIds::mapTileId tile) = 0;
};

} // namespace pellun
