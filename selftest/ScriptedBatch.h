#pragma once
#include "engine/GameManager.h"
#include "engine/Vector.h"
#include "selftest/GameTests.h"
#include "selftest/Harness.h"

namespace bv {
class Object;
}
class Hero;
class TitleScreen;

namespace selftest {

// Something on the map the owl is sent to, and the words its checks use.
struct Target {
    // The object's type.
    const char* type;
    // What the checks call it.
    const char* noun;
    // How the owl gets onto it.
    const char* move;
};
constexpr Target SEED{"Seed", "seed", "hops"};
constexpr Target EXIT{"mapExit", "exit", "hops"};
constexpr Target TREE{"Tree", "tree", "flies"};

// What the batches' scripts share: the tally their checks go to, the owl
// they play with, and the steps more than one of them takes.
class ScriptedBatch {
protected:
    explicit ScriptedBatch(TestBatch& tally) : batch(tally) {}

    // The owl as it is now; null once it has died or was never made.
    bool alive();
    // The owl's counts, or -1 when there is no owl.
    int moves();
    int facing();
    int seedsCollected();
    int mapsCompleted();
    // The owl's place, or NOWHERE when there is no owl.
    bv::Vector owlAt();
    // Turns the owl right until it faces the direction (or is gone).
    void turnTo(int direction);

    // Puts up a new title screen and checks that it appears; gives it, or null.
    TitleScreen* openTitleScreen();
    // Checks that an object of the target's type has a free tile one hop
    // before it; gives the object (or null), that tile and the direction to
    // face from it.
    bv::Object* checkReachable(const Target& target, const char* description, bv::Vector& tile,
                               int& direction);
    // Checks as checkReachable() does, then puts the owl on that tile facing
    // the object; gives the object, or null.
    bv::Object* placeBefore(const Target& target, const char* description);
    // Checks for a free tile beside another free tile, for an enemy to come
    // at the owl from; gives the owl's tile and the direction of the enemy's.
    bool checkEnemyApproach(bv::Vector& tile, int& direction);
    // Waits for the newest map builder and checks that it built its map
    // (with `withOwl`, that the owl lives too); true when the map is built
    // and the owl lives.
    bool checkMapBuilt(const char* description, bool withOwl);

    TestBatch& batch;
    Hero* owl = nullptr;
};

// Starts the engine, runs the script when everything started, then shuts
// the engine down; true when it had started.
template <typename Script> bool runScript(TestBatch& batch, bool appendLog) {
    const bool started = startGame(appendLog);
    batch.check(started, "engine starts and the game sprites load", startGameDetail());
    if (started) {
        Script(batch).run();
    }
    bv::GameManager::getInstance().shutDown();
    return started;
}

} // namespace selftest
