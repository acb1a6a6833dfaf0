#include "game/Enemy.h"

#include <chrono>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/Event.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/ObjectList.h"
#include "engine/UniformDraw.h"
#include "engine/Vector.h"
#include "engine/WorldManager.h"

namespace pellun {

namespace {

// Trees and other enemies stop a step; seeds, the exit and the owl do not
// (stepping onto the owl is how an enemy kills it).
bool blocksStep(const bv::ObjectList& obstacles) {
    for (int i = 0; i < obstacles.getCount(); i++) {
        const std::string type = obstacles[i]->getType();
        if (type == "Tree" || type == ENEMY_TYPE) {
            return true;
        }
    }
    return false;
}

} // namespace

unsigned int seedFromRandomDevice() {
    // The random device may be unavailable on some systems and then throws;
    // the clock is a good enough source for where bugs wander and appear.
    try {
        std::random_device device;
        return device();
    } catch (...) {
        return static_cast<unsigned int>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

std::mt19937& randomEngine() {
    static std::mt19937 engine(seedFromRandomDevice());
    return engine;
}

std::mt19937& spawnEngine() {
    static std::mt19937 engine(seedFromRandomDevice());
    return engine;
}

void seedEnemyEngines(std::uint32_t spawnSeed, std::uint32_t wanderSeed) {
    spawnEngine().seed(spawnSeed);
    randomEngine().seed(wanderSeed);
}

Enemy::Enemy() : framesWaited(0), moveInterval(30) {
    setType(ENEMY_TYPE);
    setSprite("enemy");
    setSolidness(bv::HARD);
    bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
}

Enemy::~Enemy() = default;

int Enemy::eventHandler(const bv::Event* event) {
    if (event == nullptr || event->getType() != bv::STEP_EVENT) {
        return 0;
    }
    framesWaited++;
    if (framesWaited >= moveInterval) {
        framesWaited = 0;
        moveOnce();
    }
    return 1;
}

void Enemy::setMoveInterval(int interval) {
    if (interval >= 1) {
        moveInterval = interval;
    }
}

int Enemy::getMoveInterval() const {
    return moveInterval;
}

bool Enemy::moveOnce() {
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    const float columns = static_cast<float>(display.getHorizontal());
    const float rows = static_cast<float>(display.getVertical());
    bv::WorldManager& world = bv::WorldManager::getInstance();

    std::vector<bv::Vector> candidates;
    candidates.reserve(4);
    const bv::Vector position = getPosition();
    for (int direction = 0; direction < 4; direction++) {
        const bv::Vector target = position + bv::Vector(static_cast<float>(STEP_X[direction]),
                                                        static_cast<float>(STEP_Y[direction]));
        if (target.getX() < 0 || target.getY() < 0 || target.getX() >= columns ||
            target.getY() >= rows) {
            continue;
        }
        if (blocksStep(world.getCollisions(this, target))) {
            continue;
        }
        candidates.push_back(target);
    }
    if (candidates.empty()) {
        return false;
    }
    // The same draw on every platform, so a replay in a browser wanders alike.
    const std::uint64_t pick = bv::drawUniform(randomEngine(), std::uint64_t{0},
                                               std::uint64_t{candidates.size() - 1});
    world.moveObject(this, candidates[static_cast<std::size_t>(pick)]);
    return true;
}

} // namespace pellun
