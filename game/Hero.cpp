#include "game/Hero.h"

#include <cstdio>

#include "engine/Animation.h"
#include "engine/DisplayManager.h"
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/HeapMemory.h"
#include "engine/Music.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/WorldManager.h"
#include "game/Levels.h"
#include "game/RunRecording.h"
#include "game/MapExit.h"
#include "game/ScreenFlow.h"
#include "game/Seed.h"
#include "mapgen/EventMapGenDone.h"

namespace {

// One map tile per hop: two columns sideways, one row up or down; indexed by facing.
constexpr int HOP_X[4] = {0, 2, 0, -2};
constexpr int HOP_Y[4] = {-1, 0, 1, 0};

// A held hop key repeats on the step that finds this many steps already counted.
constexpr int HOLD_REPEAT_FRAMES = 5;
// Frames after a hop during which a fresh press does not hop again.
constexpr int TAP_GUARD_FRAMES = 3;

const std::string OUTSIDE_MUSIC = "outside";

void playSound(const std::string& label) {
    bv::Sound* sound = bv::ResourceManager::getInstance().getSound(label);
    if (sound != nullptr) {
        sound->play(false);
    }
}

} // namespace

Hero::Hero()
    : facing(1), moves(0), seedsCollected(0), mapsCompleted(0), seedsLabel("seeds: "),
      remainingLabel("    remaining: "), movesLabel("    moves: "), mapsLabel("    maps: "),
      secondsLabel(" second(s)"), levelTimeLabel("    Level Time: "), dead(false), hopHeld(false),
      holdFrames(0), framesSinceHop(TAP_GUARD_FRAMES), collectedThisHop(false) {
    setType("Hero");
    setSolidness(bv::HARD);
    setAltitude(3);
    setSprite("hero");
    setPosition(bv::Vector(40, 12));

    updateFrame();

    bv::EventManager& events = bv::EventManager::getInstance();
    events.registerEvent(this, bv::KEYBOARD_EVENT);
    events.registerEvent(this, bv::COLLISION_EVENT);
    events.registerEvent(this, bv::STEP_EVENT);
    events.registerEvent(this, pellun::GEN_DONE_EVENT);

    bv::Music* music = bv::ResourceManager::getInstance().getMusic(OUTSIDE_MUSIC);
    if (music != nullptr) {
        music->play(true);
    }
}

Hero::~Hero() = default;

int Hero::eventHandler(const bv::Event* event) {
    if (event == nullptr) {
        return 0;
    }
    const std::string type = event->getType();
    if (type == bv::STEP_EVENT) {
        return handleStep();
    }
    if (type == pellun::GEN_DONE_EVENT) {
        return handleMapGenDone(event);
    }
    // A dead owl stays in the world until the next update; it must not move,
    // collect or die again in the meantime.
    if (dead) {
        return 0;
    }
    if (type == bv::KEYBOARD_EVENT) {
        const auto* keyboard = dynamic_cast<const bv::EventKeyboard*>(event);
        return keyboard != nullptr ? handleKeyboard(*keyboard) : 0;
    }
    if (type == bv::COLLISION_EVENT) {
        const auto* collision = dynamic_cast<const bv::EventCollision*>(event);
        return collision != nullptr ? handleCollision(*collision) : 0;
    }
    return 0;
}

int Hero::handleStep() {
    if (framesSinceHop < TAP_GUARD_FRAMES) {
        ++framesSinceHop;
    }
    if (hopHeld && !dead) {
        const int counted = holdFrames;
        holdFrames = counted + 1;
        if (counted >= HOLD_REPEAT_FRAMES) {
            holdFrames = 0;
            forward();
        }
    }
    return 0;
}

int Hero::handleKeyboard(const bv::EventKeyboard& event) {
    const bv::Keyboard::Key key = event.getKey();
    const bv::EventKeyboardAction action = event.getKeyboardAction();
    const bool hopKey = key == bv::Keyboard::W || key == bv::Keyboard::SPACE;

    if (action == bv::KEY_RELEASED) {
        if (hopKey) {
            hopHeld = false;
        }
        return 0;
    }
    if (action != bv::KEY_PRESSED) {
        return 0;
    }
    if (hopKey) {
        // Every press restarts the hold count, even one that comes too soon to hop.
        hopHeld = true;
        holdFrames = 0;
        if (framesSinceHop >= TAP_GUARD_FRAMES) {
            forward();
            return 1;
        }
        return 0;
    }
    switch (key) {
    case bv::Keyboard::ESCAPE:
        bv::GameManager::getInstance().setGameOver(true);
        return 1;
    case bv::Keyboard::A:
        turn(-1);
        return 1;
    case bv::Keyboard::D:
        turn(+1);
        return 1;
    default:
        return 0;
    }
}

int Hero::handleCollision(const bv::EventCollision& event) {
    const bool moved = event.getObject1() == this;
    bv::Object* other = moved ? event.getObject2() : event.getObject1();
    if (other == nullptr) {
        return 0;
    }
    const std::string otherType = other->getType();
    // Fatal whichever of the two moved: a bug stepping onto the owl kills it too.
    if (otherType == "Tree" || otherType == "Enemy") {
        die();
        return 1;
    }
    if (!moved) {
        return 0;
    }
    if (otherType == "Seed") {
        auto* seed = dynamic_cast<pellun::Seed*>(other);
        if (seed != nullptr && seed->collect()) {
            playSound("getseed");
            collectedThisHop = true;
            ++seedsCollected;
        }
        return 1;
    }
    if (otherType == "mapExit") {
        auto* exit = dynamic_cast<pellun::MapExit*>(other);
        if (exit != nullptr && exit->use()) {
            playSound("nextlevel");
            collectedThisHop = true;
            ++mapsCompleted;
            // A hop key held into the exit must not carry the owl on across the
            // new map: it has to be pressed again there.
            hopHeld = false;
            startNewMap(this);
        }
        return 1;
    }
    return 1;
}

int Hero::handleMapGenDone(const bv::Event* event) {
    levelClock.delta();
    const auto* done = dynamic_cast<const pellun::EventMapGenDone*>(event);
    if (done == nullptr) {
        return 0;
    }
    if (done->getError()) {
        // The map's seed plans a map; the planning alone failed (it ran out
        // of time on a busy machine, say): the same map is tried again.
        if (!dead) {
            retryMap(this);
        }
        return 0;
    }
    const int level = mapsCompleted + 1;
    spawnEnemies(enemyCountForLevel(level), enemyMoveStepsForLevel(level), this);
    // The old map is gone and the new one in place: what the old one and its
    // making used goes back to the system.
    bv::releaseFreedMemory();
    return 0;
}

void Hero::forward() {
    const bv::Vector position = getPosition();
    const bv::Vector target(position.getX() + static_cast<float>(HOP_X[facing]),
                            position.getY() + static_cast<float>(HOP_Y[facing]));
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    if (target.getX() < 0 || target.getX() >= static_cast<float>(display.getHorizontal()) ||
        target.getY() < 0 || target.getY() >= static_cast<float>(display.getVertical())) {
        return;
    }
    ++moves;
    framesSinceHop = 0;
    collectedThisHop = false;

    const int result = bv::WorldManager::getInstance().moveObject(this, target);
    if (result == 0 && !collectedThisHop) {
        playSound("move");
    }
    updateFrame();
}

void Hero::turn(int delta) {
    facing = ((facing + delta) % 4 + 4) % 4;
    ++moves;
    updateFrame();
}

void Hero::die() {
    if (dead) {
        return;
    }
    dead = true;
    bv::Music* music = bv::ResourceManager::getInstance().getMusic(OUTSIDE_MUSIC);
    if (music != nullptr) {
        music->stop();
    }
    playSound("death");
    const double seconds = getRunSeconds();
    noteRunDied(seedsCollected, mapsCompleted, seconds);
    showDeathScreen(moves, seedsCollected, mapsCompleted, seconds);
    // The run is over: a map still being made for it must not be built under
    // the death screen, and its builder must not outlive this owl.
    stopMapBuilding();
    bv::WorldManager::getInstance().markForDelete(this);
}

void Hero::countMove() {
    ++moves;
}

int Hero::draw() {
    const int result = bv::Object::draw();

    seedsText = std::to_string(seedsCollected);
    remainingText = std::to_string(bv::WorldManager::getInstance().objectsOfTypeCount("Seed"));
    movesText = std::to_string(moves);
    mapsText = std::to_string(mapsCompleted);

    char timeText[32];
    std::snprintf(timeText, sizeof(timeText), "%.1f",
                  static_cast<double>(levelClock.split()) / 1000000.0);
    levelTimeText = timeText;

    const std::string* pieces[] = {&seedsLabel,     &seedsText,     &remainingLabel, &remainingText,
                                   &movesLabel,     &movesText,     &mapsLabel,      &mapsText,
                                   &levelTimeLabel, &levelTimeText, &secondsLabel};
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    int column = 1;
    for (const std::string* piece : pieces) {
        display.drawString(bv::Vector(static_cast<float>(column), 0), *piece, bv::LEFT_JUSTIFIED,
                           bv::WHITE, bv::TOP_ALIGNED);
        column += static_cast<int>(piece->size());
    }
    return result;
}

std::string Hero::getStatusLine() const {
    return seedsLabel + seedsText + remainingLabel + remainingText + movesLabel + movesText +
           mapsLabel + mapsText + levelTimeLabel + levelTimeText + secondsLabel;
}

void Hero::updateFrame() {
    bv::Animation animation = getAnimation();
    animation.setIndex(facing);
    animation.setSlowdownCount(-1);
    setAnimation(animation);
}

int Hero::getFacing() const {
    return facing;
}
int Hero::getMoves() const {
    return moves;
}
int Hero::getSeedsCollected() const {
    return seedsCollected;
}
int Hero::getMapsCompleted() const {
    return mapsCompleted;
}
bool Hero::isDead() const {
    return dead;
}
double Hero::getRunSeconds() const {
    return static_cast<double>(runClock.split()) / 1000000.0;
}
