#include "game/MapExit.h"

namespace pellun {

MapExit::MapExit() : used(false) {
    // Other code finds the exit by this name, not by the class name.
    setType("mapExit");
    setSprite("exit");
}

MapExit::~MapExit() {}

bool MapExit::use() {
    if (used) {
        return false;
    }
    used = true;
    return true;
}

} // namespace pellun
