#pragma once
#include <cstdint>
#include <string>

namespace pellun {

namespace GenerationStages {
// The map builder's stage. Both threads read it; the worker reports its end
// (success or failure) through it, the frame thread drives the build by it.
enum GenerationStage : std::int32_t {
    STAGE_ERROR_DONE = 0,
    MAP_GENERATION_ERROR = 1,
    MAP_BUILD_ERROR = 2,
    READY = 3,
    WAITING_TO_GENERATE = 4,
    GENERATING_MAP = 5,
    WAITING_FOR_THREAD_EXIT = 6,
    MAP_GENERATION_DONE = 7,
    WAITING_FOR_BUILD_START = 8,
    BUILDING_MAP = 9,
    MAP_BUILDING_DONE = 10,
    SENDING_EVENT = 11,
    DONE = 12
};

// The text the builder shows on screen for a stage.
inline std::string stageText(GenerationStage stage) {
    switch (stage) {
    case STAGE_ERROR_DONE:
        return "stage error done!";
    case MAP_GENERATION_ERROR:
        return "map generation ERROR!";
    case MAP_BUILD_ERROR:
        return "map build ERROR!";
    case READY:
        return "ready!";
    case WAITING_TO_GENERATE:
        return "waiting to generate!";
    case GENERATING_MAP:
        return "generating map!";
    case WAITING_FOR_THREAD_EXIT:
        return "waiting for thread exit!";
    case MAP_GENERATION_DONE:
        return "map generation done!";
    case WAITING_FOR_BUILD_START:
        return "waiting for build start!";
    case BUILDING_MAP:
        return "building map!";
    case MAP_BUILDING_DONE:
        return "map building done!";
    case SENDING_EVENT:
        return "sending event!";
    case DONE:
        return "done!";
    }
    return "unknown state!";
}
} // namespace GenerationStages

} // namespace pellun
