#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Box.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/RealClock.h"
#include "engine/SlicedWork.h"
#include "engine/Vector.h"
#include "mapgen/CoordinatePair.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuildStateObject.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapGenDebugObj.h"
#include "mapgen/MapObjectMaker.h"
#include "mapgen/MapPlan.h"

namespace bv {
class Event;
}

namespace pellun {

// Takes one map from parameters to playable objects. The plan is made on a
// worker thread (generateMap) while the frame loop goes on; the frame thread
// then builds the plan into objects a bounded number of tiles per frame and
// announces the finished map. The objects themselves (trees, seeds, the exit)
// come from the MapObjectMaker the game gives the builder.
//
// Every generation operation reports a failure the same way: it queues its
// message in the debug store, sets the MAP_GENERATION_ERROR stage and returns
// its failure value. Callers notice the failure by reading the stage and add
// their own message, so the queue reads from detail to summary.
class MapBuilder : public bv::Object {
public:
    using CoordinateList = std::vector<bv::Vector>;
    using ZoneList = std::vector<CoordinateList>;

    // A builder that can plan maps; building them needs a maker.
    MapBuilder();
    explicit MapBuilder(std::shared_ptr<MapObjectMaker> maker);
    // Waits for a running worker (asking it to stop first) and marks for
    // deletion the objects it built for a map it has not yet announced, the
    // player excepted. An announced map belongs to the game and stays.
    ~MapBuilder() override;
    MapBuilder(const MapBuilder&) = delete;
    MapBuilder& operator=(const MapBuilder&) = delete;

    int eventHandler(const bv::Event* event) override;
    int draw() override;

    // --- Life cycle --------------------------------------------------------
    // Starts an attempt to plan and build a map for the player: 0, or -1 when
    // there is no player or no maker, or an attempt is under way.
    int startGenerateMap(MapGenConfig config, bv::Object* owl);
    void retryGeneration();
    int buildMapV2(MapBuildStateObject& state);
    int destroyMap(bv::ObjectList objects);
    int configureMapBuilding(MapGenConfig config, MapPlan plan, bv::Object* player);
    // Asks a running worker to end its attempt at its next check; the attempt
    // then ends in the error stage without queueing a message.
    void requestStop();

    // --- Running one generation on the calling thread ----------------------
    // Readies an attempt like a start does, without a worker: takes the
    // parameters, a fresh debug store, the default engine seed, cleared times
    // and flags, and the GENERATING_MAP stage. -1 in delete mode or while a
    // worker thread is attached.
    int prepareGeneration(MapGenConfig config);
    void setConfig(MapGenConfig config);
    MapGenConfig getConfig() const;
    MapPlan getMapPlan() const;
    MapGenDebugObj* getDebugObject() const;
    // The per-frame build cursor, for looking at a build in progress.
    const MapBuildStateObject& getBuildState() const;
    void seedGenerationEngine(std::uint32_t seed);

    // --- Generation pipeline (the worker's body) ---------------------------
    void generateMap();

    // --- Shared state, reached through the locks ---------------------------
    // The stage. While an attempt started by startGenerateMap is planning,
    // every thread but the planning one sees GENERATING_MAP until the frame
    // thread takes the plan over at a step, whatever the planning has come to
    // meanwhile: the frame at which a map comes in then depends only on that
    // hand-over, which a recording keeps and a replay repeats.
    GenerationStages::GenerationStage getCurrentMode();
    void setCurrentMode(GenerationStages::GenerationStage stage);
    bool isMapGenFinished();
    bool isMapBuildFinished();
    void resetTimer();
    bool checkTimer();
    unsigned long long getTimerTime();
    int getTimeout();
    int setTimeout(int seconds);
    unsigned long long getGenTime();
    void setGenTime(unsigned long long time);
    unsigned long long getBuildTime();
    void setBuildTime(unsigned long long time);
    bool getBaseFunctionExit();
    void setBaseFunctionExit(bool exited);
    bool getDeleteMode();
    void setDeleteMode(bool mode);

    // --- Random numbers ----------------------------------------------------
    // Uniform over min..max, both included, from the builder's one engine.
    int getRandom(int min, int max);

    // --- Tile grid and drawing primitives ----------------------------------
    MapPlan createStartingMap(int width, int height, mapTileIds::mapTileId id);
    MapPlan copyMap(MapPlan plan);
    CoordinateList generateBresenhamLine(int x0, int y0, int x1, int y1);
    CoordinateList generateXYLine(int x0, int y0, int x1, int y1, bool first, bool second);
    int drawLine(MapPlan& plan, const CoordinateList& points, mapTileIds::mapTileId id);
    int drawRectangle(MapPlan& plan, bv::Box box, mapTileIds::mapTileId id);
    int squarePlot(MapPlan& plan, bv::Vector pos, mapTileIds::mapTileId id);

    // --- Flood fill, zones and joining -------------------------------------
    CoordinateList findCoordsOfValue(const MapPlan& plan, mapTileIds::mapTileId id);
    int findCoordsOfValueCount(const MapPlan& plan, mapTileIds::mapTileId id);
    int floodFill(MapPlan& plan, bv::Vector start, mapTileIds::mapTileId fill,
                  mapTileIds::mapTileId target);
    CoordinateList floodFillReturnCoords(MapPlan& plan, bv::Vector start,
                                         mapTileIds::mapTileId fill, mapTileIds::mapTileId target);
    ZoneList findZones(const MapPlan& plan, mapTileIds::mapTileId ignored,
                       mapTileIds::mapTileId open);
    int findLargestZone(const ZoneList& zones);
    float findDistance(bv::Vector a, bv::Vector b);
    // Straight-line distance in single precision; every distance search uses
    // this one formula so equal inputs always compare equal.
    static float straightDistance(float ax, float ay, float bx, float by) {
        const float dx = bx - ax;
        const float dy = by - ay;
        return std::sqrt(dx * dx + dy * dy);
    }
    bv::Vector getXYDistanceBetweenTwoPoint(bv::Vector a, bv::Vector b);
    bv::Vector findClosestPointInOtherZone(bv::Vector point, const CoordinateList& zone);
    CoordinatePair findSmallestConnectionLine(const CoordinateList& start, const ZoneList& others);
    int eliminateDisperateZones(MapPlan& plan, mapTileIds::mapTileId ignored,
                                mapTileIds::mapTileId open, MapGenConfig config);

    // --- Open space and placement ------------------------------------------
    CoordinateList getRandomCoordListOfValue(const MapPlan& plan, mapTileIds::mapTileId id);
    bv::Vector getRandomCoordOfValue(const MapPlan& plan, mapTileIds::mapTileId id);
    int calculateNeededOpenSpaces(int seedCount);
    CoordinatePair findAngleLineClosestToDistance(const MapPlan& plan, int distance,
                                                  mapTileIds::mapTileId id);
    CoordinatePair findDiagLineClosestToDistance(const MapPlan& plan, int distance,
                                                 mapTileIds::mapTileId id);
    int ensureSpace(MapPlan& plan, mapTileIds::mapTileId open, mapTileIds::mapTileId closed,
                    int needed);
    int sprinkleTrees(MapPlan& plan, int count, mapTileIds::mapTileId open,
                      mapTileIds::mapTileId tree);
    int sprinkleSeeds(MapPlan& plan, int count, mapTileIds::mapTileId open,
                      mapTileIds::mapTileId seed);
    int placeExit(MapPlan& plan, mapTileIds::mapTileId open, mapTileIds::mapTileId exit);
    int placeOwl(MapPlan& plan, mapTileIds::mapTileId open, mapTileIds::mapTileId owl);

protected:
    // Creates the worker thread running generateMap on this builder. The
    // system may refuse (std::system_error); startGenerateMap turns that into
    // a failed attempt. Overridden in tests to simulate the refusal.
    virtual std::unique_ptr<std::thread> startWorkerThread();

private:
    struct SprinkleTexts;

    // Joins and drops the worker thread, if any. Only ever called once the
    // worker has said it is finished, or when the builder must wait for it.
    void joinWorker();
    // Sends the failure report of the current attempt: the debug store's
    // messages, detail first.
    void sendErrorEvent();
    // The builder does not own its player, and the game may remove it at any
    // time: true while the player given to startGenerateMap (or to the
    // hand-over check) is still in the world: the same object, not another
    // one made at its address.
    bool playerStillInWorld() const;
    // Ends the attempt for good when the player has gone: the worker is asked
    // to stop, what was built so far is removed, and no done event is sent.
    void abandonAttempt();

    // Grid coordinates travel as vectors of whole numbers; an index is the
    // coordinate truncated toward zero, clamped so a wild value cannot overflow.
    static int toTileIndex(float coordinate);

    // True when the frame thread is tearing the builder down.
    bool isBeingDeleted();
    // The failure convention: queue the message, then show the error stage.
    void reportFailure(const std::string& message);
    void queueMessage(const std::string& message);
    // The stage read of the worker's inner loops. Only the worker changes the
    // stage while it runs, so an unlocked atomic read gives the same answer
    // as the locked getter without three lock round trips per distance.
    bool generationErrorShown() const {
        return !deleteMode.load(std::memory_order_relaxed) &&
               currentMode.load(std::memory_order_relaxed) ==
                   GenerationStages::MAP_GENERATION_ERROR;
    }
    // Writes the time limit without setTimeout's lower bound, for the reset
    // of an attempt.
    void clearTimeout();
    // For the long searches inside one stage, which the pipeline's timer tests
    // between stages cannot cut short on a large plan: true when the attempt
    // must end now. A spent time limit reports `timeoutMessage`; a stop
    // request ends the attempt quietly. Outside a running attempt only stop
    // requests count.
    bool attemptOverdue(const std::string& timeoutMessage);

    void seedEngineFromConfig();
    void shuffleCoordinates(CoordinateList& list);

    // The pipeline itself; generateMap wraps it in the attempt's bookkeeping.
    // On success it leaves the plan in mapPlan and the WAITING_FOR_THREAD_EXIT
    // stage, on failure the MAP_GENERATION_ERROR stage.
    void planMap();
    // Pipeline pieces: each ends the attempt itself when it fails.
    bool passesParameterChecks();
    bool timerTestFails(int number);
    void failGeneration(const std::string& message);
    void logDebugPlan(const MapPlan& plan);

    int sprinkleValue(MapPlan& plan, int count, mapTileIds::mapTileId open,
                      mapTileIds::mapTileId value, const SprinkleTexts& texts);
    CoordinatePair findPairClosestToDistance(const MapPlan& plan, int distance,
                                             mapTileIds::mapTileId id, bool straightLine);

    MapGenConfig config;
    std::shared_ptr<MapObjectMaker> objectMaker;
    std::unique_ptr<std::thread> generationThread;
    unsigned long long genTime;
    unsigned long long buildTime;
    int timeout;
    // The time limit is a bound on real work, so it runs in real time
    // whatever the engine's clocks are held at.
    bv::RealClock timer;
    bv::Object* player;
    unsigned long long playerId;
    bool abandoned;
    MapPlan mapPlan;
    std::mutex dataMutex;
    std::mutex modeMutex;
    std::mt19937 generationEngine;
    std::unique_ptr<MapGenDebugObj> debugObject;
    MapBuildStateObject buildState;
    // Written under both mutexes; read first without a lock so a builder that
    // is being destroyed answers at once.
    std::atomic<bool> deleteMode;
    // Written and read under modeMutex; atomic only for the worker's
    // unlocked reads in its inner loops.
    std::atomic<GenerationStages::GenerationStage> currentMode;
    bool baseFunctionExit;
    bool errorEventSent;
    MapGenConfig savedConfig;
    int retryCount;
    std::atomic<bool> stopRequested;
    // True while generateMap runs: the time limit applies only then.
    std::atomic<bool> attemptRunning;
    // An attempt started where there are no threads, to run on the frame
    // thread from the next step.
    bool attemptWaiting;
    // That attempt's planning, a slice a step where the platform can stop it
    // in the middle (a browser), so no frame waits for the whole plan.
    std::unique_ptr<bv::SlicedWork> framePlanning;
    // At a step where there are no threads: the attempt's planning, on from
    // where the last step left it.
    void planOnFrameThread();
    // The planning done here, all of what is left of it (a replay at the
    // frame the recorded plan was ready, or a builder going away).
    void finishPlanningHere();
    // Marks the calling thread as the planning one while it lives.
    struct PlanningScope {
        PlanningScope();
        ~PlanningScope();
        PlanningScope(const PlanningScope&) = delete;
        PlanningScope& operator=(const PlanningScope&) = delete;
    };
    // An attempt whose plan the frame thread has not taken over yet.
    std::atomic<bool> planOutstanding;
    // The stage as a thread other than the planning one may see it.
    GenerationStages::GenerationStage seenStage(GenerationStages::GenerationStage actual) const;
    // At a step: takes the plan over once the planning is done (a replay:
    // where the recorded run took it), and checks the attempt came out as the
    // recorded one did.
    void takeOverPlan();
};

} // namespace pellun
