// Recorded runs, replayed: how many go out of sync, how big recordings are,
// how fast a replay is verified.
//
//   replay_bench [--runs N] [--seed S] [--keep DIR] [--long MINUTES] [--pick DIR]
//   replay_bench --sizes FILE...
//
// Plays N runs of the whole game headless (from the title screen through a
// death and its death screen), each by the made-up player of seed S, S + 1,
// ... (tools/GeneratedPlayer: paths to seeds and the exit, taps and held
// keys, random hops into trees and bugs), recording each as the game records
// every run; then replays each recording headless and verifies it. Prints
// one line per run that went out of sync, and a summary: runs, out of sync,
// levels reached, deaths near a bug, minutes played, bytes per minute of
// recording, and the time a verification takes per minute of play. With
// --keep, every recording is written to DIR (run-<seed>.bvrec), to be
// replayed elsewhere (in a browser, in a window).
//
// With --long M it plays one run of at least M minutes instead (a careful
// player that turns reckless after M minutes) and times its verification,
// five times over.
//
// With --pick DIR it plays runs from seed S on until it has one of each kind
// the test command replays (tests/recordings/): a death on a tree on the
// first map, a death by a bug, a run that took the exit, and a long run over
// at least four maps; it writes each as DIR/<kind>.bvrec and the line its
// verification prints to DIR/<kind>.verified.
//
// With --sizes it only reads the recordings named and prints the minutes of
// play they hold and their bytes a minute (recordings made in a window, say).
//
// Run it from a scratch copy of the run folder: the game writes its log,
// high scores and the table's recordings where it runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/InputTimeline.h"
#include "engine/Platform.h"
#include "engine/Recording.h"
#include "engine/RecordingFile.h"
#include "game/GameAssets.h"
#include "game/HighScores.h"
#include "game/Replay.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/ScreenFlow.h"
#include "tools/GeneratedPlayer.h"

namespace {

struct Options {
    int runs = 100;
    std::uint32_t seed = 1;
    std::string keep;
    double longMinutes = 0;
    std::string pick;
};

struct Played {
    bv::Recording recording;
    bool finished = false;
    bool nearBug = false;
};

// One run by the player of `seed`, recorded.
Played play(std::uint32_t seed, unsigned long long carefulFrames) {
    Played played;
    bv::GameManager& game = bv::GameManager::getInstance();
    game.setPlatform(bv::PlatformType::HEADLESS);
    if (game.startUp(false) != 0) {
        std::fprintf(stderr, "replay_bench: the engine did not start: %s\n",
                     game.getFailedManager().c_str());
        std::exit(1);
    }
    loadResources();
    std::remove(HIGH_SCORE_FILE.c_str());
    setChosenRunSeed(seed);
    setRunRecordingObserver([&played](const bv::Recording& recording) {
        played.recording = recording;
        played.finished = true;
    });
    bv::InputTimeline timeline;
    bv::InputManager::getInstance().setTimeline(&timeline);
    showTitleScreen();
    GeneratedPlayer player(seed);
    if (carefulFrames != 0) {
        player.setCarefulFrames(carefulFrames);
    }
    const unsigned long long limit = carefulFrames + 30ull * 60 * 20;
    for (unsigned long long frame = 0; frame < limit && !player.isDone(); ++frame) {
        player.plan(timeline, game.getNextFrame());
        game.runFrames(1);
    }
    played.nearBug = player.diedNearABug();
    game.shutDown();
    setRunRecordingObserver(nullptr);
    return played;
}

double minutesOf(const bv::Recording& recording) {
    long long micros = 0;
    for (const bv::RecordedFrame& frame : recording.frames) {
        micros += frame.timeDelta;
    }
    return static_cast<double>(micros) / 60e6;
}

int levelsOf(const std::string& outcome) {
    int seeds = 0;
    int levels = 0;
    double time = 0;
    return std::sscanf(outcome.c_str(), "seeds %d, levels %d, time %lf", &seeds, &levels, &time) ==
                   3
               ? levels
               : -1;
}

double verifySeconds(const bv::Recording& recording, ReplayResult& result) {
    const auto began = std::chrono::steady_clock::now();
    result = replayRecording(recording, ReplayMode::VERIFY);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

int longRun(const Options& options) {
    const auto careful = static_cast<unsigned long long>(options.longMinutes * 60 * 30);
    for (std::uint32_t seed = options.seed;; ++seed) {
        const Played played = play(seed, careful);
        if (!played.finished || minutesOf(played.recording) < options.longMinutes) {
            continue;
        }
        std::vector<double> times;
        ReplayResult result;
        for (int i = 0; i < 5; ++i) {
            times.push_back(verifySeconds(played.recording, result));
            if (result.status != ReplayResult::VERIFIED) {
                std::printf("replay_bench: seed %u: %s\n", seed, result.line.c_str());
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        const std::size_t bytes = bv::encodeRecording(played.recording).size();
        std::printf("replay_bench: a run of %.2f minutes (seed %u, %zu frames, %s): verified in "
                    "%.3f s (median of 5; fastest %.3f, slowest %.3f); recording %zu bytes, "
                    "%.0f bytes a minute\n",
                    minutesOf(played.recording), seed, played.recording.frames.size(),
                    result.line.c_str(), times[2], times[0], times[4], bytes,
                    static_cast<double>(bytes) / minutesOf(played.recording));
        if (!options.keep.empty()) {
            std::string error;
            bv::saveRecording(options.keep + "/long-run.bvrec", played.recording, error);
        }
        return 0;
    }
}

// The kinds of run the test command keeps, and whether a run is of one.
struct Kind {
    const char* name;
    bool (*is)(const Played& played, int levels);
};
const Kind KINDS[] = {
    {"tree-on-first-map", [](const Played& p, int levels) { return levels == 0 && !p.nearBug; }},
    {"bug", [](const Played& p, int levels) { return levels >= 1 && p.nearBug; }},
    {"exit", [](const Played& p, int levels) { return levels >= 1 && levels <= 2 && !p.nearBug; }},
    {"long-run", [](const Played& p, int levels) { return levels >= 4 && !p.nearBug; }},
};

int printSizes(int count, char** files) {
    double minutes = 0;
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        bv::Recording recording;
        std::string error;
        if (!bv::loadRecording(files[i], recording, error)) {
            std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
            return 1;
        }
        minutes += minutesOf(recording);
        bytes += bv::encodeRecording(recording).size();
    }
    std::printf("replay_bench: %d recordings, %.1f minutes of play, %zu bytes, %.0f bytes a minute\n",
                count, minutes, bytes, minutes > 0 ? static_cast<double>(bytes) / minutes : 0.0);
    return 0;
}

int pickRuns(const Options& options) {
    std::vector<bool> found(std::size(KINDS), false);
    std::size_t left = found.size();
    for (std::uint32_t seed = options.seed; left > 0 && seed < options.seed + 10000; ++seed) {
        const Played played = play(seed, 0);
        const int levels = levelsOf(played.recording.outcome);
        for (std::size_t k = 0; k < found.size(); ++k) {
            if (found[k] || !played.finished || !KINDS[k].is(played, levels)) {
                continue;
            }
            ReplayResult result;
            verifySeconds(played.recording, result);
            if (result.status != ReplayResult::VERIFIED) {
                std::printf("replay_bench: seed %u: %s\n", seed, result.line.c_str());
                return 1;
            }
            const std::string base = options.pick + "/" + KINDS[k].name;
            std::string error;
            if (!bv::saveRecording(base + ".bvrec", played.recording, error)) {
                std::fprintf(stderr, "replay_bench: %s\n", error.c_str());
                return 1;
            }
            std::FILE* out = std::fopen((base + ".verified").c_str(), "w");
            if (out != nullptr) {
                std::fprintf(out, "%s\n", result.line.c_str());
                std::fclose(out);
            }
            std::printf("replay_bench: %s: seed %u, %s\n", KINDS[k].name, seed, result.line.c_str());
            found[k] = true;
            --left;
            break;
        }
    }
    return left == 0 ? 0 : 1;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
            options.runs = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--keep") == 0 && hasValue) {
            options.keep = argv[++i];
        } else if (std::strcmp(argv[i], "--long") == 0 && hasValue) {
            options.longMinutes = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--pick") == 0 && hasValue) {
            options.pick = argv[++i];
        } else {
            return false;
        }
    }
    return options.runs > 0;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 2 && std::strcmp(argv[1], "--sizes") == 0) {
        return printSizes(argc - 2, argv + 2);
    }
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: replay_bench [--runs N] [--seed S] [--keep DIR] [--long "
                             "MINUTES] [--pick DIR]\n");
        return 2;
    }
    for (const std::string& folder : {options.keep, options.pick}) {
        if (!folder.empty()) {
            std::filesystem::create_directories(folder);
        }
    }
    if (options.longMinutes > 0) {
        return longRun(options);
    }
    if (!options.pick.empty()) {
        return pickRuns(options);
    }
    int outOfSync = 0;
    int unfinished = 0;
    int bugDeaths = 0;
    int maxLevels = 0;
    int runsWithLevels = 0;
    double minutes = 0;
    double verifyTime = 0;
    std::size_t bytes = 0;
    double worstBytesPerMinute = 0;
    for (int run = 0; run < options.runs; ++run) {
        const std::uint32_t seed = options.seed + static_cast<std::uint32_t>(run);
        const Played played = play(seed, 0);
        if (!played.finished) {
            ++unfinished;
            std::printf("replay_bench: seed %u: the run did not end\n", seed);
            continue;
        }
        ReplayResult result;
        verifyTime += verifySeconds(played.recording, result);
        if (result.status != ReplayResult::VERIFIED ||
            result.line != "verified: " + played.recording.outcome) {
            ++outOfSync;
            std::printf("replay_bench: seed %u: %s\n", seed, result.line.c_str());
        }
        const double length = minutesOf(played.recording);
        const std::size_t size = bv::encodeRecording(played.recording).size();
        minutes += length;
        bytes += size;
        if (length > 0.25) {
            worstBytesPerMinute = std::max(worstBytesPerMinute, static_cast<double>(size) / length);
        }
        const int levels = levelsOf(played.recording.outcome);
        maxLevels = std::max(maxLevels, levels);
        runsWithLevels += levels > 0 ? 1 : 0;
        bugDeaths += played.nearBug ? 1 : 0;
        if (!options.keep.empty()) {
            std::string error;
            bv::saveRecording(options.keep + "/run-" + std::to_string(seed) + ".bvrec",
                              played.recording, error);
        }
    }
    std::printf("replay_bench: %d runs (seeds %u to %u), %d out of sync, %d unfinished; %d reached "
                "another level (most %d), %d died near a bug; %.1f minutes of play; recordings "
                "%.0f bytes a minute on average (%.0f at most, runs over 15 s); verifying %.0f ms "
                "a minute of play\n",
                options.runs, options.seed, options.seed + static_cast<std::uint32_t>(options.runs) - 1,
                outOfSync, unfinished, runsWithLevels, maxLevels, bugDeaths, minutes,
                minutes > 0 ? static_cast<double>(bytes) / minutes : 0.0, worstBytesPerMinute,
                minutes > 0 ? verifyTime * 1000 / minutes : 0.0);
    return outOfSync == 0 && unfinished == 0 ? 0 : 1;
}
