// world_push_boxes: push the crates onto their places, level after level.
//
// Shows: a collision handler that moves the object it met (the pusher pushes
// a crate, then walks again into the place the crate left), asking what
// stands at a position without moving anything, ending a scene and building
// the next one from a handler, tiles two cells wide so that they look square,
// and a window title of the game's own.
//
// Calls: bv::WorldManager (moveObject, objectsAt, objectsOfType, clearWorld),
// bv::EventCollision (getObject1, getObject2), bv::EventKeyboard (getKey,
// getKeyboardAction), bv::EventStep, bv::DisplayManager (setWindowTitle,
// drawString), bv::Object (setSprite, setSolidness, setAltitude).
//
// Run from the examples' run folder: ./world_push_boxes [--frames N]
// Arrow keys or W A S D walk and push, R starts the level again, Escape or
// closing the window ends it.
//
// Parts of this file are quoted in docs/engine.md; scripts/test-guide.sh
// checks that the quotes stay true.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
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

// The levels, one character a tile: # brick, @ the pusher, $ a crate, . a
// place for a crate, * a crate already in its place, space the floor.
const std::vector<std::vector<std::string>> LEVELS = {
    {
        "#######",
        "#     #",
        "# @$ .#",
        "#     #",
        "#######",
    },
    {
        "#########",
        "#   .   #",
        "#   $   #",
        "# @ $ . #",
        "#       #",
        "#########",
    },
    {
        "#########",
        "#       #",
        "# . $@$.#",
        "#  *    #",
        "#########",
    },
};

// The board's top row on the screen; the status line is above it.
constexpr int BOARD_TOP = 8;
// How long a solved level stays on the screen before the next one.
constexpr unsigned long long SOLVED_FRAMES = 30;

// Where the tile at (column, row) of a level `width` tiles wide stands: a
// tile is two cells wide and one high, which looks square on the screen, and
// an object two cells wide is drawn from one cell left of its position.
bv::Vector tilePosition(int column, int row, int width) {
    const int left = (bv::DisplayManager::getInstance().getHorizontal() - 2 * width) / 2;
    return bv::Vector(static_cast<float>(left + 2 * column + 1),
                      static_cast<float>(BOARD_TOP + row));
}

// A piece of the board: a sprite, a solidness and a type to be found by.
class Piece : public bv::Object {
public:
    Piece(const char* type, const char* sprite, bv::Solidness solidness, bv::Vector position) {
        setType(type);
        setSprite(sprite);
        setSolidness(solidness);
        setPosition(position);
    }
};

// Walks a tile at a time, and pushes the crate in its way when the tile
// beyond the crate is free.
class Pusher : public bv::Object {
public:
    explicit Pusher(bv::Vector position) {
        setType("Pusher");
        setSprite("pusher");
        setSolidness(bv::HARD);
        setPosition(position);
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::COLLISION_EVENT) {
            return push(static_cast<const bv::EventCollision*>(event));
        }
        if (event->getType() == bv::KEYBOARD_EVENT) {
            const auto* key = static_cast<const bv::EventKeyboard*>(event);
            if (key->getKeyboardAction() != bv::KEY_PRESSED) {
                return 0;
            }
            return walk(stepFor(key->getKey()));
        }
        return 0;
    }

private:
    static bv::Vector stepFor(bv::Keyboard::Key key) {
        switch (key) {
        case bv::Keyboard::LEFT:
        case bv::Keyboard::A:
            return bv::Vector(-2, 0);
        case bv::Keyboard::RIGHT:
        case bv::Keyboard::D:
            return bv::Vector(2, 0);
        case bv::Keyboard::UP:
        case bv::Keyboard::W:
            return bv::Vector(0, -1);
        case bv::Keyboard::DOWN:
        case bv::Keyboard::S:
            return bv::Vector(0, 1);
        default:
            return bv::Vector(0, 0);
        }
    }

    int walk(bv::Vector step) {
        if (step == bv::Vector(0, 0)) {
            return 0;
        }
        bv::WorldManager& world = bv::WorldManager::getInstance();
        const bv::Vector target = getPosition() + step;
        pushing = step;
        pushed = false;
        // A crate in the way stops this move (both are hard) even when the
        // collision handler below has pushed it on; the tile is free then, so
        // the pusher tries once more.
        if (world.moveObject(this, target) != 0 && pushed) {
            world.moveObject(this, target);
        }
        pushing = bv::Vector(0, 0);
        return 1;
    }

    // Called from inside the pusher's move, for each object it meets.
    int push(const bv::EventCollision* collision) {
        bv::Object* crate = collision->getObject2();
        if (collision->getObject1() != this || crate->getType() != "Crate" || pushed) {
            return 0;
        }
        // A handler may move the object it met: the walk in progress looks
        // at the world again afterwards. The crate's own move meets bricks
        // and other crates, and fails on them.
        bv::WorldManager& world = bv::WorldManager::getInstance();
        pushed = world.moveObject(crate, crate->getPosition() + pushing) == 0;
        return 1;
    }

    bv::Vector pushing;
    bool pushed = false;
};

// The game itself: builds a level, tells when every crate is in its place,
// moves on to the next level and starts one again on R.
class Puzzle : public bv::Object {
public:
    explicit Puzzle(unsigned long long frames) : frames(frames) {
        setType("Puzzle");
        setSolidness(bv::SPECTRAL);
        setAltitude(4);
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
        load(0);
    }

    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            const auto* step = static_cast<const bv::EventStep*>(event);
            return advance(step->getStepCount());
        }
        if (event->getType() == bv::KEYBOARD_EVENT) {
            const auto* key = static_cast<const bv::EventKeyboard*>(event);
            if (key->getKeyboardAction() != bv::KEY_PRESSED) {
                return 0;
            }
            if (key->getKey() == bv::Keyboard::R) {
                load(level);
            } else if (key->getKey() == bv::Keyboard::ESCAPE) {
                bv::GameManager::getInstance().setGameOver(true);
            }
            return 1;
        }
        return 0;
    }

    int draw() override {
        const bv::WorldManager& world = bv::WorldManager::getInstance();
        const int inPlace = cratesInPlace();
        std::string status = "level " + std::to_string(level + 1) + " of " +
                             std::to_string(LEVELS.size()) +
                             "   crates in place: " + std::to_string(inPlace) + " of " +
                             std::to_string(world.objectsOfTypeCount("Crate"));
        if (level + 1 == LEVELS.size() && inPlace == world.objectsOfTypeCount("Place")) {
            status += "   all levels done!";
        }
        bv::DisplayManager& display = bv::DisplayManager::getInstance();
        display.drawString(bv::Vector(2, 1), status, bv::LEFT_JUSTIFIED, bv::WHITE,
                           bv::TOP_ALIGNED);
        return display.drawString(bv::Vector(2, 2),
                                  "arrows or W A S D walk and push, R starts again, Esc quits",
                                  bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
    }

private:
    static constexpr unsigned long long NOT_SOLVED = ~0ULL;

    // Ends the scene and builds a level. The old objects leave the world at
    // once (objectsOfType no longer finds them, nothing meets or draws them)
    // and are deleted at the next world update, so this is safe from any
    // handler.
    void load(std::size_t next) {
        bv::ObjectList keep;
        keep.insert(this);
        bv::WorldManager::getInstance().clearWorld(keep);
        level = next;
        solvedAt = NOT_SOLVED;
        const std::vector<std::string>& rows = LEVELS[level];
        const int width = static_cast<int>(rows[0].size());
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            for (int column = 0; column < width; ++column) {
                build(rows[row][column], tilePosition(column, row, width));
            }
        }
    }

    static void build(char tile, bv::Vector where) {
        if (tile == '#') {
            new Piece("Brick", "brick", bv::HARD, where);
        }
        if (tile == '.' || tile == '*') {
            // Below the crates, which cover it when they are in place.
            Piece* place = new Piece("Place", "goal", bv::SPECTRAL, where);
            place->setAltitude(1);
        }
        if (tile == '$' || tile == '*') {
            new Piece("Crate", "crate", bv::HARD, where);
        }
        if (tile == '@') {
            new Pusher(where);
        }
    }

    // How many places have a crate on them: what stands at each place is
    // asked of the world, without moving anything.
    static int cratesInPlace() {
        bv::WorldManager& world = bv::WorldManager::getInstance();
        const bv::ObjectList places = world.objectsOfType("Place");
        int filled = 0;
        for (int i = 0; i < places.getCount(); ++i) {
            const bv::ObjectList there = world.objectsAt(places[i]->getPosition());
            for (int j = 0; j < there.getCount(); ++j) {
                if (there[j]->getType() == "Crate") {
                    ++filled;
                    break;
                }
            }
        }
        return filled;
    }

    int advance(unsigned long long frame) {
        if (frames != 0 && frame + 1 >= frames) {
            bv::GameManager::getInstance().setGameOver(true);
        }
        const int places = bv::WorldManager::getInstance().objectsOfTypeCount("Place");
        if (solvedAt == NOT_SOLVED && cratesInPlace() == places) {
            solvedAt = frame;
        }
        if (solvedAt != NOT_SOLVED && frame >= solvedAt + SOLVED_FRAMES &&
            level + 1 < LEVELS.size()) {
            load(level + 1);
        }
        return 1;
    }

    unsigned long long frames;
    std::size_t level = 0;
    unsigned long long solvedAt = NOT_SOLVED;
};

} // namespace

// Loads the example's sprites and builds its first level. Returns 0, or 1
// when a sprite did not load. The test (world_push_boxes_test.cpp) builds the
// same game headless.
int setUpPuzzle(unsigned long long frames) {
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    for (const char* name : {"pusher", "crate", "goal", "brick"}) {
        const std::string file = std::string("sprites/") + name + ".sprite";
        if (resources.loadSprite(file, name) != 0) {
            std::fprintf(stderr, "%s did not load (brevane.log says why)\n", file.c_str());
            return 1;
        }
    }
    new Puzzle(frames);
    return 0;
}

int main(int argc, char* argv[]) {
    const unsigned long long frames = frameLimit(argc, argv, 0);

    bv::GameManager& game = bv::GameManager::getInstance();
    // Set before start-up: the window opens with it, and scripts find the
    // window by it (xdotool search --name '^world_push_boxes$').
    bv::DisplayManager::getInstance().setWindowTitle("world_push_boxes");
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "the engine did not start: %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    if (setUpPuzzle(frames) != 0) {
        game.shutDown();
        return 1;
    }
    game.run();
    game.shutDown();
    return 0;
}
