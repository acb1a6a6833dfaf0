/*
 * Sets up a pickup whose flag lets one collection through, then asks the world manager to delete
 * it.
 */
#include "game/Seed.h"

#include "engine/WorldManager.h"

namespace pellun {

Seed::Seed() : collected(false) {
    setType("Seed");
    setSprite("seed");
}

Seed::~Seed() {}

bool Seed::collect() {
    if (collected) {
        return false;
    }
    collected = true;
    bv::WorldManager::getInstance().markForDelete(this);
    return true;
}

} // namespace pellun
