/*
 * Plans one player's run as a chain of stages (title, play, death screen, done), each moved on by
 * what objects the world holds. Each plan() call handles one frame: it reads the world afresh,
 * then adds at most one choice's key events to the timeline. In play, look() turns the world into
 * a grid of trees and bug tiles, wayToGo() searches it, and the result becomes a turn, a tapped
 * hop or a held key. The stages share `wait`, a countdown of calls to skip, and the held-key
 * fields. Choices come from one seeded generator, so adding, dropping or reordering a draw changes
 * the rest of the run.
 */
#include "tools/GeneratedPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "engine/DisplayManager.h"
#include "engine/ObjectList.h"
#include "engine/UniformDraw.h"
#include "engine/WorldManager.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "mapgen/MapBuilder.h"

namespace {

namespace Key = bv::Keyboard;

// The owl's hop by facing (up, right, down, left): one tile is two columns
// wide and one row high.
constexpr int HOP_X[4] = {0, 2, 0, -2};
// The index is also the facing number, and going up by one is a quarter turn to the right, which
// the turning code in planPlay() relies on.
constexpr int HOP_Y[4] = {-1, 0, 1, 0};
// A held hop key hops again every this many frames.
constexpr int REPEAT_FRAMES = 6;

// Takes the highest id, so a leftover of an earlier map or screen loses to its successor. Gives
// null when the world has no object of that type.
template <typename T> T* newestOf(const char* type) {
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
    T* newest = nullptr;
    for (int i = 0; i < found.getCount(); ++i) {
        if (newest == nullptr || found[i]->getId() > newest->getId()) {
            newest = dynamic_cast<T*>(found[i]);
        }
    }
    return newest;
}

// No builder in the world counts as no map being made.
bool mapIsBeingMade() {
    auto* builder = newestOf<pellun::MapBuilder>("mapBuilder");
    return builder != nullptr && !builder->isMapBuildFinished();
}

// Press and release fall in the same frame, so a tap leaves heldSince alone and needs no later
// release.
void tap(bv::InputTimeline& timeline, unsigned long long frame, Key::Key key) {
    timeline.addKeyPress(frame, key);
    timeline.addKeyRelease(frame, key);
}

// At least 1, so that grid sizes and cell indexes stay usable even if the display reports no
// width; rows() does the same for the height.
int columns() {
    return std::max(bv::DisplayManager::getInstance().getHorizontal(), 1);
}

int rows() {
    return std::max(bv::DisplayManager::getInstance().getVertical(), 1);
}

} // namespace

GeneratedPlayer::GeneratedPlayer(std::uint32_t seed) : random(seed) {
    wanderPercent = draw(3, 30);
}

// Replaces the drawn share of wandering, and with 1 the `wanderPercent / 3` in wayToGo() becomes
// 0, so a careful player does not seek bugs. planPlay() raises the share to 100 when the limit is
// reached.
void GeneratedPlayer::setCarefulFrames(unsigned long long frames) {
    carefulFrames = frames;
    wanderPercent = 1;
}

int GeneratedPlayer::draw(int low, int high) {
    return bv::drawUniform(random, low, high);
}

// 0 is never true and 100 is always true, yet both still use up a draw.
bool GeneratedPlayer::chance(int percent) {
    return draw(0, 99) < percent;
}

bool GeneratedPlayer::isDone() const {
    return stage == Stage::DONE;
}

bool GeneratedPlayer::hasDied() const {
    return died;
}

bool GeneratedPlayer::diedNearABug() const {
    return nearBug;
}

// Call once per frame, in frame order: the waits and the length of a hold are counted in calls.
// DONE has no way back, so one object plays one run.
void GeneratedPlayer::plan(bv::InputTimeline& timeline, unsigned long long frame) {
    switch (stage) {
    case Stage::TITLE:
        planTitle(timeline, frame);
        break;
    case Stage::PLAYING:
        planPlay(timeline, frame);
        break;
    case Stage::DEATH_SCREEN:
        planDeathScreen(timeline, frame);
        break;
    case Stage::DONE:
        break;
    }
}

void GeneratedPlayer::planTitle(bv::InputTimeline& timeline, unsigned long long frame) {
    // The owl's presence, not the key pressed, ends this stage; after a look at a menu the draws
    // simply go on until a game has started.
    if (newestOf<Hero>("Hero") != nullptr) {
        stage = Stage::PLAYING;
        wait = draw(5, 20);
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    // Now and then a look at a menu screen first, as players do.
    const int choice = draw(0, 9);
    // Of ten equal outcomes, 0 gives H, 1 gives C, 2 and 3 give S, and 4 to 9 give P, so P comes
    // up six times in ten.
    if (choice == 0) {
        tap(timeline, frame, Key::H);
    } else if (choice == 1) {
        tap(timeline, frame, Key::C);
    } else if (choice <= 3) {
        tap(timeline, frame, Key::S);
    } else {
        tap(timeline, frame, Key::P);
    }
    wait = draw(3, 15);
}

GeneratedPlayer::Map GeneratedPlayer::look() const {
    Map map;
    const auto size = static_cast<std::size_t>(columns() * rows());
    map.blocked.assign(size, false);
    map.danger.assign(size, false);
    const auto cell = [](Tile t) { return static_cast<std::size_t>(t.y * columns() + t.x); };
    const auto inside = [](Tile t) { return t.x >= 0 && t.x < columns() && t.y >= 0 && t.y < rows(); };
    // Positions are rounded to the nearest whole column and row, since the grid has one cell for
    // each.
    const auto tileOf = [](const bv::Object* object) {
        return Tile{static_cast<int>(std::lround(object->getPosition().getX())),
                    static_cast<int>(std::lround(object->getPosition().getY()))};
    };
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::ObjectList trees = world.objectsOfType("Tree");
    for (int i = 0; i < trees.getCount(); ++i) {
        const Tile t = tileOf(trees[i]);
        if (inside(t)) {
            map.blocked[cell(t)] = true;
        }
    }
    const bv::ObjectList bugs = world.objectsOfType("Enemy");
    for (int i = 0; i < bugs.getCount(); ++i) {
        const Tile bug = tileOf(bugs[i]);
        map.bugs.push_back(bug);
        // -1 stands for the bug's own tile, 0 to 3 for the tiles one hop away. A bug at (10, 5)
        // marks (10, 5), (10, 4), (12, 5), (10, 6) and (8, 5).
        for (int d = -1; d < 4; ++d) {
            const Tile near = d < 0 ? bug : Tile{bug.x + HOP_X[d], bug.y + HOP_Y[d]};
            if (inside(near)) {
                map.danger[cell(near)] = true;
            }
        }
    }
    const bv::ObjectList seeds = world.objectsOfType("Seed");
    for (int i = 0; i < seeds.getCount(); ++i) {
        map.seeds.push_back(tileOf(seeds[i]));
    }
    if (const bv::Object* exit = newestOf<bv::Object>("mapExit")) {
        map.hasExit = true;
        map.exit = tileOf(exit);
    }
    return map;
}

// Searches breadth first, so the first goal reached is one with the fewest hops. Not a plain
// query: it can draw numbers and resets the per-map plan when the exit has moved. `from` must be
// on the grid, as its cell is marked unchecked.
int GeneratedPlayer::wayToGo(const Map& map, Tile from) {
    const int width = columns();
    const int height = rows();
    const auto cell = [width](Tile t) { return static_cast<std::size_t>(t.y * width + t.x); };
    // A new map: how many of its seeds to take before the exit.
    if (map.hasExit && !(map.exit == mapExit)) {
        mapExit = map.exit;
        seedsAtStart = map.seeds.size();
        seedsWanted = static_cast<std::size_t>(draw(0, 8));
        seekingBugs = chance(wanderPercent / 3);
    }
    const bool toBug = seekingBugs && !map.bugs.empty();
    // The min keeps the unsigned subtraction from wrapping. With 10 seeds at the start and 7 left,
    // 3 are taken, so a player who wanted 3 now heads out. Failing that, an empty map or a 5
    // percent chance on each call also sends it to the exit.
    const bool toExit = map.hasExit && (seedsAtStart - std::min(seedsAtStart, map.seeds.size()) >=
                                            seedsWanted ||
                                        map.seeds.empty() || chance(5));
    const auto isGoal = [&](Tile t) {
        if (toBug) {
            return std::find(map.bugs.begin(), map.bugs.end(), t) != map.bugs.end();
        }
        if (toExit) {
            return t == map.exit;
        }
        return std::find(map.seeds.begin(), map.seeds.end(), t) != map.seeds.end();
    };
    // -1 means not reached; otherwise the cell holds the direction of the first hop on the way
    // there. The start gets 4, which is no direction, so that the search does not come back to it.
    std::vector<int> firstStep(map.blocked.size(), -1);
    std::deque<Tile> frontier{from};
    firstStep[cell(from)] = 4;
    while (!frontier.empty()) {
        const Tile here = frontier.front();
        frontier.pop_front();
        for (int d = 0; d < 4; ++d) {
            const Tile next{here.x + HOP_X[d], here.y + HOP_Y[d]};
            if (next.x < 0 || next.x >= width || next.y < 0 || next.y >= height ||
                firstStep[cell(next)] != -1 || map.blocked[cell(next)]) {
                continue;
            }
            const bool goal = isGoal(next);
            // A goal may lie on a danger tile, but the path to it may not cross one unless a bug
            // is the goal. The exit is closed to other errands, so that fetching a seed does not
            // lead through it.
            if ((map.danger[cell(next)] && !goal && !toBug) ||
                (!toExit && map.hasExit && next == map.exit)) {
                continue;
            }
            // Tiles next to the start record their own direction and later ones inherit it: right,
            // then down, is stored as 1, the hop to make now.
            firstStep[cell(next)] = here == from ? d : firstStep[cell(here)];
            if (goal) {
                return firstStep[cell(next)];
            }
            frontier.push_back(next);
        }
    }
    return -1;
}

// Looks at neither trees nor bugs. The ranges give 55 percent tapped hops, 10 percent held hops,
// 17 percent left turns and 18 percent right turns.
void GeneratedPlayer::planRandom(bv::InputTimeline& timeline, unsigned long long frame) {
    const int choice = draw(0, 99);
    if (choice < 55) {
        tap(timeline, frame, draw(0, 3) == 0 ? Key::SPACE : Key::W);
    } else if (choice < 65) {
        // Returns without setting a wait, because letting go of the key sets one.
        hold(timeline, frame, Key::W, draw(6, 30));
        return;
    } else if (choice < 82) {
        tap(timeline, frame, Key::A);
    } else {
        tap(timeline, frame, Key::D);
    }
    wait = draw(0, 8);
}

// heldSince doubles as the held flag, so a hold must not begin on frame 0; play is planned only
// after at least one title step.
void GeneratedPlayer::hold(bv::InputTimeline& timeline, unsigned long long frame, bv::Keyboard::Key key,
                           int frames) {
    timeline.addKeyPress(frame, key);
    heldKey = key;
    heldSince = frame;
    holdFrames = frames;
}

void GeneratedPlayer::keepHoldingOrLetGo(bv::InputTimeline& timeline, unsigned long long frame) {
    const Hero* owl = newestOf<Hero>("Hero");
    // The countdown runs on every call, so a hold of 6 begun at frame 100 ends at frame 106 at the
    // latest.
    bool letGo = --holdFrames <= 0 || owl == nullptr;
    // The next frame's step repeats the hop: the key must come up in this
    // frame's input step if that hop is not wanted.
    if (!letGo && (frame + 1 - heldSince) % REPEAT_FRAMES == 0) {
        const Map map = look();
        const int facing = owl->getFacing();
        const Tile at{static_cast<int>(std::lround(owl->getPosition().getX())),
                      static_cast<int>(std::lround(owl->getPosition().getY()))};
        const Tile next{at.x + HOP_X[facing], at.y + HOP_Y[facing]};
        const bool inside = next.x >= 0 && next.x < columns() && next.y >= 0 && next.y < rows();
        // Meaningless when `next` is off the grid, so the `!inside` test below has to come first.
        const std::size_t cell = static_cast<std::size_t>(next.y * columns() + next.x);
        // A held key can only repeat hops the way the owl faces, so a bend in the path, or no path
        // at all (-1), ends the hold.
        letGo = !inside || map.blocked[cell] || map.danger[cell] || chance(wanderPercent) ||
                wayToGo(map, at) != facing;
    }
    if (letGo) {
        timeline.addKeyRelease(frame, heldKey);
        heldSince = 0;
        wait = draw(1, 4);
    }
}

void GeneratedPlayer::planPlay(bv::InputTimeline& timeline, unsigned long long frame) {
    if (newestOf<GameOver>("GameOver") != nullptr) {
        // A key still held at death is let go here, so that it does not stay down into the death
        // screen.
        if (heldSince != 0) {
            timeline.addKeyRelease(frame, heldKey);
            heldSince = 0;
        }
        died = true;
        stage = Stage::DEATH_SCREEN;
        wait = draw(0, 10);
        return;
    }
    const Hero* owl = newestOf<Hero>("Hero");
    if (owl != nullptr) {
        const Tile at{static_cast<int>(std::lround(owl->getPosition().getX())),
                      static_cast<int>(std::lround(owl->getPosition().getY()))};
        const Map map = look();
        const Tile ahead{at.x + HOP_X[owl->getFacing()], at.y + HOP_Y[owl->getFacing()]};
        const auto near = [&](Tile t) {
            return t.x >= 0 && t.x < columns() && t.y >= 0 && t.y < rows() &&
                   map.danger[static_cast<std::size_t>(t.y * columns() + t.x)];
        };
        // Not updated once the death screen is up, so it keeps the last view of the living owl.
        // Facing right at (10, 5), a bug at (14, 5) counts: it marks (12, 5), the tile ahead.
        nearBug = near(at) || near(ahead);
    }
    // Without a limit nothing is counted. Equality is met once, and frames spent holding, waiting
    // or on map making count too.
    if (carefulFrames != 0 && ++framesPlayed == carefulFrames) {
        wanderPercent = 100;
    }
    // Comes before the map-making and wait checks, so that a held key is still counted down and
    // released while a new map is built.
    if (heldSince != 0) {
        keepHoldingOrLetGo(timeline, frame);
        return;
    }
    if (owl == nullptr || mapIsBeingMade()) {
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    if (chance(wanderPercent)) {
        planRandom(timeline, frame);
        return;
    }
    const Tile at{static_cast<int>(std::lround(owl->getPosition().getX())),
                  static_cast<int>(std::lround(owl->getPosition().getY()))};
    const int direction = wayToGo(look(), at);
    if (direction < 0) {
        // Nowhere to go that is safe: wait for the bugs to move on.
        wait = draw(2, 10);
        return;
    }
    const int facing = owl->getFacing();
    if (direction != facing) {
        // Three steps on, modulo 4, is one quarter turn left: facing up (0) with left (3) wanted
        // gives A. A half turn takes D, and a later call, with a fresh path, makes the second
        // quarter.
        tap(timeline, frame, (facing + 3) % 4 == direction ? Key::A : Key::D);
        wait = draw(0, 3);
        return;
    }
    if (chance(25)) {
        hold(timeline, frame, chance(70) ? Key::W : Key::SPACE,
             draw(REPEAT_FRAMES, 5 * REPEAT_FRAMES));
        return;
    }
    tap(timeline, frame, chance(75) ? Key::W : Key::SPACE);
    // A hop is taken only a few frames after the last one.
    wait = draw(3, 6);
}

void GeneratedPlayer::planDeathScreen(bv::InputTimeline& timeline, unsigned long long frame) {
    const auto* screen = newestOf<GameOver>("GameOver");
    // The stage ends when the screen has left the world, not when a key was sent, so keys go on
    // being tried until then.
    if (screen == nullptr) {
        stage = Stage::DONE;
        return;
    }
    if (screen->getInputDelay() > 0 || screen->isReturnRequested()) {
        return;
    }
    if (wait > 0) {
        --wait;
        return;
    }
    if (screen->isAwaitingInitials()) {
        // Three random letters, then ENTER, repeated after each wait for as long as initials are
        // still asked for. Adding to Key::A needs the letter keys to be numbered in a row.
        if (initialsTyped < 3) {
            tap(timeline, frame, static_cast<Key::Key>(Key::A + draw(0, 25)));
            ++initialsTyped;
        } else {
            tap(timeline, frame, Key::ENTER);
        }
    } else {
        tap(timeline, frame, Key::SPACE);
    }
    wait = draw(1, 8);
}
