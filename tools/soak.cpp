// Plays the real game in its real window for many maps, as fast as the
// machine allows, and watches for faults.
//
//   soak [--maps N] [--seed S] [--verbose] [--record DIR]
//
// With BREVANE_PLATFORM=headless it plays on the headless platform instead:
// no window or display, nothing to swap, and the engine's time a frame time
// per frame however fast the frames go, so a map takes a fraction of a
// second instead of a couple of seconds.
//
// The engine starts and the game's sprites, sounds and music load as in the
// program; a title screen is shown and every frame is then driven here,
// through the game manager's own frame and the scripted input timeline the
// self-test drives it with (selftest/Harness.h), without the frame sleep. Play is chosen with key events and the owl is steered with key
// events (W or space to hop, A and D to turn) along paths found over the
// forest's tiles to seeds and the exit, keeping clear of the bugs. A seeded
// random choice (--seed) mixes the ways a player presses keys (taps, quick
// double taps, the hop key held over several hops, held into the exit while
// bugs are about) and what the owl does on a map: collect some or all seeds,
// wait beside the exit for a bug, hop into a tree on purpose or stand in a
// bug's way. Deaths, the death screen, initials, high-score saves, new title
// screens and new runs thus recur. Each run's run seed comes from the same
// choices, so one seed plays the same forests; a map still comes in at the
// frame its worker has it ready, so two soaks of one seed can part ways.
// Every run is recorded as the game records any (every key goes through the
// timeline), and --record writes each run's recording to DIR as
// run-N.bvrec, to be replayed (brevane --replay FILE --verify).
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
//
// This file is the main loop: the title screen, waiting for each map, the
// death screen and the run's summary. The frames, keys and random choices
// are SoakPlayer's, the owl's moves on a map OwlSteering's, the checks of
// what must hold in the game GameInvariants', and the memory figures
// ProcessMemory's.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Recording.h"
#include "engine/RecordingFile.h"
#include "engine/WorldManager.h"
#include "game/GameAssets.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/ScreenFlow.h"
#include "game/TitleScreen.h"
#include "selftest/Harness.h"
#include "tools/FrameTimes.h"
#include "tools/GameInvariants.h"
#include "tools/MapDoneWatcher.h"
#include "tools/OwlSteering.h"
#include "tools/ProcessMemory.h"
#include "tools/SoakFault.h"
#include "tools/SoakPlayer.h"

namespace {

using Key = bv::Keyboard::Key;

// Longest wait for one map, counting its retries: both must be exceeded.
constexpr int MAP_WAIT_FRAMES = 20000;
constexpr double MAP_WAIT_SECONDS = 180.0;
// Frames a screen may take to answer a key.
constexpr int SCREEN_FRAMES = 10;

struct Options {
    long long maps = 1000;
    unsigned int seed = 0;
    bool seedGiven = false;
    bool verbose = false;
    // Where each run's recording goes (--record DIR), "" for nowhere.
    std::string recordFolder;
};

// The soak's main loop: runs from the title screen through maps, deaths and
// death screens to new runs until the wanted number of maps has been played,
// with the owl steered on each map (OwlSteering) and the game's invariants
// checked as it goes (GameInvariants.h).
class Soak {
public:
    Soak(const Options& options, MapDoneWatcher* watcher)
        : options(options), player(options.seed, watcher), steering(player, options.verbose) {}

    // Plays until the wanted number of maps has been played; throws SoakFault.
    void run();

    long long maps() const { return mapsPlayed; }
    long long deathCount() const { return deaths; }
    const FrameTimes& times() const { return frameTimes; }
    // Where the frames' time went, summed over the run.
    const selftest::FrameTiming& phaseTimes() const { return phaseSums; }
    // What the run went through, for the verbose summary.
    std::string tally() const {
        return selftest::text(
            runs, " runs, ", saves, " high scores saved, ", retries, " generation retries, ",
            steering.ambushCount(), " hop keys held into the exit as a bug stepped by, ",
            steering.keptHeldCount(), " held on through the making of the next map");
    }
    double baselineRss() const { return baseline; }
    // Where the soak was, for a fault's message.
    std::string where() const {
        return selftest::text("seed ", options.seed, ", run ", runs, ", ", mapsPlayed,
                              " maps played, ", phase, ", frame ", player.frames());
    }
    // Called after every frame, those of the harness's routines included.
    void frameDone(const selftest::FrameTiming& timing) {
        frameTimes.add(timing.total);
        phaseSums.step += timing.step;
        phaseSums.input += timing.input;
        phaseSums.update += timing.update;
        phaseSums.draw += timing.draw;
        phaseSums.show += timing.show;
        steering.frameDone();
        player.countFrame();
    }

private:
    void startRun();
    void titleView(Key key, bool controls);
    void deathScreen();
    bool waitForMap();
    void reportMapEnd(const MapEnd& end) const;

    const Options& options;
    SoakPlayer player;
    OwlSteering steering;
    FrameTimes frameTimes;
    selftest::FrameTiming phaseSums;
    long long mapsPlayed = 0;
    long long deaths = 0;
    long long runs = 0;
    long long retries = 0;
    long long saves = 0;
    long long unrankedInARow = 0;
    double baseline = 0;
    // What the soak was doing, for fault messages.
    std::string phase = "starting";
};

// --- the whole run -----------------------------------------------------------

void Soak::run() {
    steering.setBoard(bv::DisplayManager::getInstance().getHorizontal(),
                      bv::DisplayManager::getInstance().getVertical());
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
            const MapEnd end = steering.playMap(mapsPlayed);
            if (options.verbose) {
                reportMapEnd(end);
            }
            if (mapsPlayed == 10 || (options.maps < 10 && mapsPlayed == 1)) {
                baseline = readProcessMemory().rss;
            }
            if (end.outcome == Outcome::DIED) {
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

void Soak::startRun() {
    phase = "on the title screen";
    ++runs;
    // The run's seed from the soak's own, so that --seed repeats the forests
    // too (a map's frame of arrival still follows its worker's timing).
    setChosenRunSeed(static_cast<std::uint32_t>(player.pick(1, 0x7fffffff)));
    // Done events of a map that a death cut short have no map to go with.
    player.doneReports().clear();
    auto* title = selftest::findNewestAs<TitleScreen>("TitleScreen");
    if (title == nullptr || selftest::countOf("TitleScreen") != 1) {
        soakFault(
            selftest::text("expected one title screen, found ", selftest::countOf("TitleScreen")));
    }
    // A full table that nobody beats any more would stop initials and saves
    // from recurring: start a fresh table now and then.
    if (unrankedInARow >= 3) {
        std::remove(HIGH_SCORE_FILE.c_str());
        unrankedInARow = 0;
    }
    player.idle(player.pick(0, 3));
    if (player.chance(0.15)) {
        titleView(player.chance(0.5) ? bv::Keyboard::C : bv::Keyboard::H, false);
    }
    if (player.chance(0.1)) {
        titleView(bv::Keyboard::UNDEFINED_KEY, true);
    }
    // Play by its shortcut, or by moving the highlight there and selecting.
    if (player.chance(0.4)) {
        player.tap(bv::Keyboard::P);
    } else {
        const std::vector<Key> moves = {bv::Keyboard::W, bv::Keyboard::S, bv::Keyboard::UP,
                                        bv::Keyboard::DOWN};
        for (int i = player.pick(0, 4); i > 0; --i) {
            player.tap(player.pickOf(moves));
        }
        for (int guard = 0; title->getHighlight() != 0 && guard < 8; ++guard) {
            player.tap(title->getHighlight() <= 2 ? bv::Keyboard::W : bv::Keyboard::S);
        }
        if (title->getHighlight() != 0) {
            soakFault(
                selftest::text("the title screen's highlight stays on ", title->getHighlight()));
        }
        player.tap(player.chance(0.5) ? bv::Keyboard::ENTER : bv::Keyboard::SPACE);
    }
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("TitleScreen") != 0; ++i) {
        player.frame();
    }
    if (selftest::countOf("TitleScreen") != 0 || selftest::currentOwl() == nullptr ||
        selftest::countOf("mapBuilder") != 1) {
        soakFault(selftest::text("choosing Play left ", selftest::countOf("TitleScreen"),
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
        controls = player.chance(0.5);
        const int wanted = controls ? 1 : 2;
        for (int guard = 0; title->getHighlight() != wanted && guard < 8; ++guard) {
            player.tap(bv::Keyboard::S);
        }
        player.tap(bv::Keyboard::ENTER);
    } else {
        player.tap(shortcut);
    }
    player.frame();
    const bool shown = controls ? title->isShowingControls() : title->isShowingHighScores();
    if (!shown) {
        soakFault(selftest::text("the title screen does not show its ",
                                 controls ? "controls guide" : "high-score view"));
    }
    player.idle(player.pick(0, 5));
    player.tap(player.pickOf(std::vector<Key>{bv::Keyboard::Q, bv::Keyboard::SPACE, bv::Keyboard::X,
                                              bv::Keyboard::ESCAPE, bv::Keyboard::ENTER}));
    if (title->isShowingControls() || title->isShowingHighScores() ||
        selftest::countOf("TitleScreen") != 1) {
        soakFault("a key does not take the title screen back to its menu");
    }
}

void Soak::deathScreen() {
    phase = "on the death screen";
    ++deaths;
    steering.letGoOfHeldKey();
    auto* screen = selftest::findNewestAs<GameOver>("GameOver");
    if (screen == nullptr) {
        soakFault("the owl died but there is no death screen");
    }
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("Hero") != 0; ++i) {
        player.frame();
    }
    if (selftest::countOf("Hero") != 0) {
        soakFault("the dead owl is still in the world");
    }
    // Keys during the screen's delay are lost.
    if (player.chance(0.3)) {
        player.tap(bv::Keyboard::W);
        player.tap(bv::Keyboard::A);
    }
    selftest::waitForInput(screen, 40);
    player.afterFrames();
    if (screen->getInputDelay() > 0 || !screen->getInitials().empty() ||
        screen->isReturnRequested()) {
        soakFault(
            selftest::text("the death screen's delay did not end or keys acted during it: delay ",
                           screen->getInputDelay(), ", initials \"", screen->getInitials(), "\""));
    }
    if (screen->isAwaitingInitials()) {
        unrankedInARow = 0;
        const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string initials;
        for (int i = 0; i < 3; ++i) {
            initials += letters[static_cast<std::size_t>(player.pick(0, 35))];
        }
        if (player.chance(0.3)) {
            // A slip, taken back.
            selftest::typeInitials(initials.substr(0, 2) + "Q");
            player.tap(bv::Keyboard::BACKSPACE);
            selftest::typeInitials(initials.substr(2));
        } else if (player.chance(0.2)) {
            // Enter too soon is refused; a key that types nothing is ignored.
            selftest::typeInitials(initials.substr(0, 2));
            player.tap(bv::Keyboard::ENTER);
            player.tap(bv::Keyboard::SPACE);
            selftest::typeInitials(initials.substr(2) + "Z");
        } else {
            selftest::typeInitials(initials);
        }
        player.afterFrames();
        if (screen->getInitials() != initials || !screen->isAwaitingInitials()) {
            soakFault(selftest::text("typed initials \"", initials, "\" but the screen holds \"",
                                     screen->getInitials(), "\"",
                                     screen->isAwaitingInitials() ? "" : " and no longer asks"));
        }
        player.tap(bv::Keyboard::ENTER);
        // The file itself: the soak's looks at it are no part of the run.
        const std::vector<ScoreEntry> table = readHighScoresFromFile();
        const int rank = screen->getRank();
        if (screen->isAwaitingInitials() || rank < 0 || rank >= static_cast<int>(table.size()) ||
            table[rank].name != initials || table[rank].seeds != screen->getSeeds() ||
            table[rank].levels != screen->getMaps()) {
            soakFault(selftest::text("the run was not saved as ", initials, " at place ", rank,
                                     "; the table holds ", selftest::describeTable(table)));
        }
        ++saves;
    } else {
        ++unrankedInARow;
    }
    player.idle(player.pick(0, 3));
    player.tap(
        player.pickOf(std::vector<Key>{bv::Keyboard::SPACE, bv::Keyboard::ENTER, bv::Keyboard::W,
                                       bv::Keyboard::P, bv::Keyboard::NUM5}));
    for (int i = 0; i < SCREEN_FRAMES && selftest::countOf("GameOver") != 0; ++i) {
        player.frame();
    }
    if (selftest::countOf("GameOver") != 0 || selftest::countOf("TitleScreen") != 1) {
        soakFault(selftest::text("the death screen did not hand over to one title screen: ",
                                 selftest::countOf("GameOver"), " death screens, ",
                                 selftest::countOf("TitleScreen"), " title screens"));
    }
    checkMapCleared("after the death screen");
}

// Runs frames until the new map is built and checked (true), or until a
// death screen shows up instead (false).
bool Soak::waitForMap() {
    const long long start = player.frames();
    const auto began = std::chrono::steady_clock::now();
    for (;;) {
        // Turning while the forest grows is harmless; a player may fidget.
        if (player.chance(0.002)) {
            player.tap(player.chance(0.5) ? bv::Keyboard::A : bv::Keyboard::D);
        } else {
            player.frame();
        }
        selftest::letMapPlanningCatchUp();
        while (!player.doneReports().empty()) {
            const MapDoneWatcher::Report report = player.doneReports().front();
            player.doneReports().pop_front();
            if (report.error) {
                ++retries;
                if (report.objectCount != 0) {
                    soakFault(selftest::text("a failed map's done event lists ", report.objectCount,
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
            const NewMap built = checkNewMap(report);
            if (options.verbose) {
                std::printf("map %lld: level %d, %d seeds, %d bugs, built (run %lld, frame %lld)\n",
                            mapsPlayed + 1, built.level, built.seeds, built.bugs, runs,
                            player.frames());
            }
            steering.checkKeyHeldThroughMap();
            return true;
        }
        if (selftest::countOf("GameOver") != 0) {
            return false;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (player.frames() - start > MAP_WAIT_FRAMES && seconds > MAP_WAIT_SECONDS) {
            soakFault(selftest::text("the map was not built after ", player.frames() - start,
                                     " frames and ", static_cast<int>(seconds), " s; ",
                                     selftest::describeMapBuilder()));
        }
    }
}

// The verbose line at a map's end, with the memory in use.
void Soak::reportMapEnd(const MapEnd& end) const {
    // A death in the frame that took the exit leaves a new map building
    // for an owl that is gone.
    const auto* screen = selftest::findNewestAs<GameOver>("GameOver");
    const bool throughExit = screen != nullptr && screen->getMaps() > end.mapsAtStart;
    const ProcessMemory memory = readProcessMemory();
    const HeapUse heap = readHeapUse();
    std::printf("map %lld: %s after %lld frames, RSS %.1f MB (%.1f anonymous, %.1f files), "
                "heap in use %.3f MB, free %.3f MB\n",
                mapsPlayed,
                end.outcome == Outcome::EXIT ? "exit"
                : throughExit                ? "died in the frame it took the exit"
                                             : "died",
                end.frames, memory.rss, memory.anonymous, memory.files, heap.inUse, heap.free);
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
        if (name == "--record") {
            options.recordFolder = argv[++i];
            continue;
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
        std::fprintf(stderr, "usage: soak [--maps N] [--seed S] [--verbose] [--record DIR]\n");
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
    // The watcher hears the done events from outside the world, where the
    // game's objects would not meet it: a run the soak played is then a run
    // of the game alone, and replays as one.
    auto* watcher = new MapDoneWatcher();
    bv::WorldManager::getInstance().removeObject(watcher);
    int recorded = 0;
    if (!options.recordFolder.empty()) {
        std::filesystem::create_directories(options.recordFolder);
        setRunRecordingObserver([&options, &recorded](const bv::Recording& recording) {
            std::string error;
            const std::string path =
                options.recordFolder + "/run-" + std::to_string(++recorded) + ".bvrec";
            if (!bv::saveRecording(path, recording, error)) {
                std::fprintf(stderr, "soak: %s\n", error.c_str());
            }
        });
    }
    // Every key reaches the game in a frame's input, or before a frame's
    // step, through the scripted timeline, so every run is recorded whole.
    selftest::setReleasesOnTimeline(true);
    showTitleScreen();

    Soak soak(options, watcher);
    selftest::setFramePacing(false);
    selftest::setFrameObserver(
        [&soak](const selftest::FrameTiming& timing) { soak.frameDone(timing); });

    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    try {
        soak.run();
    } catch (const SoakFault& fault) {
        std::fprintf(stderr, "soak: FAULT: %s [%s]\n", fault.message.c_str(), soak.where().c_str());
        status = 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const ProcessMemory memory = readProcessMemory();
    selftest::setFrameObserver(nullptr);
    game.shutDown();
    setRunRecordingObserver(nullptr);
    delete watcher;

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
