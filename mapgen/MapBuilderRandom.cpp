// The one random engine of map generation: every choice of a plan comes from
// it, in the pipeline's order, so one seed always gives one map.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/UniformDraw.h"
#include "mapgen/MapBuilder.h"

namespace pellun {

int MapBuilder::getRandom(int min, int max) {
    // An empty range gives min; callers check their bounds, so this only
    // guards against misuse. The draw is the same on every platform, so a seed
    // plans the same map in a browser as on the desktop.
    return bv::drawUniform(generationEngine, min, max);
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
    // standard libraries: one draw per position, the same on every platform.
    const std::size_t count = list.size();
    if (count < 2) {
        return;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::uint64_t offset =
            bv::drawUniform(generationEngine, std::uint64_t{0}, std::uint64_t{count - 1 - i});
        if (offset != 0) {
            std::swap(list[i], list[i + static_cast<std::size_t>(offset)]);
        }
    }
}

} // namespace pellun
