#include "game/RunSeed.h"

#include <cctype>
#include <ctime>

#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "game/Enemy.h"

namespace {

// The recording's channel for the run seed.
constexpr std::uint32_t RUN_SEED_CHANNEL = 1;

// Which of the run's random streams a derived seed is for.
constexpr std::uint32_t MAP_STREAM = 1;
constexpr std::uint32_t SPAWN_STREAM = 2;
constexpr std::uint32_t WANDER_STREAM = 3;

std::optional<std::uint32_t> chosenSeed;
std::uint32_t runSeed = 0;
std::uint32_t mapsHandedOut = 0;
int lastMapSeed = 0;

// A seed for one stream and index of the run, well spread even for runs
// whose seeds differ by one (a day's seed and the next): the finaliser of
// SplitMix64 over the three numbers.
std::uint32_t derive(std::uint32_t seed, std::uint32_t stream, std::uint32_t index) {
    std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32 | stream) * 0x9E3779B97F4A7C15ull +
                      index;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z ^ (z >> 32));
}

} // namespace

void setChosenRunSeed(std::optional<std::uint32_t> seed) {
    chosenSeed = seed;
}

std::uint32_t beginRunSeed() {
    runSeed = static_cast<std::uint32_t>(bv::Recorder::getInstance().exchangeNumber(
        RUN_SEED_CHANNEL,
        [] { return chosenSeed ? *chosenSeed : pellun::seedFromRandomDevice(); }));
    mapsHandedOut = 0;
    lastMapSeed = 0;
    pellun::seedEnemyEngines(derive(runSeed, SPAWN_STREAM, 0), derive(runSeed, WANDER_STREAM, 0));
    bv::LogManager::getInstance().writeLog("run seed: %u", runSeed);
    return runSeed;
}

std::uint32_t currentRunSeed() {
    return runSeed;
}

int nextMapSeed() {
    std::uint32_t seed = derive(runSeed, MAP_STREAM, mapsHandedOut++);
    if (seed == 0) {
        seed = 1;
    }
    lastMapSeed = static_cast<int>(seed);
    return lastMapSeed;
}

int currentMapSeed() {
    return lastMapSeed;
}

std::uint32_t dailySeed(int year, int month, int day) {
    return static_cast<std::uint32_t>(year) * 10000u + static_cast<std::uint32_t>(month) * 100u +
           static_cast<std::uint32_t>(day);
}

std::uint32_t todaysSeed() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return dailySeed(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

bool parseRunSeed(const std::string& text, std::uint32_t& seed) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    seed = static_cast<std::uint32_t>(value);
    return true;
}
