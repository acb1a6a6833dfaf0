#pragma once
#include "engine/Object.h"

namespace pellun {

// The map's one exit. It stays in place when used and leaves with the rest of the map.
class MapExit : public bv::Object {
public:
    MapExit();
    ~MapExit() override;

    // True only on the first call, so a hop that meets the exit twice starts one new map.
    bool use();

private:
    bool used;
};

} // namespace pellun
