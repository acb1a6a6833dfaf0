// The one random engine of map generation: every choice of a plan comes from
// it, in the pipeline's order, so one seed always gives one map.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "mapgen/MapBuilder.h"

namespace pellun {

int MapBuilder::getRandom(int min, int max) {
    // An empty range would be undefined for the distribution; callers check
    // their bounds, so this only guards against misuse.
    if (max < min) {
        return min;
    }
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(generationEngine);
}

void MapBuilder::seedGenerationEngine(std::uint32_t seed) {
    generationEngine.seed(seed);
}

void MapBuilder::seedEngineFromConfig() {
    int seed = config.getRandomSeed();
    if (seed == 0) {
        // A clock seed is written back so the configuration records the seed
        // that made the map and the map can be made again.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        seed = static_cast<int>(static_cast<std::uint32_t>(nanoseconds));
        config.setRandomSeed(seed);
    }
    generationEngine.seed(static_cast<std::uint32_t>(seed));
}

void MapBuilder::shuffleCoordinates(CoordinateList& list) {
    // Written out rather than std::shuffle, whose draw pattern differs between
    // standard libraries: one 64-bit draw per position, so a seed gives the
    // same order everywhere this engine and distribution agree.
    const std::size_t count = list.size();
    if (count < 2) {
        return;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::uniform_int_distribution<long long> distribution(
            0, static_cast<long long>(count - 1 - i));
        const long long offset = distribution(generationEngine);
        if (offset != 0) {
            std::swap(list[i], list[i + static_cast<std::size_t>(offset)]);
        }
    }
}

} // namespace pellun
