// world_collisions: a ball that rolls where the keys send it and stops at walls.
//
// Shows: objects with sprites and solidness, moving an object by its velocity,
// keyboard events, collision events between hard objects (the mover stops),
// playing a sound and writing to the log.
//
// Calls: bv::Object (setSolidness, setVelocity, setPosition), bv::EventCollision
// (getObject1, getObject2), bv::EventKeyboard (getKey, getKeyboardAction),
// bv::ResourceManager (loadSprite, loadSound, getSound), bv::Sound::play,
// bv::LogManager::writeLog, bv::DisplayManager::drawString.
//
// Run from the examples' run folder: ./world_collisions [--frames N]
// Arrow keys or W A S D roll the ball; Escape or closing the window ends it.
//
// Parts of this file are quoted in docs/engine.md; scripts/test-guide.sh
// checks that the quotes stay true.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"

namespace {

// "--frames N" ends the example after N frames (the tests use it); 0 runs until Escape.
unsigned long long frameLimit(int argc, char* argv[], unsigned long long otherwise) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            return std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    return otherwise;
}

constexpr float ROLL_SPEED = 0.5f; // cells per frame

// One cell of wall. Hard: a hard mover cannot enter it.
class Wall : public bv::Object {
public:
    explicit Wall(bv::Vector position) {
        setType("Wall");
        setSprite("wall");
        setSolidness(bv::HARD);
        setPosition(position);
    }
};

// Rolls in the direction of the last key pressed until it runs into a wall.
class Ball : public bv::Object {
public:
    explicit Ball(unsigned long long frames) : frames(frames), bumps(0) {
        setType("Ball");
        setSprite("ball");
        setSolidness(bv::HARD);
        setPosition(bv::Vector(30, 14));
        setVelocity(bv::Vector(ROLL_SPEED, 0)); // off to the right from the start
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::COLLISION_EVENT) {
            return bump(static_cast<const bv::EventCollision*>(event));
        }
        if (event->getType() == bv::KEYBOARD_EVENT) {
            return steer(static_cast<const bv::EventKeyboard*>(event));
        }
        if (event->getType() == bv::STEP_EVENT) {
            const auto* step = static_cast<const bv::EventStep*>(event);
            if (frames != 0 && step->getStepCount() + 1 >= frames) {
                bv::GameManager::getInstance().setGameOver(true);
            }
            return 1;
        }
        return 0;
    }

    int draw() override {
        Object::draw();
        const std::string status =
            "bumps: " + std::to_string(bumps) + "    arrows or W A S D roll the ball, Esc quits";
        return bv::DisplayManager::getInstance().drawString(
            bv::Vector(2, 1), status, bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
    }

private:
    // Called from inside the world's move of the ball. Both parties get the
    // same event: object1 is the one that moved, object2 the one it met.
    int bump(const bv::EventCollision* collision) {
        const bv::Object* other =
            collision->getObject1() == this ? collision->getObject2() : collision->getObject1();
        if (other->getType() != "Wall" || getSpeed() == 0) {
            return 0; // a corner can put two walls in the way of one step
        }
        // The world refuses the move by itself (both are hard); the ball
        // only has to stop rolling and say so.
        setVelocity(bv::Vector(0, 0));
        ++bumps;
        bv::Sound* sound = bv::ResourceManager::getInstance().getSound("bump");
        if (sound != nullptr) {
            sound->play(false);
        }
        bv::LogManager::getInstance().writeLog("bump %d at (%.1f, %.1f)", bumps,
                                               getPosition().getX(), getPosition().getY());
        return 1;
    }

    int steer(const bv::EventKeyboard* key) {
        if (key->getKeyboardAction() != bv::KEY_PRESSED) {
            return 0;
        }
        switch (key->getKey()) {
        case bv::Keyboard::LEFT:
        case bv::Keyboard::A:
            setVelocity(bv::Vector(-ROLL_SPEED, 0));
            return 1;
        case bv::Keyboard::RIGHT:
        case bv::Keyboard::D:
            setVelocity(bv::Vector(ROLL_SPEED, 0));
            return 1;
        case bv::Keyboard::UP:
        case bv::Keyboard::W:
            setVelocity(bv::Vector(0, -ROLL_SPEED));
            return 1;
        case bv::Keyboard::DOWN:
        case bv::Keyboard::S:
            setVelocity(bv::Vector(0, ROLL_SPEED));
            return 1;
        case bv::Keyboard::ESCAPE:
            bv::GameManager::getInstance().setGameOver(true);
            return 1;
        default:
            return 0;
        }
    }

    unsigned long long frames;
    int bumps;
};

// A walled room from (left, top) to (right, bottom), with a pillar inside.
void buildRoom(int left, int top, int right, int bottom) {
    for (int x = left; x <= right; ++x) {
        new Wall(bv::Vector(x, top));
        new Wall(bv::Vector(x, bottom));
    }
    for (int y = top + 1; y < bottom; ++y) {
        new Wall(bv::Vector(left, y));
        new Wall(bv::Vector(right, y));
    }
    for (int y = 11; y <= 17; ++y) {
        for (int x = 45; x <= 48; ++x) {
            new Wall(bv::Vector(x, y));
        }
    }
}

} // namespace

// Loads the example's sprites and sound and builds its world: the walled
// room and the ball. Returns 0, or 1 when a sprite did not load. The test
// (world_collisions_test.cpp) builds the same world headless.
int setUpWorld(unsigned long long frames) {
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    if (resources.loadSprite("sprites/ball.sprite", "ball") != 0 ||
        resources.loadSprite("sprites/wall.sprite", "wall") != 0) {
        std::fprintf(stderr, "a sprite did not load (brevane.log says why)\n");
        return 1;
    }
    // A missing sound is no reason to stop: the ball just bumps silently.
    if (resources.loadSound("sounds/bump.wav", "bump") != 0) {
        bv::LogManager::getInstance().writeLog("sounds/bump.wav did not load");
    }
    buildRoom(20, 4, 94, 25);
    new Ball(frames);
    return 0;
}

int main(int argc, char* argv[]) {
    const unsigned long long frames = frameLimit(argc, argv, 0);

    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "the engine did not start: %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    if (setUpWorld(frames) != 0) {
        game.shutDown();
        return 1;
    }
    game.run();
    game.shutDown();
    return 0;
}
