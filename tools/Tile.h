#pragma once
#include <cmath>
#include <string>

#include "engine/Vector.h"
#include "selftest/Harness.h"

// A map tile as the soak sees it: the character cell of its left half (a
// tile is two cells wide), in whole numbers.
struct Tile {
    int x = 0;
    int y = 0;
    bool operator==(const Tile& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Tile& other) const { return !(*this == other); }
};

inline Tile tileOf(bv::Vector position) {
    return {static_cast<int>(std::lround(position.getX())),
            static_cast<int>(std::lround(position.getY()))};
}

// The tile `hops` hops away in `direction` (0 up, 1 right, 2 down, 3 left).
inline Tile step(Tile tile, int direction, int hops = 1) {
    const bv::Vector next = selftest::hopFrom(
        bv::Vector(static_cast<float>(tile.x), static_cast<float>(tile.y)), direction, hops);
    return tileOf(next);
}

inline std::string describe(Tile tile) {
    return selftest::text("(", tile.x, ", ", tile.y, ")");
}
