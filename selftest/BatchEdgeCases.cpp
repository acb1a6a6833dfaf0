// The "Edge Cases" batch: reproducible and random maps with their
// guarantees, the frame time with a full map, the smallest maps, then the
// corners of the menu, the owl, the enemies, the death screen and the
// high-score table, and what shutting down leaves behind.
#include <cmath>
#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/Levels.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/TitleScreen.h"
#include "mapgen/MapBuilder.h"
#include "selftest/GameTests.h"
#include "selftest/Harness.h"
#include "selftest/ScriptedBatch.h"

namespace {

using namespace selftest;
namespace Key = bv::Keyboard;

// Destructions of ShutdownProbe objects.
int probes_destroyed = 0;

// An object that only counts its own destruction, to see what a shut-down deletes.
class ShutdownProbe : public bv::Object {
public:
    ~ShutdownProbe() override { ++probes_destroyed; }
};

constexpr int SHUTDOWN_PROBES = 4;
constexpr int RANDOM_MAPS = 5;
// The times are summed over this many frames and divided by it, so one slow frame weighs little in
// the result.
constexpr int TIMED_FRAMES = 30;
// No layout is stored for this seed: the test compares two builds of it with each other.
constexpr int FIXED_MAP_SEED = 424242;

// The smallest forests: 6 x 4 tiles with a border of 1, no corridors and
// no random trees, one seed, and either no room or one room of 2 x 2.
pellun::MapGenConfig smallConfig(bool oneRoom) {
    // Begins with the harness's usual settings, so whatever is not set below, such as the map's
    // origin, keeps the value from makeMapConfig.
    pellun::MapGenConfig config = makeMapConfig();
    config.setMapWidth(6);
    config.setMapHeight(4);
    config.setMapBorderThickness(1);
    config.setTimeoutSeconds(5);
    const int rooms = oneRoom ? 1 : 0;
    // Without a room the size limits are still 1, not 0, so the room is switched off by its count
    // alone. smallConfig(true) gives one room of 2 x 2, smallConfig(false) gives limits of 1 x 1
    // that no room uses.
    const int roomSize = oneRoom ? 2 : 1;
    config.setMinRooms(rooms);
    config.setMaxRooms(rooms);
    config.setMinRoomWidth(roomSize);
    config.setMaxRoomWidth(roomSize);
    config.setMinRoomHeight(roomSize);
    config.setMaxRoomHeight(roomSize);
    // The lower and upper limits are set to the same value from here on, which leaves the number
    // and size of these features nothing to vary by.
    config.setMinRightAngleLines(0);
    config.setMaxRightAngleLine(0);
    config.setMinRightAngleLineWidth(1);
    config.setMaxRightAngleLineWidth(1);
    config.setMinRightAngleLineHeight(1);
    config.setMaxRightAngleLineHeight(1);
    config.setMinDiagLines(0);
    config.setMaxDiagLine(0);
    config.setMinDiagLineWidth(1);
    config.setMaxDiagLineWidth(1);
    config.setMinDiagLineHeight(1);
    config.setMaxDiagLineHeight(1);
    config.setMinRandTrees(0);
    config.setMaxRandTrees(0);
    config.setMinSeeds(1);
    config.setMaxSeeds(1);
    return config;
}

// How many tiles hold more than one tree, seed or exit, and how many of
// those objects lie outside the window.
void checkPlacement(int& shared, int& outside) {
    // One set serves the three types together, so a seed on a tree's tile is found just as two
    // trees on one tile are.
    std::set<std::pair<int, int>> taken;
    // The results are reset on entry. A caller that wants a total over several maps has to add
    // them up itself, as randomMaps does.
    shared = 0;
    outside = 0;
    for (const char* type : {"Tree", "Seed", "mapExit"}) {
        const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
        for (int i = 0; i < found.getCount(); ++i) {
            const bv::Vector at = found[i]->getPosition();
            if (!isOnScreen(at)) {
                ++outside;
            }
            // insert reports false when the tile is already in the set, so the first object on a
            // tile is free and each further one counts: three objects on one tile add 2.
            if (!taken.insert(tileKey(at)).second) {
                ++shared;
            }
        }
    }
}

// The levels whose answer from `rule` isn't the expected one, each with
// both answers; empty when every level matches.
std::string levelMismatches(std::span<const std::pair<int, int>> cases, int (*rule)(int)) {
    std::string wrong;
    for (const auto& [level, expected] : cases) {
        // The rule is asked again for the message, so it must give the same answer for the same
        // level. A wrong answer reads like "level 4: 3 (expected 2)".
        if (rule(level) != expected) {
            wrong += text(wrong.empty() ? "" : ", ", "level ", level, ": ", rule(level),
                          " (expected ", expected, ")");
        }
    }
    return wrong;
}

// Runs the checks as one script in which later stages build on the state earlier ones leave. The
// map stage uses an owl of its own and removes it; the menu stage then starts the run whose owl
// the following stages steer until it dies. A stage that finds its starting point missing returns
// early, so the checks that depend on it are left out instead of reading a deleted object.
class EdgeBatch : public ScriptedBatch {
public:
    explicit EdgeBatch(TestBatch& tally) : ScriptedBatch(tally) {}

    void run() {
        bv::Vector a(57, 15);
        bv::Vector b(57.0f, 15.0f);
        // 2 * 28.5 and 30 / 2 are exact in floating point, so this vector must equal the other two
        // with no tolerance. Both operators are checked, as a class can define them separately.
        bv::Vector c(2.0f * 28.5f, 30.0f / 2.0f);
        batch.check(a == b && a == c && !(a != b) && !(a != c),
                    "positions made from the same coordinates compare equal",
                    text(describe(a), " against ", describe(b), " and ", describe(c)));

        maps();
        // Starts from no saved scores, so the runs that end later in the script find room in the
        // table and are asked for initials.
        removeHighScoreFile();
        // The owl stages need a run started from the menu and a finished map. The high-score
        // stages work on files and a screen of their own, so they go ahead even when the menu or
        // the map failed.
        if (menu()) {
            if (play()) {
                owlCorners();
                exitAndEnemies();
            }
        }
        highScoreTable();
        notTopTen();
        // Has to stay last, because it shuts the game manager down and the stages above need a
        // running world.
        shutDownProbes();
    }

private:
    // --- Maps ---------------------------------------------------------------

    void maps() {
        // The builder moves this owl onto each map's start tile.
        mapOwl = new Hero();

        // One configuration is used for both builds, so the seed and the other settings are the
        // same and a difference in the layouts can only come from the building.
        pellun::MapGenConfig fixed = makeMapConfig();
        fixed.setRandomSeed(FIXED_MAP_SEED);
        const bool firstBuilt = buildTestMap(fixed, mapOwl);
        const std::vector<std::string> first = mapLayout(mapOwl);
        const bool secondBuilt = buildTestMap(fixed, mapOwl);
        const std::vector<std::string> second = mapLayout(mapOwl);
        std::string difference = "none";
        // Compares up to the shorter length to avoid reading past an end. If one layout merely
        // continues further, the difference stays "none" and the two sizes in the message show
        // what happened.
        for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
            if (first[i] != second[i]) {
                difference = "\"" + first[i] + "\" against \"" + second[i] + "\"";
                break;
            }
        }
        // More than one entry is required because two empty layouts would also be equal.
        batch.check(firstBuilt && secondBuilt && first.size() > 1 && first == second,
                    "the same fixed random seed builds the same map",
                    text("built: ", yesNo(firstBuilt), " and ", yesNo(secondBuilt), ", layouts of ",
                         first.size(), " and ", second.size(),
                         " entries, first difference: ", difference));

        // The next two stages use the map and the owl as randomMaps leaves them in the world, so
        // they have to run before another map is built.
        randomMaps();
        frameTime();
        fastestEnemy();

        pellun::MapGenConfig exact = makeMapConfig();
        exact.setMinSeeds(20);
        exact.setMaxSeeds(20);
        const bool exactBuilt = buildTestMap(exact, mapOwl);
        batch.check(exactBuilt && countOf("Seed") == 20,
                    "min seeds equal to max seeds gives exactly that many",
                    text("built: ", yesNo(exactBuilt), ", seeds: ", countOf("Seed")));

        std::string detail;
        // With no rooms and no lines nothing opens a tile in the forest. The reason for the
        // refusal comes back through detail and goes into the report.
        const bool refused = mapConfigIsRejected(smallConfig(false), &detail);
        batch.check(refused, "a map with no rooms or lines (no open space) is refused", detail);

        // The single room of 2 x 2 offers four open tiles, of which the owl's start, the one seed
        // and the exit take three.
        const bool smallBuilt = buildTestMap(smallConfig(true), mapOwl);
        // Filled in by unreachableSeeds, which returns the number of seeds missed and reports the
        // exit separately. Both are needed, since a map can have its seeds in reach and its exit
        // cut off.
        bool exitReached = false;
        const int unreachable = unreachableSeeds(mapOwl->getPosition(), exitReached);
        batch.check(smallBuilt && countOf("Seed") == 1 && countOf("mapExit") == 1 &&
                        unreachable == 0 && exitReached,
                    "the smallest allowed map builds with its seed and exit reachable",
                    text("built: ", yesNo(smallBuilt), ", seeds: ", countOf("Seed"),
                         ", exits: ", countOf("mapExit"), ", unreachable seeds: ", unreachable,
                         ", exit reachable: ", yesNo(exitReached), ", owl at ",
                         describe(mapOwl->getPosition())));

        // Fixed seeds make these maps repeatable, so a failure shows up again with the same
        // number, which is part of the check's description.
        for (int seed : {6, 15, 54}) {
            pellun::MapGenConfig config = makeMapConfig();
            config.setRandomSeed(seed);
            const bool built = buildTestMap(config, mapOwl);
            bool reached = false;
            const int missed = unreachableSeeds(mapOwl->getPosition(), reached);
            const std::string description =
                text("map seed ", seed, " leaves every seed and the exit reachable");
            batch.check(built && missed == 0 && reached, description.c_str(),
                        text("built: ", yesNo(built), ", seeds: ", countOf("Seed"),
                             ", unreachable seeds: ", missed,
                             ", exit reachable: ", yesNo(reached)));
        }

        newMapWhileGenerating();

        clearMap();
        // Marking doesn't delete at once; the frame below does. The pointer is cleared in between
        // so that nothing uses the old owl, and the owl must be gone before the menu stage, which
        // expects exactly one Hero after Play.
        bv::WorldManager::getInstance().markForDelete(mapOwl);
        mapOwl = nullptr;
        runFrame();
    }

    // Adds up the findings of the maps and makes one check per property at the end, so the number
    // of checks doesn't grow with RANDOM_MAPS. The per-map counts are kept as text for the report.
    void randomMaps() {
        int built = 0;
        std::string notBuilt;
        std::vector<std::string> exits;
        std::vector<std::string> seeds;
        int badExits = 0;
        int badSeeds = 0;
        int outside = 0;
        int shared = 0;
        int unreachable = 0;
        int exitsMissed = 0;
        for (int i = 1; i <= RANDOM_MAPS; ++i) {
            if (!buildTestMap(makeMapConfig(), mapOwl)) {
                // A failed build is noted with the builder's state and skipped. Its missing exit
                // and seeds would otherwise be counted as faults of a finished map.
                notBuilt += text("; map ", i, ": ", describeMapBuilder());
                continue;
            }
            ++built;
            exits.push_back(std::to_string(countOf("mapExit")));
            seeds.push_back(std::to_string(countOf("Seed")));
            badExits += countOf("mapExit") != 1 ? 1 : 0;
            // Both limits are allowed: 15 and 30 seeds add nothing, 14 or 31 add 1.
            badSeeds += countOf("Seed") < 15 || countOf("Seed") > 30 ? 1 : 0;
            int mapShared = 0;
            int mapOutside = 0;
            checkPlacement(mapShared, mapOutside);
            shared += mapShared;
            outside += mapOutside;
            bool exitReached = false;
            unreachable += unreachableSeeds(mapOwl->getPosition(), exitReached);
            exitsMissed += exitReached ? 0 : 1;
        }
        // True as soon as one of the maps was built; frameTime leaves its check out otherwise.
        lastMapBuilt = built > 0;
        batch.check(built == RANDOM_MAPS, "every random map finishes building",
                    text(built, " of ", RANDOM_MAPS, " maps built", notBuilt));
        // With no map built the sums below are still 0, and the checks would pass without having
        // looked at anything.
        if (built == 0) {
            return;
        }
        batch.check(badExits == 0, "every map has exactly one exit",
                    text("exits per map: ", joinNames(exits)));
        batch.check(badSeeds == 0, "every map has between 15 and 30 seeds",
                    text("seeds per map: ", joinNames(seeds)));
        batch.check(outside == 0, "every tree, seed and exit is inside the window",
                    text("objects outside the window over ", built, " maps: ", outside));
        batch.check(shared == 0, "no two trees, seeds or exits share a tile",
                    text("tiles holding a second object over ", built, " maps: ", shared));
        batch.check(unreachable == 0 && exitsMissed == 0,
                    "the owl can reach every seed and the exit from its start",
                    text("unreachable seeds over ", built, " maps: ", unreachable,
                         ", maps whose exit is unreachable: ", exitsMissed));
    }

    void frameTime() {
        if (!lastMapBuilt) {
            return;
        }
        FrameTiming sum;
        for (int i = 0; i < TIMED_FRAMES; ++i) {
            FrameTiming frame;
            // No key is sent. The timings of the frame come back through the last argument and are
            // added up part by part.
            runFrame(Key::UNDEFINED_KEY, bv::KEY_PRESSED, 1, &frame);
            sum.step += frame.step;
            sum.update += frame.update;
            sum.draw += frame.draw;
            sum.show += frame.show;
        }
        const auto average = [](long long total) {
            // The sums are in microseconds: 300000 over 30 frames is 10000 per frame, or 10.0 ms.
            // The cast comes first so that the fractions survive the division.
            return static_cast<double>(total) / TIMED_FRAMES / 1000.0;
        };
        const double step = average(sum.step);
        const double update = average(sum.update);
        const double draw = average(sum.draw);
        const double show = average(sum.show);
        // The four parts are compared with the budget together, since a frame can miss its time
        // even when each part is short.
        const double total = step + update + draw + show;
        const int budget = bv::GameManager::getInstance().getFrameTime();
        char detail[256];
        std::snprintf(detail, sizeof(detail),
                      "average ms per frame: step %.2f, update %.2f, draw %.2f, show %.2f, total "
                      "%.2f (budget %d), objects: %d",
                      step, update, draw, show, total, budget,
                      bv::WorldManager::getInstance().AllObjectsCount());
        batch.check(total < budget, "a frame with a full map fits in the frame time", detail);
    }

    // Frames to each of the enemy's next `steps` moves, and whether every
    // move was one tile.
    static std::vector<int> stepGaps(int steps, int patience, bool& oneTile) {
        oneTile = true;
        std::vector<int> gaps;
        bv::Vector last = newestPosition("Enemy");
        int frames = 0;
        // Collects one gap more than asked for, because the first is thrown away below. patience
        // limits the frames since the last move, not the whole watch, so an enemy that stands
        // still ends the loop with fewer gaps and the caller's comparison fails.
        while (static_cast<int>(gaps.size()) < steps + 1 && frames < patience) {
            runFrame();
            ++frames;
            const bv::Vector now = newestPosition("Enemy");
            if (now != last) {
                // Once false it stays false, so a single long or diagonal jump is remembered
                // whatever moves come after it.
                oneTile = oneTile && isOneHop(now - last);
                gaps.push_back(frames);
                frames = 0;
                last = now;
            }
        }
        // The first gap only ends an interval that began before the watch.
        if (!gaps.empty()) {
            gaps.erase(gaps.begin());
        }
        return gaps;
    }

    void fastestEnemy() {
        // Level 100 lies far beyond level 23, where levelTables expects the interval to have come
        // down to its smallest value of 9.
        const int interval = enemyMoveStepsForLevel(100);
        const int spawned = spawnEnemies(1, interval, mapOwl);
        auto* enemy = findNewestAs<pellun::Enemy>("Enemy");
        // -1 is no valid interval, so a missing enemy fails the check and is visible in the
        // report.
        const int set = enemy != nullptr ? enemy->getMoveInterval() : -1;
        bool oneTile = false;
        // Three gaps need four moves. At 9 frames each, the first comes within 9 frames and the
        // others take 27 more, so the limit of 40 is not reached by a correct enemy.
        const std::vector<int> gaps =
            enemy != nullptr ? stepGaps(3, 40, oneTile) : std::vector<int>{};
        std::vector<std::string> shown;
        for (int gap : gaps) {
            shown.push_back(std::to_string(gap));
        }
        batch.check(spawned == 1 && interval == 9 && set == 9 && oneTile &&
                        gaps == std::vector<int>{9, 9, 9},
                    "an enemy spawned at the fastest interval steps every 9 frames (0.3 s)",
                    text("spawned: ", spawned, ", interval: ", set, ", frames between steps: ",
                         joinNames(shown), ", every step one tile: ", yesNo(oneTile)));
        if (enemy != nullptr) {
            removeObjects({enemy});
        }
    }

    void newMapWhileGenerating() {
        clearMap();
        runFrame();
        // Two starts follow each other with no frame between them, so the second comes while the
        // first builder has had no chance to finish.
        startNewMap(mapOwl);
        auto* first = findNewestAs<pellun::MapBuilder>("mapBuilder");
        // Read before the second start, which may do away with the first builder. The stage is
        // only reported; the check doesn't depend on it.
        const int firstStage = first != nullptr ? first->getCurrentMode() : -1;
        startNewMap(mapOwl);
        int frames = 0;
        const bool built = waitForMapBuilt(MAP_BUILD_FRAMES, &frames);
        // Ten more frames give a leftover builder time to show itself by placing objects on top of
        // the finished map.
        runFrames(10);
        int shared = 0;
        int outside = 0;
        checkPlacement(shared, outside);
        const int seeds = countOf("Seed");
        // A second map would bring a second builder or exit, push the seeds above 30 or put two
        // objects on a tile, so these counts together show that one map is left.
        batch.check(built && countOf("mapBuilder") == 1 && countOf("mapExit") == 1 && seeds >= 15 &&
                        seeds <= 30 && shared == 0,
                    "starting a new map while one is generating leaves exactly one map",
                    text("stage of the first builder when the second started: ", firstStage,
                         ", built: ", yesNo(built), ", map builders: ", countOf("mapBuilder"),
                         ", exits: ", countOf("mapExit"), ", seeds: ", seeds,
                         ", tiles holding two objects: ", shared));
    }

    // --- Menu -------------------------------------------------------------------

    bool menu() {
        TitleScreen* title = openTitleScreen();
        if (title == nullptr) {
            return false;
        }
        const int top = title->getHighlight();
        // The options are numbered 0 (Play) to 3 (Quit). Going up from 0 must give 3, not -1, and
        // the S below must lead from 3 back to 0.
        pressKey(Key::W);
        batch.check(top == 0 && title->getHighlight() == 3,
                    "W on the top option wraps round to Quit",
                    text("highlight before W: ", top, ", after: ", title->getHighlight()));
        pressKey(Key::S);
        batch.check(title->getHighlight() == 0, "S on the bottom option wraps round to Play",
                    text("highlight after S: ", title->getHighlight()));

        std::vector<std::string> seen;
        bool arrowsRight = true;
        // Each pair is a key and the highlight expected after it. The list passes over both ends,
        // from 0 up to 3 and from 3 down to 0, and finishes on 0, where it began.
        const std::pair<Key::Key, int> arrows[] = {{Key::DOWN, 1}, {Key::DOWN, 2}, {Key::UP, 1},
                                                   {Key::UP, 0},   {Key::UP, 3},   {Key::DOWN, 0}};
        for (const auto& [key, expected] : arrows) {
            pressKey(key);
            seen.push_back(std::to_string(title->getHighlight()));
            arrowsRight = arrowsRight && title->getHighlight() == expected;
        }
        batch.check(arrowsRight, "arrow keys move the highlight like W and S",
                    text("highlights after down, down, up, up, up, down: ", joinNames(seen),
                         " (expected 1, 2, 1, 0, 3, 0)"));

        // Both keys arrive before the screen acts on either. It holds one pending choice, so H
        // replaces C and the guide must not appear.
        runFrameKeys({{Key::C, bv::KEY_PRESSED},
                      {Key::C, bv::KEY_RELEASED},
                      {Key::H, bv::KEY_PRESSED},
                      {Key::H, bv::KEY_RELEASED}});
        const int pending = title->getPendingChoice();
        // The choice is only noted in the frame of the key and carried out in the next, so the
        // screen can't be judged before this frame has run.
        runFrame();
        batch.check(title->isShowingHighScores() && !title->isShowingControls(),
                    "two menu keys in one frame: only the last one is carried out",
                    text("pending choice after C and H: ", pending,
                         ", showing controls: ", yesNo(title->isShowingControls()),
                         ", showing high scores: ", yesNo(title->isShowingHighScores())));
        pressKey(Key::K);

        pressKey(Key::C);
        const int chosen = title->getPendingChoice();
        // Read twice on purpose, here in the frame of the key and again after one more frame. A
        // menu that acted at once would be showing the guide already.
        const bool shownAtOnce = title->isShowingControls();
        runFrame();
        const bool shownNext = title->isShowingControls();
        batch.check(chosen == 1 && !shownAtOnce && shownNext,
                    "menu choices are carried out on the frame after the key press",
                    text("pending choice in the frame of C: ", chosen, ", guide shown then: ",
                         yesNo(shownAtOnce), ", on the next frame: ", yesNo(shownNext)));
        pressKey(Key::K);

        // The C key is expected to have left the highlight on its own option, 1, so that one W
        // brings it to 0. From 0 the same key would have wrapped to 3.
        pressKey(Key::W);
        const int highlighted = title->getHighlight();
        pressKey(Key::SPACE);
        runFrame();
        batch.check(highlighted == 0 && countOf("Hero") == 1 && countOf("TitleScreen") == 0 &&
                        countOf("mapBuilder") == 1,
                    "space selects the highlighted option (Play)",
                    text("highlight: ", highlighted, ", owls: ", countOf("Hero"),
                         ", title screens: ", countOf("TitleScreen"),
                         ", map builders: ", countOf("mapBuilder")));
        // Without a living owl the later stages have nothing to steer, and run() skips them on
        // false.
        return alive();
    }

    bool play() { return checkMapBuilt("the map finishes building", true); }

    // --- The owl ------------------------------------------------------------

    void owlCorners() {
        // Facings run from 0 (up) clockwise to 3 (left), and the owl is expected to begin facing
        // right, 1. The first A gives 0 and the second has to wrap to 3, not go to -1.
        pressKey(Key::A);
        const int up = facing();
        pressKey(Key::A);
        const int left = facing();
        batch.check(up == UP && left == LEFT, "turning left from up wraps round to facing left",
                    text("facing after one A: ", up, ", after a second A: ", left,
                         " (0 up, 1 right, 2 down, 3 left)"));
        // The opposite wrap: one more than 3 has to come out as 0.
        pressKey(Key::D);
        const int again = facing();
        batch.check(again == UP, "turning right from left wraps round to facing up",
                    text("facing after D: ", again));

        seedCounting();
        // The hops in seedCounting can kill the owl, so the pointer is tested again before it is
        // used.
        if (!alive()) {
            return;
        }

        const int facingBefore = owl->getFacing();
        const int before = owl->getMoves();
        pressKey(Key::D);
        pressKey(Key::D);
        // Two right turns add 2, modulo 4: from left, 3, the owl ends up facing right, 1. A turn
        // counts as a move, hence 2 more on the counter.
        batch.check(alive() && owl->getFacing() == (facingBefore + 2) % 4 && moves() == before + 2,
                    "turns on back-to-back frames both happen",
                    text("facing before: ", facingBefore, ", after two D on consecutive frames: ",
                         facing(), ", moves counted: ", moves() - before));

        struct Edge {
            const char* description;
            bv::Vector tile;
            int direction;
        };
        // Each entry puts the owl on an edge tile facing outwards. The left edge is left for later
        // in this method, where the move counter is checked as well.
        const Edge edges[] = {
            {"owl can't hop off the top edge of the window", bv::Vector(57, 0), UP},
            {"owl can't hop off the right edge of the window", bv::Vector(114, 15), RIGHT},
            {"owl can't hop off the bottom edge of the window", bv::Vector(57, 29), DOWN},
        };
        for (const Edge& edge : edges) {
            // Tested again for each edge, because a hop that goes wrong can end the owl's life and
            // the next entry would then place a deleted object.
            if (!alive()) {
                return;
            }
            placeOwl(owl, edge.direction, edge.tile);
            pressKey(Key::W);
            runFrame();
            batch.check(alive() && sameTile(owlAt(), edge.tile), edge.description,
                        text("owl at ", describe(owlAt()), " after W facing ", edge.direction,
                             ", alive: ", yesNo(alive())));
        }

        lastSeed();
        if (!alive()) {
            return;
        }

        placeOwl(owl, LEFT, LEFT_EDGE_TILE);
        const int movesAtEdge = moves();
        pressKey(Key::W);
        batch.check(moves() == movesAtEdge && sameTile(owlAt(), LEFT_EDGE_TILE),
                    "a hop blocked by the window edge doesn't count as a move",
                    text("moves before: ", movesAtEdge, ", after W at the left edge: ", moves()));
        // Three frames without a key separate the single press tested above from the long one that
        // follows.
        runFrames(3);
        // The press is sent once and no release follows until after 13 more frames, which makes 14
        // frames of holding.
        runFrame(Key::W, bv::KEY_PRESSED);
        runFrames(13);
        sendKeyboardEvent(Key::W, bv::KEY_RELEASED);
        batch.check(
            moves() == movesAtEdge && sameTile(owlAt(), LEFT_EDGE_TILE),
            "holding W against the window edge doesn't move or count moves",
            text("moves after holding W for 14 frames: ", moves(), ", owl at ", describe(owlAt())));

        bv::GameManager& game = bv::GameManager::getInstance();
        const int beforeEscape = moves();
        pressKey(Key::ESCAPE);
        // The flag is read first and then put back, because the script has to go on playing after
        // Escape has asked the game to end.
        const bool over = game.getGameOver();
        game.setGameOver(false);
        batch.check(over && moves() == beforeEscape, "escape doesn't count as a move",
                    text("moves before: ", beforeEscape, ", after Escape: ", moves(),
                         ", game over flag: ", yesNo(over)));
    }

    void seedCounting() {
        if (!alive()) {
            return;
        }
        // On success the owl stands one hop from a seed and faces it, so a single W is enough.
        // When no such seed is found, this part is left out and the next one still tries.
        if (placeBefore(SEED, "found a seed the owl can hop onto") != nullptr) {
            const int collected = seedsCollected();
            const int remaining = countOf("Seed");
            const int before = moves();
            const int maps = mapsCompleted();
            pressKey(Key::W);
            // A dead owl gives -1, which can't be mistaken for a seed counted once or not at all.
            const int counted = alive() ? owl->getSeedsCollected() - collected : -1;
            batch.check(counted == 1 && countOf("Seed") == remaining - 1,
                        "one hop onto a seed counts it once",
                        text("seeds counted: ", counted, ", seeds on the map before: ", remaining,
                             ", after: ", countOf("Seed")));
            // The four numbers move together. From 4 collected, 10 remaining and 20 moves, one hop
            // must show 5, 9 and 21, with the completed maps unchanged.
            batch.check(statusShows(owl, collected + 1, remaining - 1, before + 1, maps),
                        "status line shows the new seed totals on the same frame",
                        statusDetail(owl, collected + 1, remaining - 1, before + 1, maps));
        }
        if (!alive()) {
            return;
        }

        // A seed with room on both sides, to hop onto it and on past it.
        bv::Object* target = nullptr;
        int direction = 0;
        const bv::ObjectList seeds = bv::WorldManager::getInstance().objectsOfType("Seed");
        for (int i = 0; i < seeds.getCount() && target == nullptr; ++i) {
            for (int d = 0; d < 4 && target == nullptr; ++d) {
                const bv::Vector at = seeds[i]->getPosition();
                // Looks one hop back and one hop on from the seed. The first must be free for the
                // owl to start from, the second for it to carry on past the seed without hitting
                // something.
                if (isFreeTile(owl, hopFrom(at, d, -1)) && isFreeTile(owl, hopFrom(at, d))) {
                    target = seeds[i];
                    direction = d;
                }
            }
        }
        // The position is copied while the seed still exists. After the hop the seed is collected
        // and target must not be read again.
        const bv::Vector seedAt = target != nullptr ? target->getPosition() : bv::Vector();
        batch.check(target != nullptr, "found a seed with free tiles before and after it",
                    target != nullptr
                        ? text("seed at ", describe(seedAt), " in direction ", direction)
                        : "no seed with free tiles on both sides");
        if (target == nullptr) {
            return;
        }
        placeOwl(owl, direction, hopFrom(seedAt, direction, -1));
        const int collected = seedsCollected();
        const int remaining = countOf("Seed");
        const int before = moves();
        // The count of 2 sends the press twice within a single frame, before the owl has had time
        // to recover from the first hop.
        runFrame(Key::W, bv::KEY_PRESSED, 2);
        sendKeyboardEvent(Key::W, bv::KEY_RELEASED);
        const int counted = alive() ? owl->getSeedsCollected() - collected : -1;
        // The position is compared with the seed's tile as well as the counter, since a second hop
        // would have carried the owl beyond it.
        batch.check(moves() == before + 1 && sameTile(owlAt(), seedAt) && counted == 1 &&
                        countOf("Seed") == remaining - 1,
                    "two W presses in one frame hop once, onto the seed, collecting it once",
                    text("hops: ", moves() - before, ", owl at ", describe(owlAt()), ", seed at ",
                         describe(seedAt), ", seeds counted: ", counted));
        // Two empty frames and the one of the key press make 3 frames, the 0.1 s named in the
        // check.
        runFrames(2);
        pressKey(Key::W);
        const bv::Vector past = hopFrom(seedAt, direction);
        // Two hops in total but still one seed: the collected seed must not be counted again as
        // the owl leaves its tile.
        batch.check(moves() == before + 2 && sameTile(owlAt(), past) && alive() &&
                        owl->getSeedsCollected() == collected + 1,
                    "a press 0.1 s later hops on past the collected seed",
                    text("hops: ", moves() - before, ", owl at ", describe(owlAt()), ", expected ",
                         describe(past),
                         ", seeds counted: ", alive() ? owl->getSeedsCollected() - collected : -1));
    }

    void lastSeed() {
        if (!alive()) {
            return;
        }
        bv::Vector tile;
        int direction = 0;
        // Picks the seed to keep and fills in the tile and direction to hop from. The owl is
        // placed later, once the other seeds are gone.
        bv::Object* seed =
            checkReachable(SEED, "found a seed to leave as the last one", tile, direction);
        if (seed == nullptr) {
            return;
        }
        const bv::ObjectList seeds = bv::WorldManager::getInstance().objectsOfType("Seed");
        for (int i = 0; i < seeds.getCount(); ++i) {
            if (seeds[i] != seed) {
                // Marking leaves the objects in place until the next frame, so the pointers in the
                // list stay usable for the rest of the loop.
                bv::WorldManager::getInstance().markForDelete(seeds[i]);
            }
        }
        // The marked seeds have to be gone before the hop, or the count of remaining seeds would
        // not come down to 0.
        runFrame();
        placeOwl(owl, direction, tile);
        const int collected = seedsCollected();
        const int before = moves();
        const int maps = mapsCompleted();
        pressKey(Key::W);
        batch.check(countOf("Seed") == 0 && statusShows(owl, collected + 1, 0, before + 1, maps),
                    "collecting the last seed shows 0 remaining",
                    statusDetail(owl, collected + 1, 0, before + 1, maps));
    }

    // --- Exit, levels and enemies --------------------------------------------------

    void exitAndEnemies() {
        if (!alive()) {
            return;
        }
        if (placeBefore(EXIT, "found the exit and a free tile next to it") == nullptr) {
            return;
        }
        // Read before the hop, as the display starts again with the new map and the old value is
        // needed for comparison.
        const double levelTimeBefore = levelTimeShown(owl);
        const int maps = owl->getMapsCompleted();
        // W goes down on the exit and is never let go.
        runFrame(Key::W, bv::KEY_PRESSED);
        int frames = 0;
        const bool built = waitForMapBuilt(MAP_BUILD_FRAMES, &frames);
        batch.check(built && alive() && owl->getMapsCompleted() == maps + 1,
                    "the next map finishes building",
                    text(describeMapBuilder(), ", frames run: ", frames,
                         ", maps completed: ", mapsCompleted()));
        if (!built || !alive()) {
            return;
        }
        const double levelTimeAfter = levelTimeShown(owl);
        // The new time must be under half a second and also below the old one. A negative value
        // fails, so a reading that can't be a time is not taken for a restart.
        batch.check(levelTimeAfter >= 0 && levelTimeAfter < 0.5 && levelTimeAfter < levelTimeBefore,
                    "Level Time restarts when a new map loads",
                    text("level time shown before the exit: ", levelTimeBefore,
                         ", on the new map: ", levelTimeAfter));

        const bv::Vector start = owlAt();
        const int before = moves();
        // W is still down from the exit. If holding it carried over, the owl would leave its start
        // tile within these 12 frames or at least raise the move counter.
        runFrames(12);
        const bool stayed = sameTile(owlAt(), start) && moves() == before;
        // -1 stands for a dead owl or a start tile with no free neighbour, and the test hop is
        // then left out.
        const int free = alive() ? freeDirection(owl, start) : -1;
        bool hopped = false;
        if (free >= 0) {
            turnTo(free);
            const int beforePress = moves();
            // A new press event with no release before it, which has to count as pressing the key
            // again.
            runFrame(Key::W, bv::KEY_PRESSED);
            sendKeyboardEvent(Key::W, bv::KEY_RELEASED);
            hopped = moves() == beforePress + 1 && sameTile(owlAt(), hopFrom(start, free));
        }
        // Staying put is required in either case. The hop is required only where there was a free
        // direction to hop in.
        batch.check(stayed && (hopped || free < 0),
                    "holding W into the exit stops on the new map until W is pressed again",
                    text("still on the start tile after 12 frames of holding: ", yesNo(stayed),
                         ", a new press hopped: ", yesNo(hopped), " (free direction ", free, ")"));

        levelTables();
        levelTwoEnemy();
    }

    void levelTables() {
        // Pairs of level and expected count. They stand on both sides of each change, 1 and 2, 3
        // and 4, 5 and 6, and continue to 1000 to show that the count stays at 3. Levels below 1
        // must give 0.
        const std::pair<int, int> counts[] = {{-5, 0}, {0, 0},  {1, 0},  {2, 1},   {3, 1},
                                              {4, 2},  {5, 2},  {6, 3},  {7, 3},   {10, 3},
                                              {23, 3}, {30, 3}, {99, 3}, {1000, 3}};
        std::string wrong = levelMismatches(counts, enemyCountForLevel);
        batch.check(wrong.empty(),
                    "enemies per level: none on 1, 1 on 2-3, 2 on 4-5, then 3 at most",
                    wrong.empty() ? "levels -5 to 1000 as expected" : wrong);

        // Pairs of level and frames between steps. The expected values follow 30 - 3 * ((level -
        // 2) / 3) in whole numbers from level 2: level 8 gives 30 - 6 = 24, level 23 gives 30 - 21
        // = 9. Level 100 would give -66, so the lower limit of 9 has to hold there.
        const std::pair<int, int> intervals[] = {
            {1, 30},  {2, 30},  {4, 30},  {5, 27},  {7, 27}, {8, 24}, {10, 24}, {11, 21},
            {14, 18}, {17, 15}, {20, 12}, {22, 12}, {23, 9}, {24, 9}, {100, 9}, {100000, 9}};
        wrong = levelMismatches(intervals, enemyMoveStepsForLevel);
        batch.check(wrong.empty(),
                    "enemies step 3 frames (0.1 s) sooner every 3 levels from level 2, never "
                    "faster than every 9 frames (0.3 s)",
                    wrong.empty() ? "levels 1 to 100000 as expected" : wrong);
    }

    void levelTwoEnemy() {
        auto* enemy = findNewestAs<pellun::Enemy>("Enemy");
        batch.check(enemy != nullptr && countOf("Enemy") == 1, "level 2 has an enemy to test with",
                    text("enemies on level 2: ", countOf("Enemy")));
        if (enemy == nullptr || !alive()) {
            return;
        }
        // Left of the forest's border the enemy can never reach the owl.
        owl->setPosition(LEFT_EDGE_TILE);
        int moved = 0;
        int bad = 0;
        std::string firstBad;
        for (int i = 0; i < 50; ++i) {
            const bv::Vector from = enemy->getPosition();
            // Moves the enemy directly instead of waiting for its interval, so 50 steps take 50
            // frames. A step that didn't happen only lowers the reported number.
            moved += enemy->moveOnce() ? 1 : 0;
            const bv::Vector to = enemy->getPosition();
            const bv::Vector step = to - from;
            const bool onTree = containsAny(solidTypesAt(enemy, to), {"Tree"});
            // Standing still is accepted too, since an enemy may have made no step. A longer or
            // diagonal jump is not.
            const bool oneTile = isOneHop(step) || (step.getX() == 0 && step.getY() == 0);
            if (!isOnScreen(to) || onTree || !oneTile) {
                ++bad;
                // Keeps the first bad step alone, because the later ones may merely follow from
                // it.
                if (firstBad.empty()) {
                    firstBad = text(", first bad step from ", describe(from), " to ", describe(to));
                }
            }
            runFrame();
        }
        batch.check(bad == 0, "50 random enemy steps never land on a tree or leave the window",
                    text("steps taken: ", moved, " of 50, bad steps: ", bad, firstBad));

        if (!alive()) {
            return;
        }
        // With such a long interval the enemy won't step by itself in the few frames below, and
        // moveOnce decides when it moves.
        enemy->setMoveInterval(1000);
        // Down the column left of the forest: the window's edge on one side,
        // trees on the other, so each step has one way to go.
        enemy->setPosition(bv::Vector(0, 20));
        auto* seed = new pellun::Seed();
        seed->setPosition(bv::Vector(0, 21));
        // The way down is left open so that the one possible step leads onto the seed. The objects
        // made for this are kept in the list to be removed with the seed afterwards.
        std::vector<bv::Object*> made = wallOff(bv::Vector(0, 20), DOWN);
        // Counted after the extra seed was created, so it is part of the number that has to stay
        // the same.
        const int seeds = countOf("Seed");
        const int collected = owl->getSeedsCollected();
        const bool steppedOnSeed = enemy->moveOnce();
        // An object that was marked for deletion is still in the world until the frame runs, so
        // looking for the seed earlier would prove nothing.
        runFrame();
        const bool seedLeft = isInWorld(seed);
        batch.check(
            steppedOnSeed && sameTile(enemy->getPosition(), bv::Vector(0, 21)) && seedLeft &&
                countOf("Seed") == seeds && alive() && owl->getSeedsCollected() == collected,
            "the enemy walks over a seed without collecting it",
            text("enemy at ", describe(enemy->getPosition()),
                 ", seed still there: ", yesNo(seedLeft), ", seeds on the map: ", countOf("Seed"),
                 " (before ", seeds, "), seeds the owl collected: ", seedsCollected()));
        made.push_back(seed);
        removeObjects(made);
        if (!alive()) {
            return;
        }

        enemy->setPosition(bv::Vector(0, 24));
        auto* exit = new pellun::MapExit();
        exit->setPosition(bv::Vector(0, 25));
        made = wallOff(bv::Vector(0, 24), DOWN);
        // The id is compared instead of the number of builders: a new map replaces the builder,
        // and the count would be 1 before and after.
        const unsigned long long builderId = newestId("mapBuilder");
        const int maps = owl->getMapsCompleted();
        const bool steppedOnExit = enemy->moveOnce();
        runFrame();
        const bool sameMap = newestId("mapBuilder") == builderId;
        // A new map would have taken the exit away with the old one.
        const bool unused = sameMap && isInWorld(exit) && exit->use();
        batch.check(steppedOnExit && sameTile(enemy->getPosition(), bv::Vector(0, 25)) && sameMap &&
                        unused && alive() && owl->getMapsCompleted() == maps,
                    "the enemy walks over the exit without starting a new map",
                    text("enemy at ", describe(enemy->getPosition()), ", same map builder: ",
                         yesNo(sameMap), ", exit still unused: ", yesNo(unused),
                         ", maps completed: ", mapsCompleted()));
        made.push_back(exit);
        removeObjects(made);

        deathByEnemy(enemy);
    }

    void deathByEnemy(pellun::Enemy* enemy) {
        if (!alive()) {
            return;
        }
        bv::Vector tile;
        int direction = 0;
        if (!checkEnemyApproach(tile, direction)) {
            return;
        }
        placeOwl(owl, direction, tile);
        // The enemy goes onto the tile straight ahead of the owl, and its long interval keeps it
        // there until the hop.
        enemy->setPosition(hopFrom(tile, direction));
        const int before = moves();
        pressKey(Key::W);
        auto* screen = findNewestAs<GameOver>("GameOver");
        batch.check(countOf("Hero") == 0 && screen != nullptr,
                    "hopping into an enemy kills the owl",
                    text("owls left: ", countOf("Hero"), ", death screens: ", countOf("GameOver")));
        // The dead owl has been deleted with the frame, so the pointer is dropped here and the
        // later stages see that there is no owl.
        owl = nullptr;
        if (screen == nullptr) {
            return;
        }
        batch.check(
            screen->getMoves() == before + 1, "death screen move count includes the fatal hop",
            text("moves before the hop: ", before, ", on the death screen: ", screen->getMoves()));

        // The screen is given the time it needs before it accepts keys; typing straight away could
        // lose the first characters.
        waitForInput(screen);
        const bool asked = screen->isAwaitingInitials();
        // Alternates between the number row and the keypad. The first three digits fill the
        // initials to "120", and the 9 must change nothing.
        pressKeys({Key::NUM1, Key::NUMPAD2, Key::NUM0, Key::NUMPAD9});
        const std::string typed = screen->getInitials();
        batch.check(asked && typed == "120",
                    "initials take digits from either number row, and a 4th character is ignored",
                    text("asked for initials: ", yesNo(asked),
                         ", after 1, keypad 2, 0 and keypad 9: \"", typed, "\""));
        pressKey(Key::ENTER);
        const std::vector<ScoreEntry> table = loadHighScores();
        bool saved = false;
        for (const ScoreEntry& entry : table) {
            // Looks through the whole table, because the place of this run depends on what it
            // collected and is not what is tested.
            saved = saved || entry.name == "120";
        }
        batch.check(saved && !screen->isAwaitingInitials(), "initials made of digits are saved",
                    describeTable(table));

        newRun();
    }

    void newRun() {
        pressKey(Key::K);
        // The title screen is opened by this frame, following the rule that a menu choice is
        // carried out one frame after its key.
        runFrame();
        if (countOf("TitleScreen") == 0) {
            return;
        }
        pressKey(Key::P);
        runFrame();
        // owl is null after the death above. It must point to the new run's owl when this
        // succeeds, as the lines below use it without a test.
        if (!checkMapBuilt("the new run's map finishes building", true)) {
            return;
        }
        batch.check(countOf("Hero") == 1, "a new run after dying has exactly one owl",
                    text("owls: ", countOf("Hero")));
        batch.check(owl->getMoves() == 0 && owl->getSeedsCollected() == 0 &&
                        owl->getMapsCompleted() == 0 && statusShows(owl, 0, countOf("Seed"), 0, 0),
                    "a new run after dying starts with 0 moves, seeds and maps",
                    statusDetail(owl, 0, countOf("Seed"), 0, 0));

        if (placeBefore(TREE, "found a tree the owl can fly into") == nullptr) {
            return;
        }
        // The size before the death is kept, so that exactly one added row can be told from two.
        const std::size_t rows = loadHighScores().size();
        // Both hops land before the frame's update deletes the dead owl.
        owl->forward();
        owl->forward();
        runFrame();
        auto* screen = findNewestAs<GameOver>("GameOver");
        batch.check(countOf("GameOver") == 1 && countOf("Hero") == 0,
                    "two hops into a tree in one frame give one death screen",
                    text("death screens: ", countOf("GameOver"), ", owls: ", countOf("Hero")));
        owl = nullptr;
        if (screen == nullptr) {
            return;
        }
        waitForInput(screen);
        // A name that no earlier run in this script has used, so the rows of this run can be
        // counted by it.
        typeInitials("TWO");
        pressKey(Key::ENTER);
        const std::vector<ScoreEntry> table = loadHighScores();
        int recorded = 0;
        for (const ScoreEntry& entry : table) {
            recorded += entry.name == "TWO" ? 1 : 0;
        }
        // Two conditions, as the second death could add a row under this name or under another
        // one.
        batch.check(recorded == 1 && table.size() == rows + 1,
                    "two hops into a tree in one frame record one high score",
                    text("rows before: ", rows, ", after: ", table.size(),
                         ", rows of this run: ", recorded));
        pressKey(Key::K);
        runFrame();
    }

    // --- High scores -----------------------------------------------------------------

    void highScoreTable() {
        // Each part of this method writes or removes the file first, so the runs saved by the
        // stages above don't affect the places expected here.
        removeHighScoreFile();
        // Places count from 0, so the only run in an empty table gets place 0.
        const int nothing = submitHighScore(ScoreEntry{0, 0, 5.0, "NIL"});
        const std::vector<ScoreEntry> empty = loadHighScores();
        batch.check(nothing == 0 && empty.size() == 1 && empty[0].seeds == 0,
                    "a run with nothing collected is still recorded",
                    text("place: ", nothing, "; ", describeTable(empty)));

        writeHighScoreFile("name,seeds,levels,time\nAAA,5,1,10.00\n");
        // Ranking only asks for the place and submitting saves the run, so the rank has to be
        // taken first. Both must give 1, directly below AAA.
        const int equalRank = rankHighScore(ScoreEntry{5, 1, 10.0, "BBB"});
        const int equalPlace = submitHighScore(ScoreEntry{5, 1, 10.0, "BBB"});
        const std::vector<ScoreEntry> equal = loadHighScores();
        batch.check(equalRank == 1 && equalPlace == 1 &&
                        namesOf(equal) == std::vector<std::string>{"AAA", "BBB"},
                    "a run equal to a saved run is placed below it",
                    text("rank: ", equalRank, ", place: ", equalPlace, "; ", describeTable(equal)));
        // The table now holds two runs with 5 seeds and 1 level. Two levels must win despite 99 s,
        // and no level must come last at 2 despite 1 s, so the time is not looked at before the
        // levels.
        const int moreLevels = rankHighScore(ScoreEntry{5, 2, 99.0, "---"});
        const int fewerLevels = rankHighScore(ScoreEntry{5, 0, 1.0, "---"});
        batch.check(moreLevels == 0 && fewerLevels == 2,
                    "with equal seeds, more levels ranks higher",
                    text("rank with 2 levels: ", moreLevels, ", with 0 levels: ", fewerLevels,
                         " (saved runs have 5 seeds and 1 level)"));
        // With seeds and levels equal the time decides: 9.5 s goes above both saved runs, to 0,
        // and 10.5 s below both, to 2.
        const int faster = rankHighScore(ScoreEntry{5, 1, 9.5, "---"});
        const int slower = rankHighScore(ScoreEntry{5, 1, 10.5, "---"});
        batch.check(
            faster == 0 && slower == 2, "with equal seeds and levels, the faster run ranks higher",
            text("rank at 9.5 s: ", faster, ", at 10.5 s: ", slower, " (saved runs took 10.00 s)"));

        removeHighScoreFile();
        // 12.346 has to become 12.35. Cutting off the third decimal would give 12.34 and fail.
        submitHighScore(ScoreEntry{3, 1, 12.346, "RND"});
        const std::string file = readHighScoreFile();
        const std::vector<ScoreEntry> rounded = loadHighScores();
        // The text searched for includes the line break, so extra decimals would be noticed. The
        // loaded number is compared with a small tolerance because 12.35 has no exact binary form.
        batch.check(file.find("RND,3,1,12.35\n") != std::string::npos && rounded.size() == 1 &&
                        std::fabs(rounded[0].time - 12.35) < 1e-9,
                    "run times are saved rounded to two decimal places",
                    text("file: \"", file, "\""));

        writeHighScoreFile(fullHighScoreFile());
        // The last run of the full table has 11 seeds, and an equal run goes below it, which would
        // be an eleventh place. -1 means that there is none.
        const int tied = rankHighScore(ScoreEntry{11, 0, 1.0, "---"});
        batch.check(tied == -1, "a run tied with 10th place doesn't make a full table",
                    text("rank of a run equal to 10th place: ", tied));
        const int best = submitHighScore(ScoreEntry{21, 0, 1.0, "TOP"});
        const std::vector<ScoreEntry> topped = loadHighScores();
        bool dropped = true;
        for (const ScoreEntry& entry : topped) {
            // The old 10th place is recognised by its 11 seeds, so no entry with that number may
            // be left.
            dropped = dropped && entry.seeds != 11;
        }
        batch.check(best == 0 && topped.size() == 10 && topped[0].name == "TOP" && dropped,
                    "a new best run on a full table drops the 10th place run",
                    text("place: ", best, "; ", describeTable(topped)));

        // Written again because the best run submitted above has changed the file.
        writeHighScoreFile(fullHighScoreFile());
        // Equal to 10th place in seeds and levels but faster, so it takes place 9, the last one,
        // and the run with 12 seeds above it stays.
        const int tenth = submitHighScore(ScoreEntry{11, 0, 0.5, "TEN"});
        const std::vector<ScoreEntry> lowest = loadHighScores();
        batch.check(tenth == 9 && lowest.size() == 10 && lowest[9].name == "TEN" &&
                        lowest[8].seeds == 12,
                    "a run that only beats 10th place takes 10th place",
                    text("place: ", tenth, "; ", describeTable(lowest)));

        std::string longer = "name,seeds,levels,time\n";
        // Counts down from 30 to 19, which makes 12 rows. The first ten end at 21 seeds, so 20 and
        // 19 must be missing after loading.
        for (int seeds = 30; seeds >= 19; --seeds) {
            longer += "LNG," + std::to_string(seeds) + ",0,1.00\n";
        }
        writeHighScoreFile(longer);
        const std::vector<ScoreEntry> topTen = loadHighScores();
        batch.check(topTen.size() == 10 && topTen[0].seeds == 30 && topTen[9].seeds == 21,
                    "only the top 10 rows of a longer file are loaded",
                    text("from 12 rows: ", describeTable(topTen)));

        // The header and the first row end with a carriage return and a line feed, the last row
        // with a line feed alone, so both endings are read from one file.
        writeHighScoreFile("seeds,levels,time\r\n9,2,30.00\r\n8,1,20.00\n");
        const std::vector<ScoreEntry> legacy = loadHighScores();
        batch.check(legacy.size() == 2 && legacy[0].name == NO_HIGH_SCORE_NAME &&
                        legacy[1].name == NO_HIGH_SCORE_NAME && legacy[0].seeds == 9 &&
                        legacy[0].levels == 2 && legacy[0].time == 30.0 && legacy[1].seeds == 8 &&
                        legacy[1].levels == 1 && legacy[1].time == 20.0,
                    "a table saved before names existed loads with --- names, including Windows "
                    "line endings",
                    describeTable(legacy));

        // Three kinds of rows: one with a valid name, one with three fields and no name, and one
        // whose name "ab" is too short and in small letters. The last two must keep their numbers
        // and show the placeholder name.
        writeHighScoreFile("name,seeds,levels,time\nABC,9,2,30.00\n7,1,20.00\nab,5,0,1.00\n");
        const std::vector<ScoreEntry> mixed = loadHighScores();
        batch.check(namesOf(mixed) == std::vector<std::string>{"ABC", "---", "---"} &&
                        mixed[0].seeds == 9 && mixed[1].seeds == 7 && mixed[2].seeds == 5,
                    "a table mixing named and unnamed rows loads every row, and a bad saved name "
                    "shows as ---",
                    describeTable(mixed));
    }

    void notTopTen() {
        writeHighScoreFile(fullHighScoreFile());
        // Created directly, without an owl dying. A low result against a full table must give no
        // rank.
        auto* screen = new GameOver(3, 1, 0, 10.0);
        const int rank = screen->getRank();
        const bool asks = screen->isAwaitingInitials();
        runFrame();
        // The rank and the question for initials were read before this, as the screen is gone
        // afterwards.
        removeObjects({screen});
        batch.check(rank == -1 && !asks,
                    "a run that doesn't make the top 10 isn't asked for initials",
                    text("rank: ", rank, ", asks for initials: ", yesNo(asks)));
    }

    void shutDownProbes() {
        // Set to 0 here so that the comparison below covers the probes made in this method alone.
        probes_destroyed = 0;
        for (int i = 0; i < SHUTDOWN_PROBES; ++i) {
            auto* probe = new ShutdownProbe();
            probe->setType("ShutdownProbe");
            // Spectral and invisible, the probes stay out of collisions and drawing and are just
            // there to be deleted.
            probe->setSolidness(bv::SPECTRAL);
            probe->setVisible(false);
        }
        bv::GameManager::getInstance().shutDown();
        // The counter is read after shutDown has returned, so a probe deleted later would not be
        // counted. The probes are not deleted here by hand.
        batch.check(probes_destroyed == SHUTDOWN_PROBES,
                    "shutting down deletes every object left in the world",
                    text("deleted ", probes_destroyed, " of ", SHUTDOWN_PROBES));
    }

    // Set while the map stage runs and null otherwise. It is not the owl of the run started from
    // the menu.
    Hero* mapOwl = nullptr;
    bool lastMapBuilt = false;
};

} // namespace

TestBatch runBatchEdgeCases() {
    // Both counters start at 0. The script gets the batch by reference and adds its results, so
    // the batch is returned after the script has ended.
    TestBatch batch{"Edge Cases", 0, 0};
    runScript<EdgeBatch>(batch, true);
    return batch;
}
