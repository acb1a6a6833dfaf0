// Plays the real game in its real window for many maps, as fast as the
// machine allows, and watches for faults.
//
//   soak [--maps N] [--seed S] [--verbose]
//
// With BREVANE_PLATFORM=headless it plays on the headless platform instead:
// no window or display, nothing to swap, and the engine's time a frame time
// per frame however fast the frames go, so a map takes a fraction of a
// second instead of a couple of seconds.
//
// The engine starts and the game's sprites, sounds and music load as in the
// program; a title screen is created and every frame is then driven here,
// like the self-test drives them (selftest/Harness.h), without the frame
// sleep. Play is chosen with key events and the owl is steered with key
// events (W or space to hop, A and D to turn) along paths found over the
// forest's tiles to seeds and the exit, keeping clear of the bugs. A seeded
// random choice (--seed) mixes the ways a player presses keys (taps, quick
// double taps, the hop key held over several hops, held into the exit while
// bugs are about) and what the owl does on a map: collect some or all seeds,
// wait beside the exit for a bug, hop into a tree on purpose or stand in a
// bug's way. Deaths, the death screen, initials, high-score saves, new title
// screens and new runs thus recur. The forests and the bugs draw their own
// random numbers, so two runs with one seed still differ.
//
// It checks what it can see: each map is built within a generous time, the
// owl is there when a map is in play and stands on the planned start tile,
// the world holds exactly the planned trees, seeds and exit, the level's
// bugs, one builder and the owl after each new map (nothing piles up), every
// object a map-generation-done event lists is in the world (checked by
// address while the event is handed out), the owl goes where its keys send
// it, and no screen stops answering. It writes its log and high scores in
// the working directory, so run it from a scratch copy of the run folder
// (scripts/soak.sh does). The last line on standard output is
//
//   soak: N maps, D deaths, peak RSS X MB, RSS growth Y MB, frame p50 A ms p99 B ms
//
// with the RSS growth from the end of the 10th map (the first, on shorter
// runs) to the end, and frame times covering the whole frame's work. The
// exit status is 0 only when no fault was seen; a fault is described on
// standard error with the seed and the map it happened on.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/GameAssets.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/Levels.h"
#include "game/TitleScreen.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"
#include "selftest/Harness.h"
#include "tools/FrameTimes.h"
#include "tools/MapDoneWatcher.h"

namespace {

using Key = bv::Keyboard::Key;
using selftest::KeyAction;

// Longest wait for one map, counting its retries: both must be exceeded.
constexpr int MAP_WAIT_FRAMES = 20000;
constexpr double MAP_WAIT_SECONDS = 180.0;
// Frames on one map before the owl stops keeping clear of the bugs, and
// before the soak gives up on the map.
constexpr int RELAX_FRAMES = 4000;
constexpr int MAP_PLAY_FRAMES = 12000;
// Frames a screen may take to answer a key.
constexpr int SCREEN_FRAMES = 10;
// Frames the owl waits beside the exit for a bug to come by.
constexpr int AMBUSH_FRAMES = 600;
// A bug this many hops from the exit or nearer may well pass beside it soon.
constexpr int BUG_NEAR_EXIT_HOPS = 4;
// The owl's guard against quick taps and the repeat of a held hop key.
constexpr int TAP_GUARD_FRAMES = 3;
constexpr int HOLD_REPEAT_FRAMES = 6;

struct Options {
    long long maps = 1000;
    unsigned int seed = 0;
    bool seedGiven = false;
    bool verbose = false;
};

struct SoakFault {
    std::string message;
};

struct Tile {
    int x = 0;
    int y = 0;
    bool operator==(const Tile& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Tile& other) const { return !(*this == other); }
};

Tile tileOf(bv::Vector position) {
    return {static_cast<int>(std::lround(position.getX())),
            static_cast<int>(std::lround(position.getY()))};
}

Tile step(Tile tile, int direction, int hops = 1) {
    const bv::Vector next = selftest::hopFrom(
        bv::Vector(static_cast<float>(tile.x), static_cast<float>(tile.y)), direction, hops);
    return tileOf(next);
}

std::string describe(Tile tile) {
    return selftest::text("(", tile.x, ", ", tile.y, ")");
}

// Resident set size, its peak and its anonymous and file-backed parts, in
// megabytes, from /proc/self/status.
struct Memory {
    double rss = 0;
    double peak = 0;
    double anonymous = 0;
    double files = 0;
};

Memory readMemory() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, colon);
        const double megabytes = std::strtod(line.c_str() + colon + 1, nullptr) / 1024.0;
        if (name == "VmRSS") {
            memory.rss = megabytes;
        } else if (name == "VmHWM") {
            memory.peak = megabytes;
        } else if (name == "RssAnon") {
            memory.anonymous = megabytes;
        } else if (name == "RssFile") {
            memory.files = megabytes;
        }
    }
    return memory;
}

// What the owl sets out to do on one map.
enum class Intent { SEEDS_THEN_EXIT, AMBUSH_AT_EXIT, HOP_INTO_TREE, STAND_IN_BUGS_WAY };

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

enum class Outcome { EXIT, DIED };

class Soak {
public:
    Soak(const Options& options, MapDoneWatcher* watcher)
        : options(options), watcher(watcher), random(options.seed) {}

    // Plays until the wanted number of maps has been played; throws SoakFault.
    void run();

    long long maps() const { return mapsPlayed; }
    long long deathCount() const { return deaths; }
    const FrameTimes& times() const { return frameTimes; }
    // Where the frames' time went, summed over the run.
    const selftest::FrameTiming& phaseTimes() const { return phaseSums; }
    // What the run went through, for the verbose summary.
    std::string tally() const {
        return selftest::text(runs, " runs, ", saves, " high scores saved, ", retries,
                              " generation retries, ", ambushes,
                              " hop keys held into the exit as a bug stepped by, ", keptHeld,
                              " held on through the making of the next map");
    }
    double baselineRss() const { return baseline; }
    // Called after every frame, those of the harness's routines included.
    void frameDone(const selftest::FrameTiming& timing) {
        frameTimes.add(timing.total);
        phaseSums.step += timing.step;
        phaseSums.input += timing.input;
        phaseSums.update += timing.update;
        phaseSums.draw += timing.draw;
        phaseSums.show += timing.show;
        if (trackingBugs) {
            trackBugs();
        }
        ++framesRun;
    }

private:
    // --- frames and keys ------------------------------------------------
    void frame(const std::vector<KeyAction>& keys = {});
    void idle(int count);
    // The key goes down in a frame and comes up right after it.
    void tap(Key key);
    void tapTogether(const std::vector<Key>& keys);
    void press(Key key);
    void release(Key key);
    void afterFrames();
    [[noreturn]] void fail(const std::string& what) const;
    std::string where() const;
    bool chance(double probability);
    int pick(int low, int high);
    template <typename T> T pickOf(const std::vector<T>& choices) {
        return choices[static_cast<std::size_t>(pick(0, static_cast<int>(choices.size()) - 1))];
    }

    // --- screens ---------------------------------------------------------
    void startRun();
    void titleView(Key key, bool controls);
    void deathScreen();
    void checkMapCleared(const char* when);

    // --- maps -------------------------------------------------------------
    bool waitForMap();
    void checkNewMap(const MapDoneWatcher::Report& report);
    Outcome playMap();

    // --- the owl's moves on a map ------------------------------------------
    struct Bug {
        unsigned long long id = 0;
        Tile tile;
        int interval = 0;
    };
    struct MapState {
        int level = 1;
        int mapsAtStart = 0;
        Tile exit;
        std::vector<char> tree;
        std::vector<char> danger;
        std::vector<Tile> seeds;
        std::vector<Bug> bugs;
        Intent intent = Intent::SEEDS_THEN_EXIT;
        int seedsWanted = 0;
        int seedsAtStart = 0;
        double holdChance = 0.3;
        bool relaxed = false;
        // Frame of the last hop, for the guard against quick taps.
        long long lastHop = -100;
        int ambushDirection = -1;
        long long ambushUntil = 0;
        // Whether waiting by the exit has been weighed on this map.
        bool ambushWeighed = false;
        long long standUntil = 0;
    };
    void trackBugs();
    bool inside(Tile tile) const;
    std::size_t cell(Tile tile) const;
    bool isTree(const MapState& map, Tile tile) const;
    void look(MapState& map);
    // The first hops of a shortest path to a goal tile, avoiding the bugs
    // unless relaxed; empty when the owl is on a goal or none is reachable.
    template <typename Goal>
    std::vector<int> pathTo(const MapState& map, Tile from, Goal isGoal, bool avoidExit,
                            bool& found) const;
    bool mapOver(const MapState& map, Outcome& outcome);
    bool bugNearExit(const MapState& map) const;
    void turnTo(Hero* owl, int direction);
    bool hopAlong(MapState& map, Hero* owl, const std::vector<int>& path);
    void holdAlong(MapState& map, Tile from, int direction, int hops);
    // The intents' moves. Each answers whether it took charge of this turn
    // (false hands it to the plain walk to seeds and the exit) and sets
    // `acted` when it pressed a key.
    bool actAmbush(MapState& map, Hero* owl, bool& acted);
    bool actStandInWay(MapState& map, Hero* owl, bool& acted);
    bool actTree(MapState& map, Hero* owl, bool& acted);
    void checkOwlAt(Tile expected, const char* what);
    // Releases a held hop key, or keeps it down across the next map's making
    // when it took the owl through the exit.
    void letGoOrKeepHeld(const MapState& map, Key key);
    void checkKeyHeldThroughMap();

    const Options& options;
    MapDoneWatcher* watcher;
    std::mt19937 random;
    FrameTimes frameTimes;
    selftest::FrameTiming phaseSums;
    long long framesRun = 0;
    long long mapsPlayed = 0;
    long long deaths = 0;
    long long runs = 0;
    long long retries = 0;
    long long saves = 0;
    long long unrankedInARow = 0;
    long long ambushes = 0;
    long long keptHeld = 0;
    double baseline = 0;
    // What the soak was doing, for fault messages.
    std::string phase = "starting";
    std::deque<MapDoneWatcher::Report> doneReports;
    // A hop key still down from the hop that took the exit.
    Key heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
    // Where each bug of the map in play was last seen and the frame it last
    // moved in (-1 before its first move was seen), by id.
    bool trackingBugs = false;
    std::map<unsigned long long, std::pair<Tile, long long>> bugMoves;
    int columns = 0;
    int rows = 0;
};

// --- frames and keys ------------------------------------------------------

void Soak::frame(const std::vector<KeyAction>& keys) {
    selftest::runFrameKeys(keys);
    afterFrames();
}

void Soak::idle(int count) {
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

void Soak::tap(Key key) {
    selftest::pressKey(key);
    afterFrames();
}

void Soak::tapTogether(const std::vector<Key>& keys) {
    std::vector<KeyAction> actions;
    for (Key key : keys) {
        actions.push_back({key, bv::KEY_PRESSED});
    }
    frame(actions);
    for (Key key : keys) {
        release(key);
    }
}

void Soak::press(Key key) {
    frame({{key, bv::KEY_PRESSED}});
}

void Soak::release(Key key) {
    selftest::sendKeyboardEvent(key, bv::KEY_RELEASED);
}

// Takes the watcher's reports after frames have run: a done event that
// listed an object missing from the world is a fault at once.
void Soak::afterFrames() {
    for (MapDoneWatcher::Report& report : watcher->takeReports()) {
        if (!report.strays.empty()) {
            std::string listed;
            for (const auto& [index, address] : report.strays) {
                char text[64];
                std::snprintf(text, sizeof(text), "%s#%d at %p", listed.empty() ? "" : ", ", index,
                              address);
                listed += text;
            }
            fail(selftest::text("a map-generation-done event lists ", report.strays.size(),
                                " of its ", report.objectCount,
                                " objects that are not in the world (", listed,
                                "; the owl is listed last)"));
        }
        doneReports.push_back(std::move(report));
    }
}

void Soak::fail(const std::string& what) const {
    throw SoakFault{what + " [" + where() + "]"};
}

std::string Soak::where() const {
    return selftest::text("seed ", options.seed, ", run ", runs, ", ", mapsPlayed, " maps played, ",
                          phase, ", frame ", framesRun);
}

bool Soak::chance(double probability) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < probability;
}

int Soak::pick(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// --- the whole run -----------------------------------------------------------

void Soak::run() {
    columns = bv::DisplayManager::getInstance().getHorizontal();
    rows = bv::DisplayManager::getInstance().getVertical();
    while (mapsPlayed < options.maps) {
        startRun();
        for (;;) {
            phase = selftest::text("waiting for map ", mapsPlayed + 1, " to be built");
            if (!waitForMap()) {
                deathScreen();
                break;
            }
            ++mapsPlayed;
            phase = selftest::text("playing map ", mapsPlayed);
            const Outcome outcome = playMap();
            if (mapsPlayed == 10 || (options.maps < 10 && mapsPlayed == 1)) {
                baseline = readMemory().rss;
            }
            if (outcome == Outcome::DIED) {
                deathScreen();
                break;
            }
            if (mapsPlayed >= options.maps) {
                break;
            }
        }
    }
    phase = "finishing";
}

// --- screens ----------------------------------------------------------------

void Soak::startRun() {
    phase = "on the title screen";
    ++runs;
    // Done events of a map that a death cut short have no map to go with.
    doneReports.clear();
    auto* title = selftest::findNewestAs<TitleScreen>("TitleScreen");
    if (title == nullptr || selftest::countOf("TitleScreen") != 1) {
        fail(selftest::text("expected one title screen, found ", selftest::countOf("TitleScreen")));
    }
    // A full table that nobody beats any more would stop initials and saves
    // from recurring: start a fresh table now and then.
    if (unrankedInARow >= 3) {
        std::remove(HIGH_SCORE_FILE.c_str());
        unrankedInARow = 0;
    }
    idle(pick(0, 3));
    if (chance(0.15)) {
        titleView(chance(0.5) ? bv::Keyboard::C : bv::Keyboard::H, false);
    }
    if (chance(0.1)) {
        titleView(bv::Keyboard::UNDEFINED_KEY, true);
    }
    // Play by its shortcut, or by moving the highlight there and selecting.
    if (chance(0.4)) {
        tap(bv::Keyboard::P);
    } else {
        const std::vector<Key> moves = {bv::Keyboard::W, bv::Keyboard::S, bv::Keyboard::UP,
                                        bv::Keyboard::DOWN};
        for (int i = pick(0, 4); i > 0; --i) {
            tap(pickOf(moves));
        }
        for (int guard = 0; title->getHighlight() != 0 && guard < 8; ++guard) {
            tap(title->getHighlight() <= 2 ? bv::Keyboard::W : bv::Keyboard::S);
        }
        if (title->getHighlight() != 0) {
            fail(selftest::text("the title screen's highlight stays on ", title->getHighlight()));
        }
        tap(chance(0.5) ? bv::Keyboard::ENTER : bv::Keyboard::SPACE);
    }
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("TitleScreen") != 0; ++i) {
        frame();
    }
    if (selftest::countOf("TitleScreen") != 0 || selftest::currentOwl() == nullptr ||
        selftest::countOf("mapBuilder") != 1) {
        fail(selftest::text("choosing Play left ", selftest::countOf("TitleScreen"),
                            " title screens, ", selftest::countOf("Hero"), " owls and ",
                            selftest::countOf("mapBuilder"), " map builders"));
    }
}

// Opens the controls guide or the high-score view, by shortcut or by
// highlight, and closes it again with any key.
void Soak::titleView(Key shortcut, bool byHighlight) {
    auto* title = selftest::findNewestAs<TitleScreen>("TitleScreen");
    bool controls = shortcut == bv::Keyboard::C;
    if (byHighlight) {
        controls = chance(0.5);
        const int wanted = controls ? 1 : 2;
        for (int guard = 0; title->getHighlight() != wanted && guard < 8; ++guard) {
            tap(bv::Keyboard::S);
        }
        tap(bv::Keyboard::ENTER);
    } else {
        tap(shortcut);
    }
    frame();
    const bool shown = controls ? title->isShowingControls() : title->isShowingHighScores();
    if (!shown) {
        fail(selftest::text("the title screen does not show its ",
                            controls ? "controls guide" : "high-score view"));
    }
    idle(pick(0, 5));
    tap(pickOf(std::vector<Key>{bv::Keyboard::Q, bv::Keyboard::SPACE, bv::Keyboard::X,
                                bv::Keyboard::ESCAPE, bv::Keyboard::ENTER}));
    if (title->isShowingControls() || title->isShowingHighScores() ||
        selftest::countOf("TitleScreen") != 1) {
        fail("a key does not take the title screen back to its menu");
    }
}

void Soak::deathScreen() {
    phase = "on the death screen";
    ++deaths;
    if (heldThroughMap != bv::Keyboard::UNDEFINED_KEY) {
        release(heldThroughMap);
        heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
    }
    auto* screen = selftest::findNewestAs<GameOver>("GameOver");
    if (screen == nullptr) {
        fail("the owl died but there is no death screen");
    }
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("Hero") != 0; ++i) {
        frame();
    }
    if (selftest::countOf("Hero") != 0) {
        fail("the dead owl is still in the world");
    }
    // Keys during the screen's delay are lost.
    if (chance(0.3)) {
        tap(bv::Keyboard::W);
        tap(bv::Keyboard::A);
    }
    selftest::waitForInput(screen, 40);
    afterFrames();
    if (screen->getInputDelay() > 0 || !screen->getInitials().empty() ||
        screen->isReturnRequested()) {
        fail(selftest::text("the death screen's delay did not end or keys acted during it: delay ",
                            screen->getInputDelay(), ", initials \"", screen->getInitials(), "\""));
    }
    if (screen->isAwaitingInitials()) {
        unrankedInARow = 0;
        const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string initials;
        for (int i = 0; i < 3; ++i) {
            initials += letters[static_cast<std::size_t>(pick(0, 35))];
        }
        if (chance(0.3)) {
            // A slip, taken back.
            selftest::typeInitials(initials.substr(0, 2) + "Q");
            tap(bv::Keyboard::BACKSPACE);
            selftest::typeInitials(initials.substr(2));
        } else if (chance(0.2)) {
            // Enter too soon is refused; a key that types nothing is ignored.
            selftest::typeInitials(initials.substr(0, 2));
            tap(bv::Keyboard::ENTER);
            tap(bv::Keyboard::SPACE);
            selftest::typeInitials(initials.substr(2) + "Z");
        } else {
            selftest::typeInitials(initials);
        }
        afterFrames();
        if (screen->getInitials() != initials || !screen->isAwaitingInitials()) {
            fail(selftest::text("typed initials \"", initials, "\" but the screen holds \"",
                                screen->getInitials(), "\"",
                                screen->isAwaitingInitials() ? "" : " and no longer asks"));
        }
        tap(bv::Keyboard::ENTER);
        const std::vector<ScoreEntry> table = loadHighScores();
        const int rank = screen->getRank();
        if (screen->isAwaitingInitials() || rank < 0 || rank >= static_cast<int>(table.size()) ||
            table[rank].name != initials || table[rank].seeds != screen->getSeeds() ||
            table[rank].levels != screen->getMaps()) {
            fail(selftest::text("the run was not saved as ", initials, " at place ", rank,
                                "; the table holds ", selftest::describeTable(table)));
        }
        ++saves;
    } else {
        ++unrankedInARow;
    }
    idle(pick(0, 3));
    tap(pickOf(std::vector<Key>{bv::Keyboard::SPACE, bv::Keyboard::ENTER, bv::Keyboard::W,
                                bv::Keyboard::P, bv::Keyboard::NUM5}));
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("GameOver") != 0; ++i) {
        frame();
    }
    if (selftest::countOf("GameOver") != 0 || selftest::countOf("TitleScreen") != 1) {
        fail(selftest::text("the death screen did not hand over to one title screen: ",
                            selftest::countOf("GameOver"), " death screens, ",
                            selftest::countOf("TitleScreen"), " title screens"));
    }
    checkMapCleared("after the death screen");
}

// Nothing of a map may outlive it.
void Soak::checkMapCleared(const char* when) {
    std::string left;
    for (const char* type : {"Tree", "Ground", "Seed", "mapExit", "Enemy", "mapBuilder", "Hero"}) {
        const int count = selftest::countOf(type);
        if (count != 0) {
            left += selftest::text(left.empty() ? "" : ", ", count, " ", type);
        }
    }
    if (!left.empty()) {
        fail(selftest::text("objects left in the world ", when, ": ", left));
    }
}

// --- maps -------------------------------------------------------------------

// Runs frames until the new map is built and checked (true), or until a
// death screen shows up instead (false).
bool Soak::waitForMap() {
    const long long start = framesRun;
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        // Turning while the forest grows is harmless; a player may fidget.
        if (chance(0.002)) {
            tap(chance(0.5) ? bv::Keyboard::A : bv::Keyboard::D);
        } else {
            frame();
        }
        selftest::letMapPlanningCatchUp();
        while (!doneReports.empty()) {
            const MapDoneWatcher::Report report = doneReports.front();
            doneReports.pop_front();
            if (report.error) {
                ++retries;
                if (report.objectCount != 0) {
                    fail(selftest::text("a failed map's done event lists ", report.objectCount,
                                        " objects"));
                }
                if (options.verbose) {
                    std::printf("map %lld: generation failed (%s), retrying\n", mapsPlayed + 1,
                                report.messages.empty() ? "no message"
                                                        : report.messages.back().c_str());
                }
                continue;
            }
            if (selftest::countOf("GameOver") != 0) {
                return false;
            }
            checkNewMap(report);
            checkKeyHeldThroughMap();
            return true;
        }
        if (selftest::countOf("GameOver") != 0) {
            return false;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (framesRun - start > MAP_WAIT_FRAMES && seconds > MAP_WAIT_SECONDS) {
            fail(selftest::text("the map was not built after ", framesRun - start, " frames and ",
                                static_cast<int>(seconds), " s; ", selftest::describeMapBuilder()));
        }
    }
}

void Soak::checkNewMap(const MapDoneWatcher::Report& report) {
    Hero* owl = selftest::currentOwl();
    if (owl == nullptr) {
        fail("a map was built but the owl is missing");
    }
    auto* builder = selftest::findNewestAs<pellun::MapBuilder>("mapBuilder");
    if (builder == nullptr) {
        fail("a map was built but there is no map builder");
    }
    if (report.last != owl) {
        fail("the done event does not list the owl last");
    }
    const pellun::MapGenConfig config = builder->getConfig();
    const pellun::MapPlan plan = builder->getMapPlan();
    const int border = config.getMapBorderThickness();
    const int width = config.getMapWidth();
    const int height = config.getMapHeight();
    int planTrees = 0;
    int planSeeds = 0;
    Tile start{-1, -1};
    for (int x = 0; x < static_cast<int>(plan.size()); ++x) {
        for (int y = 0; y < static_cast<int>(plan[x].size()); ++y) {
            switch (plan[x][y]) {
            case pellun::mapTileIds::TREE:
                ++planTrees;
                break;
            case pellun::mapTileIds::SEED:
                ++planSeeds;
                break;
            case pellun::mapTileIds::OWL:
                start = tileOf(
                    config.getMapOrigin() +
                    bv::Vector(static_cast<float>((x + border) * config.getMapObjectWidth()),
                               static_cast<float>((y + border) * config.getMapObjectHeight())));
                break;
            default:
                break;
            }
        }
    }
    const int trees = planTrees + (width + 2 * border) * (height + 2 * border) - width * height;
    const int level = owl->getMapsCompleted() + 1;
    const int bugs = selftest::countOf("Enemy");
    const int expectedBugs = enemyCountForLevel(level);
    struct Count {
        const char* type;
        int expected;
    };
    const Count counts[] = {{"Tree", trees},    {"Seed", planSeeds}, {"mapExit", 1},
                            {"mapBuilder", 1},  {"Hero", 1},         {"Ground", 0},
                            {"TitleScreen", 0}, {"GameOver", 0},     {"SoakWatcher", 1}};
    std::string wrong;
    int expectedTotal = bugs;
    for (const Count& count : counts) {
        const int found = selftest::countOf(count.type);
        expectedTotal += count.expected;
        if (found != count.expected) {
            wrong += selftest::text(wrong.empty() ? "" : ", ", count.type, " ", found, " (planned ",
                                    count.expected, ")");
        }
    }
    if (bugs > expectedBugs) {
        wrong += selftest::text(wrong.empty() ? "" : ", ", "Enemy ", bugs, " (level ", level,
                                " has ", expectedBugs, ")");
    }
    const int total = bv::WorldManager::getInstance().AllObjectsCount();
    if (wrong.empty() && total != expectedTotal) {
        wrong = selftest::text("world objects ", total, " (expected ", expectedTotal, ")");
    }
    if (!wrong.empty()) {
        fail("the world does not hold what the new map planned: " + wrong);
    }
    if (report.objectCount != trees + planSeeds + 2) {
        fail(selftest::text("the done event lists ", report.objectCount, " objects, expected ",
                            trees + planSeeds + 2));
    }
    if (tileOf(owl->getPosition()) != start) {
        fail(selftest::text("the owl stands at ", describe(tileOf(owl->getPosition())),
                            ", not on its start tile ", describe(start)));
    }
    bool exitReachable = false;
    const int unreachable = selftest::unreachableSeeds(owl->getPosition(), exitReachable);
    if (unreachable != 0 || !exitReachable) {
        fail(selftest::text("from its start the owl cannot reach ", unreachable, " seeds",
                            exitReachable ? "" : " and the exit"));
    }
    if (options.verbose) {
        std::printf("map %lld: level %d, %d seeds, %d bugs, built (run %lld, frame %lld)\n",
                    mapsPlayed + 1, level, planSeeds, bugs, runs, framesRun);
    }
}

bool Soak::inside(Tile tile) const {
    return tile.x >= 0 && tile.x < columns && tile.y >= 0 && tile.y < rows;
}

std::size_t Soak::cell(Tile tile) const {
    return static_cast<std::size_t>(tile.y) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(tile.x);
}

bool Soak::isTree(const MapState& map, Tile tile) const {
    return !inside(tile) || map.tree[cell(tile)] != 0;
}

// Notes, after the frame numbered framesRun, which bugs moved in it.
void Soak::trackBugs() {
    const bv::ObjectList bugs = bv::WorldManager::getInstance().objectsOfType("Enemy");
    for (int i = 0; i < bugs.getCount(); ++i) {
        const Tile tile = tileOf(bugs[i]->getPosition());
        auto known = bugMoves.find(bugs[i]->getId());
        if (known == bugMoves.end()) {
            bugMoves[bugs[i]->getId()] = {tile, -1};
        } else if (known->second.first != tile) {
            known->second = {tile, framesRun};
        }
    }
}

// Reads the seeds and bugs of the world and marks the tiles a bug stands on
// or may step to next.
void Soak::look(MapState& map) {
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
std::vector<int> Soak::pathTo(const MapState& map, Tile from, Goal isGoal, bool avoidExit,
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
bool Soak::bugNearExit(const MapState& map) const {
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
bool Soak::mapOver(const MapState& map, Outcome& outcome) {
    if (selftest::countOf("GameOver") != 0) {
        outcome = Outcome::DIED;
        return true;
    }
    const Hero* owl = selftest::currentOwl();
    if (owl == nullptr) {
        fail("the owl is gone but no death screen shows");
    }
    if (owl->getMapsCompleted() > map.mapsAtStart) {
        outcome = Outcome::EXIT;
        return true;
    }
    return false;
}

// After a hop: the owl stands where the hop was meant to take it, unless it died.
void Soak::checkOwlAt(Tile expected, const char* what) {
    const Hero* owl = selftest::currentOwl();
    if (owl == nullptr || selftest::countOf("GameOver") != 0) {
        return;
    }
    if (tileOf(owl->getPosition()) != expected) {
        fail(selftest::text(what, ": the owl stands at ", describe(tileOf(owl->getPosition())),
                            ", expected ", describe(expected)));
    }
}

// One or two quarter turns, as separate presses or in one frame.
void Soak::turnTo(Hero* owl, int direction) {
    const int facing = owl->getFacing();
    const int delta = (direction - facing + 4) % 4;
    if (delta == 0) {
        return;
    }
    if (delta == 2) {
        const Key key = chance(0.5) ? bv::Keyboard::A : bv::Keyboard::D;
        if (chance(0.3)) {
            tapTogether({key, key});
        } else {
            tap(key);
            tap(key);
        }
    } else {
        tap(delta == 1 ? bv::Keyboard::D : bv::Keyboard::A);
    }
    const Hero* after = selftest::currentOwl();
    if (after != nullptr && after->getFacing() != direction) {
        fail(selftest::text("turning from ", facing, " to ", direction, " left the owl facing ",
                            after->getFacing()));
    }
}

// Takes the next hop of the path, facing its way first: a tap of W or
// space, now and then a double tap or a tap too soon after the last hop, or
// the key held down over a straight stretch. False when nothing was done.
bool Soak::hopAlong(MapState& map, Hero* owl, const std::vector<int>& path) {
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
    if (framesRun - map.lastHop < TAP_GUARD_FRAMES) {
        if (chance(0.05)) {
            // Too soon: the owl must stay put.
            tap(chance(0.5) ? bv::Keyboard::W : bv::Keyboard::SPACE);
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
    if (straight >= 2 && chance(holdChance)) {
        holdAlong(map, from, direction, straight);
        return true;
    }
    map.lastHop = framesRun;
    if (chance(0.05)) {
        tapTogether({bv::Keyboard::W, bv::Keyboard::W});
    } else {
        tap(chance(0.7) ? bv::Keyboard::W : bv::Keyboard::SPACE);
    }
    checkOwlAt(target, "a tapped hop");
    return true;
}

// Holds the hop key for `hops` hops in a straight line: the press hops at
// once and the owl repeats a hop every 6 frames while the key stays down.
// The key comes up after the last hop, or earlier when a bug comes near.
void Soak::holdAlong(MapState& map, Tile from, int direction, int hops) {
    const Key key = chance(0.7) ? bv::Keyboard::W : bv::Keyboard::SPACE;
    const long long pressed = framesRun;
    press(key);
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
        while (framesRun < pressed + static_cast<long long>(HOLD_REPEAT_FRAMES) * done) {
            look(map);
            const Tile next = step(at, direction);
            if (map.danger[cell(next)] != 0 && !map.relaxed) {
                stop = true;
                break;
            }
            frame();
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
        frame();
        map.lastHop = framesRun - 1;
        at = step(at, direction);
        checkOwlAt(at, "a repeated hop of a held key");
    }
    letGoOrKeepHeld(map, key);
}

void Soak::letGoOrKeepHeld(const MapState& map, Key key) {
    const Hero* owl = selftest::currentOwl();
    if (owl != nullptr && owl->getMapsCompleted() > map.mapsAtStart && chance(0.5)) {
        heldThroughMap = key;
        ++keptHeld;
        return;
    }
    release(key);
}

// A hop key held into the exit does nothing on the new map until it is
// pressed again: the owl stays on its start tile for longer than a held
// key's repeat, then the key comes up.
void Soak::checkKeyHeldThroughMap() {
    if (heldThroughMap == bv::Keyboard::UNDEFINED_KEY) {
        return;
    }
    const Hero* owl = selftest::currentOwl();
    const Tile start = tileOf(owl->getPosition());
    idle(HOLD_REPEAT_FRAMES * 2);
    owl = selftest::currentOwl();
    if (owl != nullptr && tileOf(owl->getPosition()) != start) {
        fail(selftest::text("a hop key held since the exit moved the owl on the new map from ",
                            describe(start), " to ", describe(tileOf(owl->getPosition()))));
    }
    release(heldThroughMap);
    heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
}

// Waits two tiles before the exit, facing it, until a bug comes next to the
// exit, then holds the hop key so that its repeated hop lands on the exit in
// the frame in which the bug takes its next step.
bool Soak::actAmbush(MapState& map, Hero* owl, bool& acted) {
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
        map.ambushDirection = pickOf(ways);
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
        map.ambushUntil = framesRun + AMBUSH_FRAMES;
    }
    if (framesRun > map.ambushUntil) {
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
        if (!nextToExit || pressAt < framesRun || pressAt - map.lastHop < TAP_GUARD_FRAMES) {
            continue;
        }
        idle(static_cast<int>(pressAt - framesRun));
        ++ambushes;
        if (options.verbose) {
            std::printf("map %lld: holding the hop key into the exit as a bug steps by\n",
                        mapsPlayed);
        }
        const Key key = chance(0.5) ? bv::Keyboard::W : bv::Keyboard::SPACE;
        press(key);
        map.lastHop = framesRun - 1;
        Outcome outcome;
        for (int i = 0; i < HOLD_REPEAT_FRAMES + 2 && !mapOver(map, outcome); ++i) {
            frame();
        }
        letGoOrKeepHeld(map, key);
        if (options.verbose) {
            const Hero* owl = selftest::currentOwl();
            std::printf("map %lld: the held key %s\n", mapsPlayed,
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
bool Soak::actStandInWay(MapState& map, Hero* owl, bool& acted) {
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
                map.standUntil = framesRun + 3LL * bug.interval;
            }
            if (framesRun < map.standUntil) {
                return true;
            }
            if (owl->getFacing() != d) {
                turnTo(owl, d);
                acted = true;
            } else if (framesRun - map.lastHop >= TAP_GUARD_FRAMES) {
                map.lastHop = framesRun;
                tap(bv::Keyboard::W);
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
bool Soak::actTree(MapState& map, Hero* owl, bool& acted) {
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
        } else if (framesRun - map.lastHop >= TAP_GUARD_FRAMES) {
            acted = true;
            map.lastHop = framesRun;
            if (chance(0.5)) {
                tap(bv::Keyboard::W);
            } else {
                press(bv::Keyboard::SPACE);
                release(bv::Keyboard::SPACE);
            }
            if (selftest::countOf("GameOver") == 0) {
                fail("the owl hopped into a tree and lived");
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

Outcome Soak::playMap() {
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
    const double wish = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // Now and then every seed, for runs that rank; mostly a few, which keeps
    // the maps short.
    map.seedsWanted = wish < 0.35   ? 0
                      : wish < 0.41 ? seedCount
                                    : pick(1, std::max(1, seedCount / 2));
    map.holdChance = pickOf(std::vector<double>{0.0, 0.3, 0.8});
    const double intent = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    if (intent < 0.05) {
        map.intent = Intent::HOP_INTO_TREE;
    } else if (intent < 0.10 && !map.bugs.empty()) {
        map.intent = Intent::STAND_IN_BUGS_WAY;
    } else if (intent < 0.15 && !map.bugs.empty()) {
        map.intent = Intent::AMBUSH_AT_EXIT;
    }
    if (options.verbose) {
        std::printf("map %lld: %s, %d of %d seeds, hold chance %.1f\n", mapsPlayed,
                    intentName(map.intent), map.seedsWanted, seedCount, map.holdChance);
    }

    const long long start = framesRun;
    long long waiting = 0;
    Outcome outcome;
    while (!mapOver(map, outcome)) {
        const long long played = framesRun - start;
        map.relaxed = played > RELAX_FRAMES || waiting > 300;
        if (played > MAP_PLAY_FRAMES) {
            fail(selftest::text("the owl did not finish the map in ", played, " frames (",
                                intentName(map.intent), ", at ",
                                describe(tileOf(owl->getPosition())), ", exit at ",
                                describe(map.exit), ")"));
        }
        owl = selftest::currentOwl();
        look(map);
        const long long before = framesRun;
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
                if (chance(0.7)) {
                    map.intent = Intent::AMBUSH_AT_EXIT;
                    if (options.verbose) {
                        std::printf("map %lld: a bug is near the exit; waiting there\n",
                                    mapsPlayed);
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
        if (!acted || framesRun == before) {
            frame();
        }
        waiting = acted ? 0 : waiting + 1;
    }
    trackingBugs = false;
    if (options.verbose) {
        // A death in the frame that took the exit leaves a new map building
        // for an owl that is gone.
        const auto* screen = selftest::findNewestAs<GameOver>("GameOver");
        const bool throughExit = screen != nullptr && screen->getMaps() > map.mapsAtStart;
        const Memory memory = readMemory();
        // The allocator's view: memory in use against memory it keeps free.
        const struct mallinfo2 heap = mallinfo2();
        std::printf("map %lld: %s after %lld frames, RSS %.1f MB (%.1f anonymous, %.1f files), "
                    "heap in use %.3f MB, free %.3f MB\n",
                    mapsPlayed,
                    outcome == Outcome::EXIT ? "exit"
                    : throughExit            ? "died in the frame it took the exit"
                                             : "died",
                    framesRun - start, memory.rss, memory.anonymous, memory.files,
                    static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
                    static_cast<double>(heap.fordblks) / 1048576.0);
    }
    return outcome;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        char* end = nullptr;
        const long long value = std::strtoll(argv[++i], &end, 10);
        if (end == argv[i] || *end != '\0') {
            return false;
        }
        if (name == "--maps" && value >= 1) {
            options.maps = value;
        } else if (name == "--seed" && value >= 0 && value <= 0xffffffffLL) {
            options.seed = static_cast<unsigned int>(value);
            options.seedGiven = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Progress shows as it happens even when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: soak [--maps N] [--seed S] [--verbose]\n");
        return 2;
    }
    if (!options.seedGiven) {
        options.seed = std::random_device{}();
    }
    std::printf("soak: seed %u, %lld maps\n", options.seed, options.maps);
    std::fflush(stdout);

    // Started and loaded as the program does it.
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "soak: FAULT: the game manager did not start: %s\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::LogManager::getInstance().setFlush(true);
    loadResources();
    auto* watcher = new MapDoneWatcher();
    new TitleScreen();

    Soak soak(options, watcher);
    selftest::setFramePacing(false);
    selftest::setFrameObserver(
        [&soak](const selftest::FrameTiming& timing) { soak.frameDone(timing); });

    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    try {
        soak.run();
    } catch (const SoakFault& fault) {
        std::fprintf(stderr, "soak: FAULT: %s\n", fault.message.c_str());
        status = 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const Memory memory = readMemory();
    selftest::setFrameObserver(nullptr);
    game.shutDown();

    const double baseline = soak.baselineRss() > 0 ? soak.baselineRss() : memory.rss;
    const long long frames = soak.times().frames();
    std::printf("soak: %lld frames in %.1f s, %.1f maps per minute\n", frames, seconds,
                seconds > 0 ? static_cast<double>(soak.maps()) * 60.0 / seconds : 0.0);
    if (options.verbose && frames > 0) {
        const selftest::FrameTiming& sums = soak.phaseTimes();
        const auto average = [frames](long long sum) {
            return static_cast<double>(sum) / static_cast<double>(frames) / 1000.0;
        };
        std::printf("soak: %s\n", soak.tally().c_str());
        std::printf("soak: average ms per frame: step %.2f, input %.2f, update %.2f, draw %.2f, "
                    "show %.2f\n",
                    average(sums.step), average(sums.input), average(sums.update),
                    average(sums.draw), average(sums.show));
    }
    std::printf("soak: %lld maps, %lld deaths, peak RSS %.1f MB, RSS growth %.1f MB, frame p50 "
                "%.2f ms p99 %.2f ms\n",
                soak.maps(), soak.deathCount(), memory.peak, memory.rss - baseline,
                soak.times().percentile(0.5), soak.times().percentile(0.99));
    return status;
}
