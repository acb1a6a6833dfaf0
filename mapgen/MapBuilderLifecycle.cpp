// The builder as a world object: construction, destruction, and the stage
// machine that the frame thread drives with step events.
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "mapgen/MapBuilder.h"

namespace pellun {

MapBuilder::MapBuilder()
    : genTime(0), buildTime(0), timeout(0), player(nullptr), deleteMode(false),
      currentMode(GenerationStages::READY), baseFunctionExit(false), errorEventSent(false),
      retryCount(0), stopRequested(false) {
    // std::mt19937's default construction already seeds with 5489, and the
    // timer starts running when it is constructed.
    setCameraAffected(false);
    setPosition(bv::Vector(57.0f, 15.0f));
    setType("mapBuilder");
    bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
}

MapBuilder::~MapBuilder() {
    // The game may remove a builder whose worker is still planning; asking it
    // to stop keeps the frame that deletes the builder from waiting out the
    // whole attempt.
    requestStop();
    if (generationThread != nullptr && generationThread->joinable()) {
        generationThread->join();
    }
    generationThread.reset();
    if (debugObject != nullptr) {
        debugObject->setDeleteMode();
    }
    debugObject.reset();
    setDeleteMode(true);
}

// TODO(map builder life cycle): to be completed with the stage machine.
int MapBuilder::startGenerateMap(MapGenConfig /*config*/, bv::Object* /*owl*/) {
    return -1;
}

// TODO(map builder life cycle): to be completed with the stage machine.
int MapBuilder::eventHandler(const bv::Event* /*event*/) {
    return 0;
}

// TODO(map builder life cycle): to be completed with the stage machine.
int MapBuilder::draw() {
    return 0;
}

// TODO(map builder life cycle): to be completed with the stage machine.
void MapBuilder::retryGeneration() {}

// TODO(per-frame build): to be completed with the build.
int MapBuilder::buildMapV2(MapBuildStateObject& /*state*/) {
    return -1;
}

// TODO(per-frame build): to be completed with the build.
int MapBuilder::destroyMap(bv::ObjectList /*objects*/) {
    return -1;
}

// TODO(per-frame build): to be completed with the build.
int MapBuilder::configureMapBuilding(MapGenConfig /*config*/, MapPlan /*plan*/,
                                     bv::Object* /*player*/) {
    return -1;
}

} // namespace pellun
