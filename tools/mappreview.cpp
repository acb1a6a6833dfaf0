// Plans forests with the game's parameters on the calling thread, without a
// window or a game around them.
//
//   mappreview [--seed N] [--count N] [--width W --height H]
//
// With one plan (the default) it prints the plan as tile pictures, the seed
// that made it and any error messages. With more it prints statistics: how
// many attempts failed, grouped by their last message, and the distribution
// of the generation time. Every plan that generates is checked against the
// generator's promises (tools/PlanCheck.h: size, only ids 1-5, one owl start,
// one exit, the seed count within its range, every seed and the exit
// reachable from the owl); a broken promise is printed and makes the exit
// status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/Levels.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"
#include "tools/PlanCheck.h"

namespace {

struct Options {
    long long seed = 0;
    long long count = 1;
    int width = 0;
    int height = 0;
};

void printUsage() {
    std::fprintf(stderr, "usage: mappreview [--seed N] [--count N] [--width W --height H]\n");
}

bool parseNumber(const char* text, long long& value) {
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0') {
        return false;
    }
    value = parsed;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        long long value = 0;
        if (!parseNumber(argv[++i], value)) {
            return false;
        }
        if (name == "--seed") {
            options.seed = value;
        } else if (name == "--count" && value >= 1) {
            options.count = value;
        } else if (name == "--width" && value >= 1) {
            options.width = static_cast<int>(value);
        } else if (name == "--height" && value >= 1) {
            options.height = static_cast<int>(value);
        } else {
            return false;
        }
    }
    return true;
}

struct Attempt {
    bool succeeded = false;
    double milliseconds = 0.0;
    std::vector<std::string> messages;
    // Empty for a good plan (or no plan); otherwise the broken promise.
    std::string broken;
};

Attempt runOnce(pellun::MapBuilder& builder, const pellun::MapGenConfig& config) {
    Attempt attempt;
    builder.prepareGeneration(config);
    const auto start = std::chrono::steady_clock::now();
    builder.generateMap();
    const auto end = std::chrono::steady_clock::now();
    attempt.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    attempt.succeeded =
        builder.getCurrentMode() == pellun::GenerationStages::WAITING_FOR_THREAD_EXIT;
    attempt.messages = builder.getDebugObject()->getErrorMessages();
    if (attempt.succeeded) {
        attempt.broken = checkPlan(builder.getMapPlan(), builder.getConfig());
    }
    return attempt;
}

void printPlan(const pellun::MapPlan& plan) {
    const std::size_t height = plan.empty() ? 0 : plan.front().size();
    for (std::size_t y = 0; y < height; ++y) {
        std::string row;
        for (const auto& column : plan) {
            row += y < column.size() ? pellun::mapTileDebugText(column[y]) : "  ";
        }
        std::printf("%s\n", row.c_str());
    }
}

double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) {
        return 0.0;
    }
    // Nearest rank: the smallest time that at least this fraction of the
    // attempts did not exceed.
    std::size_t rank =
        static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage();
        return 2;
    }
    pellun::MapGenConfig config = makeMapConfig();
    if (options.width > 0) {
        config.setMapWidth(options.width);
    }
    if (options.height > 0) {
        config.setMapHeight(options.height);
    }
    // Builders are world objects; the world manager is not running here, so
    // this one simply stays outside any world.
    auto builder = std::make_unique<pellun::MapBuilder>();

    if (options.count == 1) {
        config.setRandomSeed(static_cast<int>(options.seed));
        const Attempt attempt = runOnce(*builder, config);
        if (attempt.succeeded) {
            printPlan(builder->getMapPlan());
        }
        std::printf("seed: %d\n", builder->getConfig().getRandomSeed());
        std::printf("generation time: %.3f ms\n", attempt.milliseconds);
        for (const std::string& message : attempt.messages) {
            std::printf("error: %s\n", message.c_str());
        }
        if (!attempt.broken.empty()) {
            std::printf("broken promise: %s\n", attempt.broken.c_str());
            return 1;
        }
        return attempt.succeeded ? 0 : 1;
    }

    // A given seed numbers the attempts from it on; without one each attempt
    // takes its own clock seed.
    std::vector<double> times;
    std::map<std::string, long long> failures;
    long long failed = 0;
    long long broken = 0;
    for (long long i = 0; i < options.count; ++i) {
        int seed = 0;
        if (options.seed != 0) {
            seed = static_cast<int>(options.seed + i);
            if (seed == 0) {
                seed = static_cast<int>(options.seed + options.count);
            }
        }
        config.setRandomSeed(seed);
        const Attempt attempt = runOnce(*builder, config);
        times.push_back(attempt.milliseconds);
        if (!attempt.succeeded) {
            ++failed;
            failures[attempt.messages.empty() ? "(no message)" : attempt.messages.back()] += 1;
        } else if (!attempt.broken.empty()) {
            ++broken;
            std::printf("seed %d: broken promise: %s\n", builder->getConfig().getRandomSeed(),
                        attempt.broken.c_str());
        }
    }
    std::sort(times.begin(), times.end());
    double total = 0.0;
    for (double time : times) {
        total += time;
    }
    std::printf("attempts: %lld\n", options.count);
    std::printf("failures: %lld\n", failed);
    for (const auto& [message, count] : failures) {
        std::printf("  %lld x %s\n", count, message.c_str());
    }
    std::printf("plans checked: %lld, broken promises: %lld\n", options.count - failed, broken);
    std::printf("generation time minimum: %.3f ms\n", times.front());
    std::printf("generation time mean: %.3f ms\n", total / static_cast<double>(times.size()));
    std::printf("generation time median: %.3f ms\n", percentile(times, 0.5));
    std::printf("generation time 90th percentile: %.3f ms\n", percentile(times, 0.9));
    std::printf("generation time 99th percentile: %.3f ms\n", percentile(times, 0.99));
    std::printf("generation time 99.9th percentile: %.3f ms\n", percentile(times, 0.999));
    std::printf("generation time maximum: %.3f ms\n", times.back());
    return broken == 0 ? 0 : 1;
}
