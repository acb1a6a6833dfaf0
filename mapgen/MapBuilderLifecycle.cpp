// The builder as a world object: construction, destruction, the start of an
// attempt on its worker thread, the stage machine that the frame thread
// drives with step events, retries, and the per-frame build of the plan.
#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "engine/WorldManager.h"
#include "mapgen/EventMapGenDone.h"
#include "mapgen/MapBuilder.h"

namespace pellun {

namespace {

using GenerationStages::GenerationStage;

// A fixed seed would plan the same map again, so only clock-seeded attempts
// are retried, and only this often in a builder's life.
constexpr int MAX_RETRIES = 5;

// The most tiles a built map may cover, its border included: four times the
// largest plan the generator makes. Every border tile becomes a tree, so an
// unbounded border would ask for millions of objects (and overflow the
// size arithmetic long before that).
constexpr long long MAX_BUILT_TILES = 4000000;

// What a recording keeps of an attempt: the step at which its plan was taken
// over, and the stage the planning had ended in.
constexpr std::uint32_t PLAN_HANDED_OVER = 1000;
constexpr std::uint32_t PLAN_OUTCOME = 1001;

// Planned on the frame thread, a step plans for this long before the frame
// goes on: with the frame's own work, well within its 33 ms.
constexpr long long PLANNING_SLICE_MICROSECONDS = 6000;

std::string str(long long value) {
    return std::to_string(value);
}

} // namespace

MapBuilder::MapBuilder() : MapBuilder(nullptr) {}

MapBuilder::MapBuilder(std::shared_ptr<MapObjectMaker> maker)
    : objectMaker(std::move(maker)), genTime(0), buildTime(0), timeout(0), player(nullptr),
      playerId(0), abandoned(false), deleteMode(false), currentMode(GenerationStages::READY),
      baseFunctionExit(false), errorEventSent(false), retryCount(0), stopRequested(false),
      attemptRunning(false), attemptWaiting(false), planOutstanding(false) {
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
    finishPlanningHere();
    joinWorker();
    // A map not yet announced is the builder's alone: nobody else knows its
    // objects, so they go with it rather than stay in the world unclaimed.
    // (An announced map has already been handed over and is not listed.)
    buildState.deleteAllMapObjects();
    if (debugObject != nullptr) {
        debugObject->setDeleteMode();
    }
    debugObject.reset();
    setDeleteMode(true);
}

std::unique_ptr<std::thread> MapBuilder::startWorkerThread() {
    return std::make_unique<std::thread>(&MapBuilder::generateMap, this);
}

void MapBuilder::joinWorker() {
    if (generationThread != nullptr && generationThread->joinable()) {
        generationThread->join();
    }
    generationThread.reset();
}

int MapBuilder::startGenerateMap(MapGenConfig newConfig, bv::Object* owl) {
    if (owl == nullptr) {
        bv::LogManager::getInstance().writeLog(
            "%s", "startGenerateMap: error, no owl given; map not started");
        return -1;
    }
    if (objectMaker == nullptr) {
        bv::LogManager::getInstance().writeLog(
            "%s", "startGenerateMap: error, no map object maker given; map not started");
        return -1;
    }
    if (getDeleteMode() || abandoned) {
        return -1;
    }
    const GenerationStage stage = getCurrentMode();
    if (stage != GenerationStages::READY && stage != GenerationStages::DONE) {
        return -1;
    }
    // A thread object left from the last attempt has always been joined by
    // the stage machine already; joining here before anything else is reset
    // makes sure no worker can still be reading what follows.
    joinWorker();

    // Fresh debug store, timer, plan, times and engine seed, the parameters,
    // a cleared stop request and worker-finished flag, and GENERATING_MAP.
    if (prepareGeneration(newConfig) != 0) {
        return -1;
    }
    // Kept unchanged for retries: the worker writes its clock seed into
    // `config`, and a retry must draw a new one.
    savedConfig = std::move(newConfig);
    errorEventSent = false;
    player = owl;
    playerId = owl->getId();
    buildState.reset();

    if (!bv::GameManager::getInstance().hasThreads()) {
        // Where no thread can be started the attempt runs on this thread at
        // the next step, so "generating map!" still shows for a frame and
        // the stages and events that follow are those of a worker.
        attemptWaiting = true;
        planOutstanding = true;
        return 0;
    }
    try {
        // Set first: the worker may be done before this thread looks again.
        planOutstanding = true;
        generationThread = startWorkerThread();
    } catch (const std::exception& error) {
        // Reported like a failed generation, so the stage machine sends the
        // error event and retries instead of showing "generating map!" for good.
        const std::string message =
            std::string("startGenerateMap: error, could not start the map generation thread: ") +
            error.what();
        bv::LogManager::getInstance().writeLog("%s", message.c_str());
        planOutstanding = false;
        queueMessage(message);
        setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
        setBaseFunctionExit(true);
        return -1;
    }
    return 0;
}

void MapBuilder::takeOverPlan() {
    bv::Recorder& recorder = bv::Recorder::getInstance();
    if (!recorder.happened(PLAN_HANDED_OVER, getBaseFunctionExit())) {
        return;
    }
    // Replaying, the recorded planning was done by now, whether or not this
    // one is: it is waited for (or, with no threads, run to its end now).
    if (attemptWaiting) {
        attemptWaiting = false;
        generateMap();
    }
    finishPlanningHere();
    joinWorker();
    planOutstanding = false;
    const GenerationStage planned = getCurrentMode();
    const auto recorded = static_cast<GenerationStage>(
        recorder.exchangeNumber(PLAN_OUTCOME, [planned] { return planned; }));
    if (recorded == planned) {
        return;
    }
    if (recorded == GenerationStages::MAP_GENERATION_ERROR) {
        // The recorded planning failed (it ran out of time on a machine too
        // busy to plan): so does this one, as it did.
        queueMessage("map generation failed here in the recorded run");
        setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
        return;
    }
    recorder.reportOutOfSync("the map was planned in the recorded run, but its planning failed "
                             "in the replay");
}

void MapBuilder::planOnFrameThread() {
    if (attemptWaiting) {
        attemptWaiting = false;
        // The worker's body, here: it leaves the plan, the stage and the
        // worker-finished flag as a worker would.
        framePlanning = std::make_unique<bv::SlicedWork>([this] { generateMap(); });
        // Where it is planned a slice a step, the first slice waits for the
        // next step: this one has begun the run (the owl, the new map).
        if (framePlanning->isSliced()) {
            return;
        }
    }
    if (framePlanning == nullptr) {
        return;
    }
    // The frame thread is the planning one only while the planning runs: in
    // between, it sees GENERATING_MAP as it would with a worker.
    const PlanningScope planning;
    if (framePlanning->resume(PLANNING_SLICE_MICROSECONDS)) {
        framePlanning.reset();
    }
}

void MapBuilder::finishPlanningHere() {
    if (framePlanning == nullptr) {
        return;
    }
    const PlanningScope planning;
    framePlanning->resume(0);
    framePlanning.reset();
}

void MapBuilder::sendErrorEvent() {
    std::vector<std::string> messages;
    if (debugObject != nullptr) {
        messages = debugObject->getErrorMessages();
    }
    const EventMapGenDone report(std::move(messages));
    bv::GameManager::getInstance().onEvent(&report);
}

bool MapBuilder::playerStillInWorld() const {
    // The pointer is only followed once the world vouches for it.
    return player != nullptr && bv::WorldManager::getInstance().isInWorld(player) &&
           player->getId() == playerId;
}

void MapBuilder::abandonAttempt() {
    bv::LogManager::getInstance().writeLog(
        "%s", "map building abandoned: the player it was building for has left the world");
    abandoned = true;
    planOutstanding = false;
    requestStop();
    buildState.deleteAllMapObjects();
    buildState.setPlayer(nullptr);
    player = nullptr;
    setVisible(false);
}

int MapBuilder::eventHandler(const bv::Event* event) {
    if (event == nullptr || event->getType() != bv::STEP_EVENT || abandoned) {
        return 0;
    }
    // One action per step. In delete mode the stage reads as 0: nothing.
    const GenerationStage stage = getCurrentMode();
    const bool attemptUnderWay = stage != GenerationStages::READY &&
                                 stage != GenerationStages::DONE &&
                                 stage != GenerationStages::STAGE_ERROR_DONE;
    if (attemptUnderWay && player != nullptr && !playerStillInWorld()) {
        abandonAttempt();
        return 1;
    }
    if (planOutstanding.load()) {
        takeOverPlan();
    }
    switch (getCurrentMode()) {
    case GenerationStages::DONE:
    case GenerationStages::READY:
    case GenerationStages::STAGE_ERROR_DONE:
        break;
    case GenerationStages::GENERATING_MAP:
        planOnFrameThread();
        break;
    case GenerationStages::MAP_GENERATION_ERROR:
        // The worker's last act is setting baseFunctionExit, so the join
        // below never waits on a worker that is still planning.
        if (getBaseFunctionExit() && !errorEventSent) {
            joinWorker();
            sendErrorEvent();
            errorEventSent = true;
            retryGeneration();
        }
        break;
    case GenerationStages::MAP_BUILD_ERROR:
        if (!errorEventSent) {
            sendErrorEvent();
            errorEventSent = true;
            retryGeneration();
        }
        break;
    case GenerationStages::WAITING_TO_GENERATE:
        setCurrentMode(GenerationStages::GENERATING_MAP);
        break;
    case GenerationStages::WAITING_FOR_THREAD_EXIT:
        if (getBaseFunctionExit()) {
            // After the join the worker's plan is safe to read.
            joinWorker();
            setCurrentMode(GenerationStages::MAP_GENERATION_DONE);
        }
        break;
    case GenerationStages::MAP_GENERATION_DONE:
        setCurrentMode(GenerationStages::WAITING_FOR_BUILD_START);
        break;
    case GenerationStages::WAITING_FOR_BUILD_START:
        // A failed check has set MAP_BUILD_ERROR itself.
        if (configureMapBuilding(config, mapPlan, player) == 0) {
            setCurrentMode(GenerationStages::BUILDING_MAP);
        }
        break;
    case GenerationStages::BUILDING_MAP:
        buildMapV2(buildState);
        if (buildState.getFinished()) {
            setCurrentMode(GenerationStages::MAP_BUILDING_DONE);
        }
        break;
    case GenerationStages::MAP_BUILDING_DONE:
        // The hand-over check restarted the timer: this is the build's time.
        setBuildTime(getTimerTime());
        if (debugObject != nullptr && debugObject->getDebugMode()) {
            debugObject->compileDebugStripsIntoMap2();
            debugObject->logDebugMap2();
        }
        buildState.addMapObject(player);
        setCurrentMode(GenerationStages::SENDING_EVENT);
        break;
    case GenerationStages::SENDING_EVENT: {
        // Game code may have removed some of the built objects before the map
        // was announced; the event lists only those that still exist. From
        // here on the map is the receiver's, not the builder's to remove.
        const EventMapGenDone done(buildState.handOverMapObjects(), getGenTime(), getBuildTime());
        bv::GameManager::getInstance().onEvent(&done);
        setCurrentMode(GenerationStages::DONE);
        setVisible(false);
        break;
    }
    default:
        setCurrentMode(GenerationStages::STAGE_ERROR_DONE);
        break;
    }
    return 1;
}

int MapBuilder::draw() {
    if (!getVisible()) {
        return 0;
    }
    return bv::DisplayManager::getInstance().drawString(
        getPosition(), GenerationStages::stageText(getCurrentMode()), bv::CENTER_JUSTIFIED,
        bv::WHITE, bv::TOP_ALIGNED);
}

void MapBuilder::retryGeneration() {
    bv::LogManager& log = bv::LogManager::getInstance();
    if (debugObject != nullptr) {
        for (const std::string& message : debugObject->getErrorMessages()) {
            log.writeLog("map generation error: %s", message.c_str());
        }
    }
    if (savedConfig.getRandomSeed() == 0 && retryCount < MAX_RETRIES) {
        ++retryCount;
        log.writeLog("map generation retry %d of %d", retryCount, MAX_RETRIES);
        setCurrentMode(GenerationStages::READY);
        startGenerateMap(savedConfig, player);
        return;
    }
    log.writeLog("map generation failed, not retrying (retries used: %d)", retryCount);
}

int MapBuilder::buildMapV2(MapBuildStateObject& state) {
    const bool debugPictures = debugObject != nullptr && debugObject->getDebugMode();
    const int budget = state.getObjectSpawnPerFrame();
    // Every visited tile counts against the budget, open ground included.
    for (int visited = 0; visited < budget; ++visited) {
        if (state.getFinished()) {
            setCurrentMode(GenerationStages::MAP_BUILDING_DONE);
            return 0;
        }
        const mapTileIds::mapTileId id = state.getValueAtCurrentPosition();
        bv::Object* made = nullptr;
        switch (id) {
        case mapTileIds::OPEN:
            break;
        case mapTileIds::TREE:
        case mapTileIds::SEED:
        case mapTileIds::EXIT:
            made = objectMaker->makeObject(id);
            break;
        case mapTileIds::OWL:
            // Placed, not moved: a move would walk the owl through the trees
            // between its old position and its start tile.
            if (state.getPlayer() != nullptr) {
                state.getPlayer()->setPosition(state.getTrueCursorPos());
            }
            break;
        default: {
            state.deleteAllMapObjects();
            queueMessage("buildMapV2: error 0 invalid tile id! values: id Value: " +
                         str(static_cast<long long>(id)) + "!");
            setCurrentMode(GenerationStages::MAP_BUILD_ERROR);
            return -1;
        }
        }
        if (made != nullptr) {
            made->setAltitude(state.getAltitude());
            made->setPosition(state.getTrueCursorPos());
            state.addMapObject(made);
        }
        if (debugPictures) {
            debugObject->addToCurrentDebugStrip(mapTileDebugText(id));
        }
        const int row = state.getCurrentY();
        state.advanceCursor();
        if (debugPictures && state.getCurrentY() != row) {
            debugObject->storeCurrentDebugStrip();
        }
    }
    return 0;
}

const MapBuildStateObject& MapBuilder::getBuildState() const {
    return buildState;
}

int MapBuilder::destroyMap(bv::ObjectList objects) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    for (int i = 0; i < objects.getCount(); ++i) {
        world.markForDelete(objects[i]);
    }
    return 0;
}

int MapBuilder::configureMapBuilding(MapGenConfig buildConfig, MapPlan plan,
                                     bv::Object* buildPlayer) {
    resetTimer();
    const int border = buildConfig.getMapBorderThickness();
    const bv::Vector origin = buildConfig.getMapOrigin();
    const int tileWidth = buildConfig.getMapObjectWidth();
    const int tileHeight = buildConfig.getMapObjectHeight();
    const int width = buildConfig.getMapWidth();
    const int height = buildConfig.getMapHeight();
    const int altitude = buildConfig.getMapObjectAltitude();
    const int perFrame = buildConfig.getObjectsConstructedPerFrame();

    auto refuse = [this](const std::string& message) {
        queueMessage(message);
        setCurrentMode(GenerationStages::MAP_BUILD_ERROR);
        return -1;
    };
    if (width <= 0) {
        return refuse("buildMap: error 1 invalid play area width of: " + str(width) + "!");
    }
    if (height <= 0) {
        return refuse("buildMap: error 2 invalid play area height of: " + str(height) + "!");
    }
    // 0 passes here: a plan made elsewhere may come without a border.
    if (border < 0) {
        return refuse("buildMap: error 3 invalid border thickness of: " + str(border) + "!");
    }
    if (tileWidth <= 0) {
        return refuse("buildMap: error 4 invalid tile width of: " + str(tileWidth) + "!");
    }
    if (tileHeight <= 0) {
        return refuse("buildMap: error 5 invalid tile height of: " + str(tileHeight) + "!");
    }
    if (static_cast<unsigned int>(altitude) >= 5) {
        return refuse("buildMap: error 6 invalid object altitude of: " + str(altitude) +
                      " must be between 0 and 4!");
    }
    const long long columns = static_cast<long long>(plan.size());
    if (columns < width) {
        return refuse("buildMap: error 7 invalid map x size of: " + str(columns) +
                      " configured width: " + str(width) + "!");
    }
    if (perFrame < 1) {
        return refuse("buildMap: error 8 invalid per frame object construction count, must be "
                      "at least one, give count of: " +
                      str(perFrame) + "!");
    }
    for (long long x = 0; x < columns; ++x) {
        const long long length = static_cast<long long>(plan[static_cast<std::size_t>(x)].size());
        if (length != height) {
            return refuse("buildMap: error 9 invalid map y size of: " + str(length) +
                          " at map x: " + str(x) + " configured height: " + str(height) + "!");
        }
    }
    // Wide arithmetic: width, height and border may each be as large as an
    // int, and each side is bounded before the two are multiplied.
    const long long fullWidth = static_cast<long long>(width) + 2LL * border;
    const long long fullHeight = static_cast<long long>(height) + 2LL * border;
    if (fullWidth > MAX_BUILT_TILES || fullHeight > MAX_BUILT_TILES ||
        fullWidth * fullHeight > MAX_BUILT_TILES) {
        return refuse("buildMap: error 10 map too large with its border! border thickness: " +
                      str(border) + " built size: " + str(fullWidth) + " x " + str(fullHeight) +
                      " tiles, most tiles: " + str(MAX_BUILT_TILES) + "!");
    }
    if (objectMaker == nullptr) {
        return refuse("buildMap: error 11 no map object maker given!");
    }

    buildState.reset();
    buildState.setAltitude(altitude);
    buildState.setBorderThickness(border);
    buildState.setCurrentGlobalPos(bv::Vector(0.0f, 0.0f));
    buildState.setMapHeight(height);
    buildState.setMapOrigin(origin);
    buildState.setMapPlan(std::move(plan));
    buildState.setMapWidth(width);
    buildState.setObjectSpawnPerFrame(perFrame);
    buildState.setPlayer(buildPlayer);
    // The build places this player and announces it with the map.
    player = buildPlayer;
    playerId = buildPlayer != nullptr ? buildPlayer->getId() : 0;
    buildState.setTileHeight(tileHeight);
    buildState.setTileWidth(tileWidth);
    return 0;
}

} // namespace pellun
