// camera_follow: a camera that follows a bird across a forest wider than the window.
//
// Shows: a world box larger than the view, a camera kept on a moving object,
// an object drawn outside the camera (a status line), a looping timer whose
// events steer the bird, and the out event of an object leaving the world.
//
// Calls: bv::WorldManager (setWorldBox, objectsOfType), bv::CameraManager
// (addCamera, getCurrentCamera), bv::Camera::setCameraPos, bv::TimerManager
// (addTimer, getTimer), bv::Timer::start, bv::TimerEvent::getTimerName,
// bv::EventOut, bv::Object::setCameraAffected.
//
// Run from the examples' run folder: ./camera_follow [--frames N]
// The arrow keys steer the bird; Escape or closing the window ends it.
//
// Parts of this file are quoted in docs/engine.md; scripts/test-guide.sh
// checks that the quotes stay true.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/Camera.h"
#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventOut.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/TimerEvent.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"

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

constexpr float WORLD_WIDTH = 400;
constexpr float WORLD_HEIGHT = 60;
constexpr float CLIMB = 0.4f; // rows per frame while climbing or diving

// Puts the current camera so that `target` is in the middle of the view,
// without ever showing what lies past the world's edges.
void follow(const bv::Object* target) {
    bv::Camera* camera = bv::CameraManager::getInstance().getCurrentCamera();
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    const auto viewWidth = static_cast<float>(display.getHorizontal());
    const auto viewHeight = static_cast<float>(display.getVertical());
    const bv::Vector centre = target->getPosition();
    const float x =
        std::max(0.0f, std::min(centre.getX() - viewWidth / 2, WORLD_WIDTH - viewWidth));
    const float y =
        std::max(0.0f, std::min(centre.getY() - viewHeight / 2, WORLD_HEIGHT - viewHeight));
    camera->setCameraPos(bv::Vector(x, y));
}

// Flies by itself; every tick of the timer changes its height, the arrow keys
// steer it, and it turns back when it leaves the world.
class Bird : public bv::Object {
public:
    explicit Bird(unsigned long long frames) : frames(frames), heading(1), climb(0), ticks(0) {
        setType("Bird");
        setSprite("bird");
        setSolidness(bv::SPECTRAL); // flies over the trees without meeting them
        setAltitude(3);             // drawn over them
        setPosition(bv::Vector(20, 30));
        fly();
        bv::EventManager& events = bv::EventManager::getInstance();
        events.registerEvent(this, bv::STEP_EVENT);
        events.registerEvent(this, bv::TIMER_EVENT);
        events.registerEvent(this, bv::KEYBOARD_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            const auto* step = static_cast<const bv::EventStep*>(event);
            if (frames != 0 && step->getStepCount() + 1 >= frames) {
                bv::GameManager::getInstance().setGameOver(true);
            }
            follow(this);
            return 1;
        }
        if (event->getType() == bv::TIMER_EVENT) {
            const auto* timer = static_cast<const bv::TimerEvent*>(event);
            if (timer->getTimerName() != "tick") {
                return 0; // every timer's events reach every object registered for them
            }
            // Climb, level out, dive, level out, and again.
            ++ticks;
            const float pattern[4] = {0, -CLIMB, 0, CLIMB};
            climb = pattern[ticks % 4];
            fly();
            const bv::Vector camera =
                bv::CameraManager::getInstance().getCurrentCamera()->getCameraPos();
            bv::LogManager::getInstance().writeLog(
                "tick %d: bird at (%.1f, %.1f), camera at (%.1f, %.1f)", ticks,
                getPosition().getX(), getPosition().getY(), camera.getX(), camera.getY());
            return 1;
        }
        if (event->getType() == bv::OUT_EVENT) {
            // Handed over by the world's move when the bird's box lies wholly
            // outside the world box: turn back towards the inside.
            const bv::Vector where = getPosition();
            if (where.getX() < 0 || where.getX() >= WORLD_WIDTH) {
                heading = where.getX() < 0 ? 1 : -1;
            }
            if (where.getY() < 0 || where.getY() >= WORLD_HEIGHT) {
                climb = where.getY() < 0 ? CLIMB : -CLIMB;
            }
            fly();
            return 1;
        }
        if (event->getType() == bv::KEYBOARD_EVENT) {
            return steer(static_cast<const bv::EventKeyboard*>(event));
        }
        return 0;
    }

private:
    void fly() { setVelocity(bv::Vector(heading, climb)); }

    int steer(const bv::EventKeyboard* key) {
        if (key->getKeyboardAction() != bv::KEY_PRESSED) {
            return 0;
        }
        switch (key->getKey()) {
        case bv::Keyboard::LEFT:
            heading = -1;
            break;
        case bv::Keyboard::RIGHT:
            heading = 1;
            break;
        case bv::Keyboard::UP:
            climb = -CLIMB;
            break;
        case bv::Keyboard::DOWN:
            climb = CLIMB;
            break;
        case bv::Keyboard::ESCAPE:
            bv::GameManager::getInstance().setGameOver(true);
            return 1;
        default:
            return 0;
        }
        fly();
        return 1;
    }

    unsigned long long frames;
    float heading;
    float climb;
    int ticks;
};

// Scenery at a fixed place in the world: the camera moves, the trees do not.
class Tree : public bv::Object {
public:
    explicit Tree(bv::Vector position) {
        setType("Tree");
        setSprite("tree");
        setSolidness(bv::SPECTRAL);
        setAltitude(1);
        setPosition(position);
    }
};

// The status line: drawn at fixed cells of the window, whatever the camera.
class StatusLine : public bv::Object {
public:
    StatusLine() : seconds(0) {
        setType("StatusLine");
        setSolidness(bv::SPECTRAL);
        setAltitude(4);
        setCameraAffected(false);
        bv::EventManager::getInstance().registerEvent(this, bv::TIMER_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::TIMER_EVENT &&
            static_cast<const bv::TimerEvent*>(event)->getTimerName() == "tick") {
            ++seconds;
            return 1;
        }
        return 0;
    }

    int draw() override {
        std::string text = " seconds: " + std::to_string(seconds);
        const bv::ObjectList birds = bv::WorldManager::getInstance().objectsOfType("Bird");
        if (!birds.isEmpty()) {
            const bv::Vector bird = birds[0]->getPosition();
            text += "    bird at " + std::to_string(static_cast<int>(bird.getX())) + ", " +
                    std::to_string(static_cast<int>(bird.getY())) + " of a " +
                    std::to_string(static_cast<int>(WORLD_WIDTH)) + " x " +
                    std::to_string(static_cast<int>(WORLD_HEIGHT)) + " world";
        }
        text += "    arrows steer, Esc quits";
        // A space paints only its cell's background: padding the line to the
        // window's width hides the trees that scroll under it.
        bv::DisplayManager& display = bv::DisplayManager::getInstance();
        const auto width = static_cast<std::size_t>(std::max(0, display.getHorizontal()));
        if (text.size() < width) {
            text.resize(width, ' ');
        }
        return display.drawString(bv::Vector(0, 0), text, bv::LEFT_JUSTIFIED, bv::WHITE,
                                  bv::TOP_ALIGNED);
    }

private:
    int seconds;
};

} // namespace

int main(int argc, char* argv[]) {
    const unsigned long long frames = frameLimit(argc, argv, 0);

    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "the engine did not start: %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    if (resources.loadSprite("sprites/bird.sprite", "bird") != 0 ||
        resources.loadSprite("sprites/tree.sprite", "tree") != 0) {
        std::fprintf(stderr, "a sprite did not load (brevane.log says why)\n");
        game.shutDown();
        return 1;
    }

    // The world is wider and taller than the window; the first camera added
    // is the current one.
    bv::WorldManager::getInstance().setWorldBox(
        bv::Box(bv::Vector(0, 0), WORLD_WIDTH, WORLD_HEIGHT));
    bv::CameraManager::getInstance().addCamera("follow");

    // A looping timer that fires every second (the wait is in microseconds).
    bv::TimerManager& timers = bv::TimerManager::getInstance();
    timers.addTimer("tick", 1000000, true);
    timers.getTimer("tick")->start();

    // The same trees every run: a fixed seed.
    std::minstd_rand random(7);
    for (int i = 0; i < 120; ++i) {
        const auto x = static_cast<float>(random() % static_cast<unsigned>(WORLD_WIDTH));
        const auto y = static_cast<float>(2 + random() % static_cast<unsigned>(WORLD_HEIGHT - 3));
        new Tree(bv::Vector(x, y));
    }
    new Bird(frames);
    new StatusLine();

    game.run();
    game.shutDown();
    return 0;
}
