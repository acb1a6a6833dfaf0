#include "tools/OwlSteering.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "selftest/Harness.h"
#include "tools/GameInvariants.h"
#include "tools/SoakFault.h"

namespace {

using Key = bv::Keyboard::Key;

// Frames on one map before the owl stops keeping clear of the bugs, and
// before the soak gives up on the map.
constexpr int RELAX_FRAMES = 4000;
constexpr int MAP_PLAY_FRAMES = 12000;
// Frames the owl waits beside the exit for a bug to come by.
constexpr int AMBUSH_FRAMES = 600;
// A bug this many hops from the exit or nearer may well pass beside it soon.
constexpr int BUG_NEAR_EXIT_HOPS = 4;
// The owl's guard against quick taps and the repeat of a held hop key.
constexpr int TAP_GUARD_FRAMES = 3;
constexpr int HOLD_REPEAT_FRAMES = 6;

} // namespace

const char* intentName(Intent intent) {
    switch (intent) {
    case Intent::SEEDS_THEN_EXIT:
        return "seeds then exit";
    case Intent::AMBUSH_AT_EXIT:
        return "wait by the exit for a bug";
    case Intent::HOP_INTO_TREE:
        return "hop into a tree";
    case Intent::STAND_IN_BUGS_WAY:
        return "stand in a bug's way";
    }
    return "?";
}

void OwlSteering::frameDone() {
    if (trackingBugs) {
        trackBugs();
    }
}

void OwlSteering::letGoOfHeldKey() {
    if (heldThroughMap != bv::Keyboard::UNDEFINED_KEY) {
        player.release(heldThroughMap);
        heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
    }
}

// Notes, after the frame numbered player.frames(), which bugs moved in it.
void OwlSteering::trackBugs() {
    const bv::ObjectList bugs = bv::WorldManager::getInstance().objectsOfType("Enemy");
    for (int i = 0; i < bugs.getCount(); ++i) {
        const Tile tile = tileOf(bugs[i]->getPosition());
        auto known = bugMoves.find(bugs[i]->getId());
        if (known == bugMoves.end()) {
            bugMoves[bugs[i]->getId()] = {tile, -1};
        } else if (known->second.first != tile) {
            known->second = {tile, player.frames()};
        }
    }
}

bool OwlSteering::inside(Tile tile) const {
    return tile.x >= 0 && tile.x < columns && tile.y >= 0 && tile.y < rows;
}

std::size_t OwlSteering::cell(Tile tile) const {
    return static_cast<std::size_t>(tile.y) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(tile.x);
}

bool OwlSteering::isTree(const MapState& map, Tile tile) const {
    return !inside(tile) || map.tree[cell(tile)] != 0;
}

// Reads the seeds and bugs of the world and marks the tiles a bug stands on
// or may step to next.
void OwlSteering::look(MapState& map) {
    map.seeds.clear();
    const bv::ObjectList seeds = bv::WorldManager::getInstance().objectsOfType("Seed");
    for (int i = 0; i < seeds.getCount(); ++i) {
        map.seeds.push_back(tileOf(seeds[i]->getPosition()));
    }
    map.bugs.clear();
    std::fill(map.danger.begin(), map.danger.end(), 0);
    const bv::ObjectList bugs = bv::WorldManager::getInstance().objectsOfType("Enemy");
    for (int i = 0; i < bugs.getCount(); ++i) {
        const auto* bug = dynamic_cast<const pellun::Enemy*>(bugs[i]);
        if (bug == nullptr) {
            continue;
        }
        Bug seen{bug->getId(), tileOf(bug->getPosition()), bug->getMoveInterval()};
        map.bugs.push_back(seen);
        if (inside(seen.tile)) {
            map.danger[cell(seen.tile)] = 2;
        }
        for (int d = 0; d < 4; ++d) {
            const Tile next = step(seen.tile, d);
            if (inside(next) && map.danger[cell(next)] == 0) {
                map.danger[cell(next)] = 1;
            }
        }
    }
}

template <typename Goal>
std::vector<int> OwlSteering::pathTo(const MapState& map, Tile from, Goal isGoal, bool avoidExit,
                                     bool& found) const {
    found = false;
    if (isGoal(from)) {
        found = true;
        return {};
    }
    std::vector<int> cameFrom(map.tree.size(), -1);
    std::deque<Tile> frontier{from};
    cameFrom[cell(from)] = 4;
    while (!frontier.empty()) {
        const Tile here = frontier.front();
        frontier.pop_front();
        for (int d = 0; d < 4; ++d) {
            const Tile next = step(here, d);
            if (isTree(map, next) || cameFrom[cell(next)] != -1) {
                continue;
            }
            const bool goal = isGoal(next);
            if (map.danger[cell(next)] == 2 && !goal) {
                continue;
            }
            if (!map.relaxed && map.danger[cell(next)] != 0 && !goal) {
                continue;
            }
            if (avoidExit && next == map.exit && !goal) {
                continue;
            }
            cameFrom[cell(next)] = d;
            if (goal) {
                std::vector<int> path;
                for (Tile back = next; back != from;) {
                    const int dir = cameFrom[cell(back)];
                    path.push_back(dir);
                    back = step(back, dir, -1);
                }
                std::reverse(path.begin(), path.end());
                found = true;
                return path;
            }
            frontier.push_back(next);
        }
    }
    return {};
}

// Whether a bug is within a few hops of the exit, over tiles without trees.
bool OwlSteering::bugNearExit(const MapState& map) const {
    std::vector<int> hops(map.tree.size(), -1);
    std::deque<Tile> frontier{map.exit};
    hops[cell(map.exit)] = 0;
    while (!frontier.empty()) {
        const Tile here = frontier.front();
        frontier.pop_front();
        if (map.danger[cell(here)] == 2) {
            return true;
        }
        if (hops[cell(here)] >= BUG_NEAR_EXIT_HOPS) {
            continue;
        }
        for (int d = 0; d < 4; ++d) {
            const Tile next = step(here, d);
            if (!isTree(map, next) && hops[cell(next)] == -1) {
                hops[cell(next)] = hops[cell(here)] + 1;
                frontier.push_back(next);
            }
        }
    }
    return false;
}

// Whether the map has ended: the owl died (a death screen is up) or it took
// the exit (a new map is coming).
bool OwlSteering::mapOver(const MapState& map, Outcome& outcome) {
    if (selftest::countOf("GameOver") != 0) {
        outcome = Outcome::DIED;
        return true;
    }
    const Hero* owl = selftest::currentOwl();
    if (owl == nullptr) {
        soakFault("the owl is gone but no death screen shows");
    }
    if (owl->getMapsCompleted() > map.mapsAtStart) {
        outcome = Outcome::EXIT;
        return true;
    }
    return false;
}

// One or two quarter turns, as separate presses or in one frame.
void OwlSteering::turnTo(Hero* owl, int direction) {
    const int facing = owl->getFacing();
    const int delta = (direction - facing + 4) % 4;
    if (delta == 0) {
        return;
    }
    if (delta == 2) {
        const Key key = player.chance(0.5) ? bv::Keyboard::A : bv::Keyboard::D;
        if (player.chance(0.3)) {
            player.tapTogether({key, key});
        } else {
            player.tap(key);
            player.tap(key);
        }
    } else {
        player.tap(delta == 1 ? bv::Keyboard::D : bv::Keyboard::A);
    }
    const Hero* after = selftest::currentOwl();
    if (after != nullptr && after->getFacing() != direction) {
        soakFault(selftest::text("turning from ", facing, " to ", direction,
                                 " left the owl facing ", after->getFacing()));
    }
}

// Takes the next hop of the path, facing its way first: a tap of W or
// space, now and then a double tap or a tap too soon after the last hop, or
// the key held down over a straight stretch. False when nothing was done.
bool OwlSteering::hopAlong(MapState& map, Hero* owl, const std::vector<int>& path) {
    const int direction = path.front();
    if (owl->getFacing() != direction) {
        turnTo(owl, direction);
        return true;
    }
    const Tile from = tileOf(owl->getPosition());
    const Tile target = step(from, direction);
    if (map.danger[cell(target)] == 2) {
        return false;
    }
    if (player.frames() - map.lastHop < TAP_GUARD_FRAMES) {
        if (player.chance(0.05)) {
            // Too soon: the owl must stay put.
            player.tap(player.chance(0.5) ? bv::Keyboard::W : bv::Keyboard::SPACE);
            checkOwlAt(from, "a tap within the guard after a hop");
            return true;
        }
        return false;
    }
    int straight = 1;
    while (straight < static_cast<int>(path.size()) && path[straight] == direction) {
        ++straight;
    }
    const bool intoExit =
        step(from, direction, straight) == map.exit && straight == static_cast<int>(path.size());
    const double holdChance =
        intoExit && map.level >= 2 && !map.bugs.empty() ? 0.6 : map.holdChance;
    if (straight >= 2 && player.chance(holdChance)) {
        holdAlong(map, from, direction, straight);
        return true;
    }
    map.lastHop = player.frames();
    if (player.chance(0.05)) {
        player.tapTogether({bv::Keyboard::W, bv::Keyboard::W});
    } else {
        player.tap(player.chance(0.7) ? bv::Keyboard::W : bv::Keyboard::SPACE);
    }
    checkOwlAt(target, "a tapped hop");
    return true;
}

// Holds the hop key for `hops` hops in a straight line: the press hops at
// once and the owl repeats a hop every 6 frames while the key stays down.
// The key comes up after the last hop, or earlier when a bug comes near.
void OwlSteering::holdAlong(MapState& map, Tile from, int direction, int hops) {
    const Key key = player.chance(0.7) ? bv::Keyboard::W : bv::Keyboard::SPACE;
    const long long pressed = player.frames();
    player.press(key);
    map.lastHop = pressed;
    Tile at = step(from, direction);
    checkOwlAt(at, "the first hop of a held key");
    Outcome outcome;
    for (int done = 1; done < hops; ++done) {
        if (mapOver(map, outcome)) {
            break;
        }
        // Up to the frame of the next repeat, watching the way ahead.
        bool stop = false;
        while (player.frames() < pressed + static_cast<long long>(HOLD_REPEAT_FRAMES) * done) {
            look(map);
            const Tile next = step(at, direction);
            if (map.danger[cell(next)] != 0 && !map.relaxed) {
                stop = true;
                break;
            }
            player.frame();
            if (mapOver(map, outcome)) {
                break;
            }
        }
        if (stop || mapOver(map, outcome)) {
            break;
        }
        look(map);
        if (map.danger[cell(step(at, direction))] != 0 && !map.relaxed) {
            break;
        }
        // This frame's step repeats the hop.
        player.frame();
        map.lastHop = player.frames() - 1;
        at = step(at, direction);
        checkOwlAt(at, "a repeated hop of a held key");
    }
    letGoOrKeepHeld(map, key);
}

void OwlSteering::letGoOrKeepHeld(const MapState& map, Key key) {
    const Hero* owl = selftest::currentOwl();
    if (owl != nullptr && owl->getMapsCompleted() > map.mapsAtStart && player.chance(0.5)) {
        heldThroughMap = key;
        ++keptHeld;
        return;
    }
    player.release(key);
}

// A hop key held into the exit does nothing on the new map until it is
// pressed again: the owl stays on its start tile for longer than a held
// key's repeat, then the key comes up.
void OwlSteering::checkKeyHeldThroughMap() {
    if (heldThroughMap == bv::Keyboard::UNDEFINED_KEY) {
        return;
    }
    const Hero* owl = selftest::currentOwl();
    const Tile start = tileOf(owl->getPosition());
    player.idle(HOLD_REPEAT_FRAMES * 2);
    owl = selftest::currentOwl();
    if (owl != nullptr && tileOf(owl->getPosition()) != start) {
        soakFault(selftest::text("a hop key held since the exit moved the owl on the new map from ",
                                 describe(start), " to ", describe(tileOf(owl->getPosition()))));
    }
    player.release(heldThroughMap);
    heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
}

// Waits two tiles before the exit, facing it, until a bug comes next to the
// exit, then holds the hop key so that its repeated hop lands on the exit in
// the frame in which the bug takes its next step.
bool OwlSteering::actAmbush(MapState& map, Hero* owl, bool& acted) {
    acted = false;
    if (map.ambushDirection < 0) {
        std::vector<int> ways;
        for (int d = 0; d < 4; ++d) {
            if (!isTree(map, step(map.exit, d, -1)) && !isTree(map, step(map.exit, d, -2))) {
                ways.push_back(d);
            }
        }
        if (ways.empty()) {
            return false;
        }
        map.ambushDirection = player.pickOf(ways);
    }
    const int direction = map.ambushDirection;
    const Tile post = step(map.exit, direction, -2);
    const Tile here = tileOf(owl->getPosition());
    if (here != post) {
        bool found = false;
        const std::vector<int> path = pathTo(
            map, here, [post](Tile t) { return t == post; }, true, found);
        if (!found) {
            return true;
        }
        acted = hopAlong(map, owl, path);
        return true;
    }
    if (owl->getFacing() != direction) {
        turnTo(owl, direction);
        acted = true;
        return true;
    }
    if (map.ambushUntil == 0) {
        map.ambushUntil = player.frames() + AMBUSH_FRAMES;
    }
    if (player.frames() > map.ambushUntil) {
        return false;
    }
    const Tile before = step(map.exit, direction, -1);
    for (const Bug& bug : map.bugs) {
        const auto moved = bugMoves.find(bug.id);
        if (moved == bugMoves.end() || moved->second.second < 0 || bug.tile == before ||
            bug.tile == map.exit) {
            continue;
        }
        bool nextToExit = false;
        for (int d = 0; d < 4; ++d) {
            nextToExit = nextToExit || step(bug.tile, d) == map.exit;
        }
        const long long pressAt = moved->second.second + bug.interval - HOLD_REPEAT_FRAMES;
        if (!nextToExit || pressAt < player.frames() || pressAt - map.lastHop < TAP_GUARD_FRAMES) {
            continue;
        }
        player.idle(static_cast<int>(pressAt - player.frames()));
        ++ambushes;
        if (verbose) {
            std::printf("map %lld: holding the hop key into the exit as a bug steps by\n",
                        mapNumber);
        }
        const Key key = player.chance(0.5) ? bv::Keyboard::W : bv::Keyboard::SPACE;
        player.press(key);
        map.lastHop = player.frames() - 1;
        Outcome outcome;
        for (int i = 0; i < HOLD_REPEAT_FRAMES + 2 && !mapOver(map, outcome); ++i) {
            player.frame();
        }
        letGoOrKeepHeld(map, key);
        if (verbose) {
            const Hero* owl = selftest::currentOwl();
            std::printf("map %lld: the held key %s\n", mapNumber,
                        selftest::countOf("GameOver") != 0 ? "ended in a death"
                        : owl != nullptr && owl->getMapsCompleted() > map.mapsAtStart
                            ? "took the owl through the exit"
                            : "did not reach the exit");
        }
        acted = true;
        return true;
    }
    return true;
}

// Goes next to a bug and waits there for it to step onto the owl; hops into
// it when it lingers.
bool OwlSteering::actStandInWay(MapState& map, Hero* owl, bool& acted) {
    acted = false;
    if (map.bugs.empty()) {
        return false;
    }
    const Tile here = tileOf(owl->getPosition());
    for (const Bug& bug : map.bugs) {
        for (int d = 0; d < 4; ++d) {
            if (step(here, d) != bug.tile) {
                continue;
            }
            if (map.standUntil == 0) {
                map.standUntil = player.frames() + 3LL * bug.interval;
            }
            if (player.frames() < map.standUntil) {
                return true;
            }
            if (owl->getFacing() != d) {
                turnTo(owl, d);
                acted = true;
            } else if (player.frames() - map.lastHop >= TAP_GUARD_FRAMES) {
                map.lastHop = player.frames();
                player.tap(bv::Keyboard::W);
                acted = true;
            }
            return true;
        }
    }
    map.standUntil = 0;
    bool found = false;
    const auto nextToBug = [&map, this](Tile t) {
        for (int d = 0; d < 4; ++d) {
            const Tile next = step(t, d);
            if (inside(next) && map.danger[cell(next)] == 2) {
                return map.danger[cell(t)] != 2;
            }
        }
        return false;
    };
    const std::vector<int> path = pathTo(map, here, nextToBug, true, found);
    if (found && !path.empty()) {
        acted = hopAlong(map, owl, path);
    }
    return true;
}

// Walks to a tile beside a tree, faces the tree and hops into it.
bool OwlSteering::actTree(MapState& map, Hero* owl, bool& acted) {
    acted = false;
    const Tile here = tileOf(owl->getPosition());
    for (int turn = 0; turn < 4; ++turn) {
        // The way the owl faces first: no turn needed when a tree is ahead.
        const int d = (owl->getFacing() + turn) % 4;
        if (!inside(step(here, d)) || !isTree(map, step(here, d))) {
            continue;
        }
        if (owl->getFacing() != d) {
            turnTo(owl, d);
            acted = true;
        } else if (player.frames() - map.lastHop >= TAP_GUARD_FRAMES) {
            acted = true;
            map.lastHop = player.frames();
            if (player.chance(0.5)) {
                player.tap(bv::Keyboard::W);
            } else {
                player.press(bv::Keyboard::SPACE);
                player.release(bv::Keyboard::SPACE);
            }
            if (selftest::countOf("GameOver") == 0) {
                soakFault("the owl hopped into a tree and lived");
            }
        }
        return true;
    }
    bool found = false;
    const auto besideTree = [&map, this](Tile t) {
        for (int d = 0; d < 4; ++d) {
            if (inside(step(t, d)) && isTree(map, step(t, d))) {
                return true;
            }
        }
        return false;
    };
    const std::vector<int> path = pathTo(map, here, besideTree, true, found);
    if (found && !path.empty()) {
        acted = hopAlong(map, owl, path);
    }
    return true;
}

MapEnd OwlSteering::playMap(long long number) {
    mapNumber = number;
    Hero* owl = selftest::currentOwl();
    MapState map;
    map.mapsAtStart = owl->getMapsCompleted();
    map.level = map.mapsAtStart + 1;
    map.seedsAtStart = owl->getSeedsCollected();
    map.tree.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    map.danger.assign(map.tree.size(), 0);
    const bv::ObjectList trees = bv::WorldManager::getInstance().objectsOfType("Tree");
    for (int i = 0; i < trees.getCount(); ++i) {
        const Tile t = tileOf(trees[i]->getPosition());
        if (inside(t)) {
            map.tree[cell(t)] = 1;
        }
    }
    map.exit = tileOf(selftest::newestPosition("mapExit"));
    bugMoves.clear();
    trackingBugs = true;
    look(map);

    const int seedCount = static_cast<int>(map.seeds.size());
    const double wish = player.uniform();
    // Now and then every seed, for runs that rank; mostly a few, which keeps
    // the maps short.
    map.seedsWanted = wish < 0.35   ? 0
                      : wish < 0.41 ? seedCount
                                    : player.pick(1, std::max(1, seedCount / 2));
    map.holdChance = player.pickOf(std::vector<double>{0.0, 0.3, 0.8});
    const double intent = player.uniform();
    if (intent < 0.05) {
        map.intent = Intent::HOP_INTO_TREE;
    } else if (intent < 0.10 && !map.bugs.empty()) {
        map.intent = Intent::STAND_IN_BUGS_WAY;
    } else if (intent < 0.15 && !map.bugs.empty()) {
        map.intent = Intent::AMBUSH_AT_EXIT;
    }
    if (verbose) {
        std::printf("map %lld: %s, %d of %d seeds, hold chance %.1f\n", mapNumber,
                    intentName(map.intent), map.seedsWanted, seedCount, map.holdChance);
    }

    const long long start = player.frames();
    long long waiting = 0;
    Outcome outcome;
    while (!mapOver(map, outcome)) {
        const long long played = player.frames() - start;
        map.relaxed = played > RELAX_FRAMES || waiting > 300;
        if (played > MAP_PLAY_FRAMES) {
            soakFault(selftest::text("the owl did not finish the map in ", played, " frames (",
                                     intentName(map.intent), ", at ",
                                     describe(tileOf(owl->getPosition())), ", exit at ",
                                     describe(map.exit), ")"));
        }
        owl = selftest::currentOwl();
        look(map);
        const long long before = player.frames();
        bool acted = false;
        bool busy = false;
        switch (map.intent) {
        case Intent::HOP_INTO_TREE:
            busy = actTree(map, owl, acted);
            break;
        case Intent::STAND_IN_BUGS_WAY:
            busy = actStandInWay(map, owl, acted);
            break;
        case Intent::AMBUSH_AT_EXIT:
            busy = owl->getSeedsCollected() - map.seedsAtStart >= map.seedsWanted &&
                   actAmbush(map, owl, acted);
            break;
        case Intent::SEEDS_THEN_EXIT:
            break;
        }
        if (!busy) {
            const Tile here = tileOf(owl->getPosition());
            const bool wantSeeds =
                owl->getSeedsCollected() - map.seedsAtStart < map.seedsWanted && !map.seeds.empty();
            bool found = false;
            std::vector<int> path;
            if (wantSeeds) {
                const std::vector<Tile>& seeds = map.seeds;
                path = pathTo(
                    map, here,
                    [&seeds](Tile t) {
                        return std::find(seeds.begin(), seeds.end(), t) != seeds.end();
                    },
                    true, found);
            }
            // On the way out, a bug near the exit is worth waiting for.
            if (!wantSeeds && map.intent == Intent::SEEDS_THEN_EXIT && !map.ambushWeighed &&
                bugNearExit(map)) {
                map.ambushWeighed = true;
                if (player.chance(0.7)) {
                    map.intent = Intent::AMBUSH_AT_EXIT;
                    if (verbose) {
                        std::printf("map %lld: a bug is near the exit; waiting there\n", mapNumber);
                    }
                    continue;
                }
            }
            if (!found) {
                const Tile exit = map.exit;
                path = pathTo(
                    map, here, [exit](Tile t) { return t == exit; }, false, found);
            }
            if (found && !path.empty()) {
                acted = hopAlong(map, owl, path);
            }
        }
        // Every turn of this loop runs at least one frame.
        if (!acted || player.frames() == before) {
            player.frame();
        }
        waiting = acted ? 0 : waiting + 1;
    }
    trackingBugs = false;
    return {outcome, player.frames() - start, map.mapsAtStart};
}
