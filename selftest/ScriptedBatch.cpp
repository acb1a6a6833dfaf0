/*
 * Gives test scripts their shared steps: reading the owl's state, turning it, placing it beside a
 * target and checking that screens and maps appear. The readers go through alive(), which stores
 * the current owl in the member the other steps use. The checks record their result in the batch
 * and also return it, so a script can stop early.
 */
#include "selftest/ScriptedBatch.h"

#include "engine/Object.h"
#include "game/Hero.h"
#include "game/TitleScreen.h"

namespace selftest {

bool ScriptedBatch::alive() {
    // Looked up afresh on every call, so callers must test alive() before they follow the pointer.
    owl = currentOwl();
    return owl != nullptr;
}

int ScriptedBatch::moves() {
    return alive() ? owl->getMoves() : -1;
}

int ScriptedBatch::facing() {
    return alive() ? owl->getFacing() : -1;
}

int ScriptedBatch::seedsCollected() {
    return alive() ? owl->getSeedsCollected() : -1;
}

int ScriptedBatch::mapsCompleted() {
    return alive() ? owl->getMapsCompleted() : -1;
}

bv::Vector ScriptedBatch::owlAt() {
    return alive() ? owl->getPosition() : NOWHERE;
}

void ScriptedBatch::turnTo(int direction) {
    // Four presses at most, so a direction the owl never faces ends the loop instead of hanging
    // it.
    for (int i = 0; i < 4 && alive() && owl->getFacing() != direction; ++i) {
        pressKey(bv::Keyboard::D);
    }
}

TitleScreen* ScriptedBatch::openTitleScreen() {
    new TitleScreen();
    runFrame();
    auto* title = findNewestAs<TitleScreen>("TitleScreen");
    batch.check(title != nullptr, "title screen appears",
                text("title screens in the world: ", countOf("TitleScreen")));
    return title;
}

bv::Object* ScriptedBatch::checkReachable(const Target& target, const char* description,
                                          bv::Vector& tile, int& direction) {
    // Uses the owl stored by the last alive() call and does not refresh it.
    bv::Object* found = findReachable(owl, target.type, tile, direction);
    batch.check(found != nullptr, description,
                found != nullptr ? text(target.noun, " at ", describe(found->getPosition()),
                                        ", owl ", target.move, " from ", describe(tile))
                                 : text("no ", target.noun, " with a free tile next to it"));
    return found;
}

bv::Object* ScriptedBatch::placeBefore(const Target& target, const char* description) {
    bv::Vector tile;
    int direction = 0;
    bv::Object* found = checkReachable(target, description, tile, direction);
    // On failure tile and direction are not used and the owl stays put; the failed check is
    // already recorded.
    if (found != nullptr) {
        placeOwl(owl, direction, tile);
    }
    return found;
}

bool ScriptedBatch::checkEnemyApproach(bv::Vector& tile, int& direction) {
    const bool found = findStraightRun(owl, 1, tile, direction);
    batch.check(
        found, "found a free tile with a free tile next to it",
        found ? text("owl at ", describe(tile), ", enemy at ", describe(hopFrom(tile, direction)))
              : "no two free tiles next to each other");
    return found;
}

bool ScriptedBatch::checkMapBuilt(const char* description, bool withOwl) {
    int frames = 0;
    const bool built = waitForMapBuilt(MAP_BUILD_FRAMES, &frames);
    batch.check(withOwl ? built && alive() : built, description,
                text(describeMapBuilder(), ", frames run: ", frames));
    // Can be false although the check passed: a built map without an owl passes when withOwl is
    // false.
    return built && alive();
}

} // namespace selftest
