// The full map the frame benchmarks draw: every tile of the 57 x 30 tile
// world (the map with its border, as the map builder lays it out) holds a tree
// or a seed, about 1,700 objects, plus the owl drawing its status line.
#pragma once

#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/Vector.h"
#include "engine/WorldManager.h"
#include "game/Hero.h"
#include "game/Seed.h"
#include "game/Tree.h"

namespace fullmap {

constexpr int WORLD_TILES_WIDE = 57;
constexpr int WORLD_TILES_HIGH = 30;
constexpr float ORIGIN_X = 2.0F;
constexpr int TILE_WIDTH = 2;
constexpr int OWL_TILE_X = 20;
constexpr int OWL_TILE_Y = 15;

inline bv::Vector tilePosition(int x, int y) {
    return bv::Vector(ORIGIN_X + static_cast<float>(TILE_WIDTH * x), static_cast<float>(y));
}

// Loads the sprites and fills the world once; the objects stay until the game
// manager shuts down. Needs the run folder's sprite files in the working
// directory. Leaves open ground above the owl, so it can hop.
inline Hero* build() {
    const char* const sprites[][2] = {
        {"Resources/Sprites/player.sprite", "hero"}, {"Resources/Sprites/tree.sprite", "tree"},
        {"Resources/Sprites/seed.sprite", "seed"},   {"Resources/Sprites/exit.sprite", "exit"},
        {"Resources/Sprites/enemy.sprite", "enemy"},
    };
    for (const auto& sprite : sprites) {
        bv::ResourceManager::getInstance().loadSprite(sprite[0], sprite[1]);
    }
    Hero* owl = new Hero();
    owl->setPosition(tilePosition(OWL_TILE_X, OWL_TILE_Y));
    for (int x = 0; x < WORLD_TILES_WIDE; ++x) {
        for (int y = 0; y < WORLD_TILES_HIGH; ++y) {
            if (x == OWL_TILE_X && y == OWL_TILE_Y) {
                continue;
            }
            bv::Object* object = nullptr;
            if ((x * 7 + y * 3) % 11 == 0) {
                object = new pellun::Seed();
            } else {
                object = new pellun::Tree();
            }
            object->setPosition(tilePosition(x, y));
            object->setAltitude(0);
        }
    }
    const bv::Vector above(owl->getPosition().getX(), owl->getPosition().getY() - 1);
    bv::ObjectList blockers = bv::WorldManager::getInstance().getCollisions(owl, above);
    for (int i = 0; i < blockers.getCount(); ++i) {
        delete blockers[i];
    }
    return owl;
}

} // namespace fullmap
