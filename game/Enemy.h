#pragma once
#include <cstdint>
#include <random>
#include <string>

#include "engine/Object.h"

namespace bv {
class Event;
}

namespace pellun {

inline const std::string ENEMY_TYPE = "Enemy";

// One step is one map tile (two columns wide, one row high), indexed
// 0 up, 1 right, 2 down, 3 left: the same offsets as the owl's hop.
inline constexpr int STEP_X[4] = {0, 2, 0, -2};
inline constexpr int STEP_Y[4] = {-1, 0, 1, 0};

// One value from the system's random device (the clock when it has none),
// for a fresh run seed.
unsigned int seedFromRandomDevice();

// The engine shared by every enemy's moves, and the one that picks where new
// enemies appear. Both are seeded from the run's seed as each run begins
// (seedEnemyEngines), so a run played again wanders the same way; until the
// first run, from the system's random device.
std::mt19937& randomEngine();
std::mt19937& spawnEngine();
void seedEnemyEngines(std::uint32_t spawnSeed, std::uint32_t wanderSeed);

// A poisonous bug: wanders one tile in a random free direction every
// `moveInterval` frames and kills the owl when they meet.
class Enemy : public bv::Object {
public:
    Enemy();
    ~Enemy() override;
    int eventHandler(const bv::Event* event) override;

    // Ignores values below 1, keeping the previous interval.
    void setMoveInterval(int interval);
    int getMoveInterval() const;
    // One step in a random free direction; false (and no move) when none is free.
    bool moveOnce();

private:
    int framesWaited;
    int moveInterval;
};

} // namespace pellun
