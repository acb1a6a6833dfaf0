#pragma once
#include "mapgen/MapGenConfig.h"

namespace bv {
class Object;
}

// The game's generation parameters, the same for every level.
pellun::MapGenConfig makeMapConfig();
// 0 below level 2, then level / 2 capped at 3.
int enemyCountForLevel(int level);
// Frames between enemy steps: 30, three fewer every 3 levels from level 2, at least 9.
int enemyMoveStepsForLevel(int level);
// Creates up to `count` enemies far from the owl; returns how many it made.
int spawnEnemies(int count, int moveInterval, bv::Object* owl);
// Removes the current map and starts generating the next one for this owl,
// from the run's next map seed.
int startNewMap(bv::Object* owl);
// Starts the map last asked for again, from its seed, after its making
// failed; -1 (nothing started) when the builder that failed is not the
// run's, or once the map has failed a few times.
int retryMap(bv::Object* owl);
// Removes the current map, builder included, without starting another.
void clearMap();
// Ends the making of a map still in progress: its builder takes no further
// step and leaves at the next world update. What it built so far stays until
// the map is cleared.
void stopMapBuilding();
