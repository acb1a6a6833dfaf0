// engine_hello: the smallest brevane game.
//
// Shows: starting the engine, loading a sprite, one object that draws a
// greeting beside its animated sprite, counting frames with the step event,
// and ending the game by itself after a number of frames.
//
// Calls: bv::GameManager (startUp, run, setGameOver, shutDown),
// bv::ResourceManager::loadSprite, bv::Object (setSprite, setPosition, draw),
// bv::EventManager::registerEvent with bv::STEP_EVENT and bv::KEYBOARD_EVENT,
// bv::DisplayManager::drawString.
//
// Run from the examples' run folder: ./engine_hello [--frames N]
// (Escape or closing the window ends it sooner.)
//
// Parts of this file are quoted in docs/engine.md; scripts/test-guide.sh
// checks that the quotes stay true.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ResourceManager.h"

namespace {

// "--frames N" ends the example after N frames (the tests use it).
unsigned long long frameLimit(int argc, char* argv[], unsigned long long otherwise) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            return std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    return otherwise;
}

// A waving figure with a greeting below it; it ends the game after `frames` frames.
class Greeter : public bv::Object {
public:
    explicit Greeter(unsigned long long frames) : frames(frames), framesLeft(frames) {
        setType("Greeter");
        setSprite("waver");
        setPosition(bv::Vector(57, 12));
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            const auto* step = static_cast<const bv::EventStep*>(event);
            const unsigned long long shown = step->getStepCount() + 1; // this frame included
            framesLeft = shown < frames ? frames - shown : 0;
            if (framesLeft == 0) {
                // The frame still runs to its end; the loop stops after it.
                bv::GameManager::getInstance().setGameOver(true);
            }
            return 1;
        }
        if (event->getType() == bv::KEYBOARD_EVENT) {
            const auto* key = static_cast<const bv::EventKeyboard*>(event);
            if (key->getKey() == bv::Keyboard::ESCAPE &&
                key->getKeyboardAction() == bv::KEY_PRESSED) {
                bv::GameManager::getInstance().setGameOver(true);
            }
            return 1;
        }
        return 0;
    }

    int draw() override {
        Object::draw(); // the sprite, one frame of its animation per draw
        bv::DisplayManager& display = bv::DisplayManager::getInstance();
        display.drawString(bv::Vector(57, 15), "Hello from the brevane engine!",
                           bv::CENTER_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
        const std::string countdown = "ending in " + std::to_string(framesLeft) + " frames";
        return display.drawString(bv::Vector(57, 17), countdown, bv::CENTER_JUSTIFIED, bv::YELLOW,
                                  bv::TOP_ALIGNED);
    }

private:
    unsigned long long frames;
    unsigned long long framesLeft;
};

} // namespace

int main(int argc, char* argv[]) {
    const unsigned long long frames = frameLimit(argc, argv, 150);

    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "the engine did not start: %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    if (bv::ResourceManager::getInstance().loadSprite("sprites/waver.sprite", "waver") != 0) {
        std::fprintf(stderr, "sprites/waver.sprite did not load (brevane.log says why)\n");
        game.shutDown();
        return 1;
    }
    new Greeter(frames); // the world owns it from here on and deletes it at shut-down
    game.run();
    game.shutDown();
    return 0;
}
