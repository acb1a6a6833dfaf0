// Runs one generation on parameters decoded from the input and checks that it
// ends, within its time limit, with either a plan that keeps every promise of
// the generator or the error stage and at least one message.
//
// Input: one flags byte (bit 0: generation debug mode), then the integer
// parameters in the order of kFields, each encoded as
//   0x00-0xbf  the byte minus 32 (-32 .. 159: the range of sensible values)
//   0xc0-0xdf  (byte & 0x1f) << 16 | next two bytes (up to about two million)
//   0xe0-0xef  the next four bytes as a raw int (huge and negative values)
//   0xf0-0xff  one of the edge values of kEdges
// A parameter past the end of the input is 0. The time limit is folded into
// 1..2 timer seconds and a seed of 0 becomes 1, so every run is deterministic
// and short.
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/LogManager.h"
#include "fuzz/FuzzScratch.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "tools/PlanCheck.h"

namespace {

using Setter = void (pellun::MapGenConfig::*)(int);

const Setter kFields[] = {
    &pellun::MapGenConfig::setMapWidth,
    &pellun::MapGenConfig::setMapHeight,
    &pellun::MapGenConfig::setTimeoutSeconds,
    &pellun::MapGenConfig::setObjectsConstructedPerFrame,
    &pellun::MapGenConfig::setMapObjectAltitude,
    &pellun::MapGenConfig::setMinRandTrees,
    &pellun::MapGenConfig::setMaxRandTrees,
    &pellun::MapGenConfig::setMinDiagLines,
    &pellun::MapGenConfig::setMaxDiagLine,
    &pellun::MapGenConfig::setMinRightAngleLines,
    &pellun::MapGenConfig::setMaxRightAngleLine,
    &pellun::MapGenConfig::setMaxRightAngleLineWidth,
    &pellun::MapGenConfig::setMaxRightAngleLineHeight,
    &pellun::MapGenConfig::setMinRightAngleLineWidth,
    &pellun::MapGenConfig::setMinRightAngleLineHeight,
    &pellun::MapGenConfig::setMaxDiagLineWidth,
    &pellun::MapGenConfig::setMaxDiagLineHeight,
    &pellun::MapGenConfig::setMinDiagLineWidth,
    &pellun::MapGenConfig::setMinDiagLineHeight,
    &pellun::MapGenConfig::setRandomSeed,
    &pellun::MapGenConfig::setMinRooms,
    &pellun::MapGenConfig::setMaxRooms,
    &pellun::MapGenConfig::setMinRoomWidth,
    &pellun::MapGenConfig::setMaxRoomWidth,
    &pellun::MapGenConfig::setMinRoomHeight,
    &pellun::MapGenConfig::setMaxRoomHeight,
    &pellun::MapGenConfig::setMapBorderThickness,
    &pellun::MapGenConfig::setMinSeeds,
    &pellun::MapGenConfig::setMaxSeeds,
    &pellun::MapGenConfig::setMapObjectWidth,
    &pellun::MapGenConfig::setMapObjectHeight,
};

const int kEdges[16] = {INT_MIN, INT_MIN + 1, -65536,      -2,     -1,    0,
                        1,       2,           255,         256,    65535, 65536,
                        1 << 24, INT_MAX / 2, INT_MAX - 1, INT_MAX};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : at(data), end(data + size) {}

    std::uint8_t byte() { return at < end ? *at++ : 0; }

    int value() {
        if (at >= end) {
            return 0;
        }
        const std::uint8_t tag = byte();
        if (tag < 0xc0) {
            return static_cast<int>(tag) - 32;
        }
        if (tag < 0xe0) {
            const int high = byte();
            const int low = byte();
            return ((tag & 0x1f) << 16) | (high << 8) | low;
        }
        if (tag < 0xf0) {
            std::uint32_t raw = 0;
            for (int i = 0; i < 4; ++i) {
                raw = (raw << 8) | byte();
            }
            int result = 0;
            std::memcpy(&result, &raw, sizeof result);
            return result;
        }
        return kEdges[tag & 0x0f];
    }

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
};

FuzzScratch* scratch = nullptr;
bool verbose = false;

long long wallMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor time of the calling thread, which runs the whole generation.
long long threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_mapgen: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = new FuzzScratch("mapgen");
    verbose = std::getenv("BREVANE_FUZZ_VERBOSE") != nullptr;
    // The first builder creates the engine managers it registers with; made
    // here, they are not counted among the first input's allocations.
    pellun::MapBuilder first;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader(data, size);
    pellun::MapGenConfig config;
    config.setGenDebugMode((reader.byte() & 1) != 0);
    for (Setter set : kFields) {
        (config.*set)(reader.value());
    }
    const int limit = config.getTimeoutSeconds();
    config.setTimeoutSeconds(1 + static_cast<int>(static_cast<unsigned>(limit) % 2));
    if (config.getRandomSeed() == 0) {
        config.setRandomSeed(1);
    }

    // A builder is a world object; with the world manager stopped it stays
    // outside any world, as in the preview tool. A fresh one per input keeps
    // runs independent of each other, and frees all an input allocated:
    // libFuzzer runs an input again to look for a leak whenever it ends with
    // more allocations than frees.
    auto builder = std::make_unique<pellun::MapBuilder>();
    scratch->enter();
    // Debug mode writes whole plans to the log; restart it often.
    scratch->restartLogEvery(200);
    if (builder->prepareGeneration(config) != 0) {
        fail("prepareGeneration refused", "");
    }
    const long long wallStart = wallMilliseconds();
    const long long cpuStart = threadCpuMilliseconds();
    builder->generateMap();
    const long long wall = wallMilliseconds() - wallStart;
    const long long cpu = threadCpuMilliseconds() - cpuStart;
    scratch->leave();

    // The timer tests sit between stages, so one stage may run past the limit;
    // a generous margin still tells an overrun from a hang. The run is judged
    // by the processor time it used: on a busy machine a fuzzer that waits
    // for a core sees the wall clock run on without being at fault. A run
    // that blocks instead of working is caught by libFuzzer's own -timeout.
    const long long allowed = 990LL * config.getTimeoutSeconds() + 4000;
    if (cpu > allowed) {
        fail("ran past its time limit",
             std::to_string(cpu) + " ms of processor time, " + std::to_string(wall) + " ms in all");
    }
    if (!builder->getBaseFunctionExit()) {
        fail("ended without setting its exit flag", "");
    }
    const std::vector<std::string> messages = builder->getDebugObject()->getErrorMessages();
    const auto stage = builder->getCurrentMode();
    if (verbose) {
        // Replaying one input with BREVANE_FUZZ_VERBOSE set shows what it did.
        std::fprintf(stderr, "fuzz_mapgen: %dx%d, limit %d, seed %d: stage %d after %lld ms\n",
                     config.getMapWidth(), config.getMapHeight(), config.getTimeoutSeconds(),
                     config.getRandomSeed(), static_cast<int>(stage), wall);
        for (const std::string& message : messages) {
            std::fprintf(stderr, "  %s\n", message.c_str());
        }
    }
    if (stage == pellun::GenerationStages::WAITING_FOR_THREAD_EXIT) {
        const std::string broken = checkPlan(builder->getMapPlan(), config);
        if (!broken.empty()) {
            fail("plan breaks a promise", broken);
        }
    } else if (stage == pellun::GenerationStages::MAP_GENERATION_ERROR) {
        if (messages.empty()) {
            fail("failed without a message", "");
        }
        if (!builder->getMapPlan().empty()) {
            fail("failed but left a plan", "");
        }
    } else {
        fail("ended in stage", std::to_string(static_cast<int>(stage)));
    }
    return 0;
}
