/*
 * Makes a new object for a tree, seed or exit tile and hands it to the caller; other tiles give
 * null.
 */
#include "game/ForestObjectMaker.h"

#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/Tree.h"

namespace pellun {

bv::Object* ForestObjectMaker::makeObject(mapTileIds::mapTileId tile) {
    switch (tile) {
    case mapTileIds::TREE:
        return new Tree();
    case mapTileIds::SEED:
        return new Seed();
    case mapTileIds::EXIT:
        return new MapExit();
    default:
        return nullptr;
    }
}

} // namespace pellun
