// The fields that the frame thread and the worker share, each reached through
// one locking pattern: a quick unlocked look at delete mode, a look under both
// mutexes (data lock first, always), then the field under its own mutex.
#include <utility>

#include "mapgen/MapBuilder.h"

namespace pellun {

namespace {

// True on the thread running an attempt's plan (the worker, or the frame
// thread where there are no threads), for as long as it plans.
thread_local bool planningHere = false;

} // namespace

// Marks the current thread as the planner. The flag is thread-local, so the scope must be created
// and destroyed on the thread that plans.
MapBuilder::PlanningScope::PlanningScope() {
    planningHere = true;
}

// Clears the flag outright and does not restore an earlier value, so scopes must not nest: the
// inner one's end would end the planning for both.
MapBuilder::PlanningScope::~PlanningScope() {
    planningHere = false;
}

// While a plan is outstanding, other threads see GENERATING_MAP whatever the stage is. The
// planning thread sees the real one, so its own steps notice MAP_GENERATION_ERROR at once.
GenerationStages::GenerationStage MapBuilder::seenStage(GenerationStages::GenerationStage actual) const {
    return planOutstanding.load() && !planningHere ? GenerationStages::GENERATING_MAP : actual;
}

// Both locks are released on return, so a caller can then take one itself. Never call this with
// either mutex held: std::mutex cannot be locked twice by one thread.
bool MapBuilder::isBeingDeleted() {
    if (deleteMode.load()) {
        return true;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    std::lock_guard<std::mutex> modeLock(modeMutex);
    return deleteMode.load();
}

GenerationStages::GenerationStage MapBuilder::getCurrentMode() {
    if (isBeingDeleted()) {
        return GenerationStages::STAGE_ERROR_DONE;
    }
    std::lock_guard<std::mutex> modeLock(modeMutex);
    return seenStage(currentMode.load());
}

// Stores the real stage even while seenStage hides it from other threads. Once delete mode is on,
// the write is dropped.
void MapBuilder::setCurrentMode(GenerationStages::GenerationStage stage) {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> modeLock(modeMutex);
    currentMode.store(stage);
}

// Relies on the order of the stage values: WAITING_FOR_THREAD_EXIT itself still counts as
// unfinished.
bool MapBuilder::isMapGenFinished() {
    if (isBeingDeleted()) {
        return false;
    }
    std::lock_guard<std::mutex> modeLock(modeMutex);
    return seenStage(currentMode.load()) > GenerationStages::WAITING_FOR_THREAD_EXIT;
}

bool MapBuilder::isMapBuildFinished() {
    if (isBeingDeleted()) {
        return false;
    }
    std::lock_guard<std::mutex> modeLock(modeMutex);
    return seenStage(currentMode.load()) > GenerationStages::BUILDING_MAP;
}

void MapBuilder::resetTimer() {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    timer.delta();
}

// Reads timeout directly, as getTimeout would lock dataMutex again. A timeout of 0 makes the limit
// 0 ms, which counts as reached, so attemptOverdue first asks for a timeout above 0.
bool MapBuilder::checkTimer() {
    if (isBeingDeleted()) {
        return false;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    // A "second" of the limit is 990 ms: the frame loop's 30 frames of 33 ms.
    const long long elapsedMilliseconds = timer.split() / 1000;
    // With a timeout of 2 the limit is 1980 ms: a split of 1979999 gives 1979 and is in time,
    // 1980000 is not. Widening before the product keeps large timeouts from overflowing int.
    return elapsedMilliseconds >= static_cast<long long>(timeout) * 990;
}

unsigned long long MapBuilder::getTimerTime() {
    if (isBeingDeleted()) {
        return 0;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    const long long elapsed = timer.split();
    // A negative split would wrap to a huge unsigned number, so it becomes 0.
    return elapsed > 0 ? static_cast<unsigned long long>(elapsed) : 0;
}

int MapBuilder::getTimeout() {
    if (isBeingDeleted()) {
        return 0;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    return timeout;
}

// The range check comes first, so a bad value gives -1 even during deletion. A result of 0 does
// not prove the value was stored, as deletion also gives 0.
int MapBuilder::setTimeout(int seconds) {
    if (seconds < 1) {
        return -1;
    }
    if (isBeingDeleted()) {
        return 0;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    timeout = seconds;
    return 0;
}

// Turns the limit off for attemptOverdue; setTimeout refuses 0.
void MapBuilder::clearTimeout() {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    timeout = 0;
}

unsigned long long MapBuilder::getGenTime() {
    if (isBeingDeleted()) {
        return 0;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    return genTime;
}

void MapBuilder::setGenTime(unsigned long long time) {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    genTime = time;
}

unsigned long long MapBuilder::getBuildTime() {
    if (isBeingDeleted()) {
        return 0;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    return buildTime;
}

void MapBuilder::setBuildTime(unsigned long long time) {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    buildTime = time;
}

bool MapBuilder::getBaseFunctionExit() {
    if (isBeingDeleted()) {
        return false;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    return baseFunctionExit;
}

void MapBuilder::setBaseFunctionExit(bool exited) {
    if (isBeingDeleted()) {
        return;
    }
    std::lock_guard<std::mutex> dataLock(dataMutex);
    baseFunctionExit = exited;
}

bool MapBuilder::getDeleteMode() {
    return isBeingDeleted();
}

// Takes the mutexes in the same order as isBeingDeleted, as the reverse order could deadlock.
// Holding both means no accessor is inside its locked part when the flag changes.
void MapBuilder::setDeleteMode(bool mode) {
    std::lock_guard<std::mutex> dataLock(dataMutex);
    std::lock_guard<std::mutex> modeLock(modeMutex);
    deleteMode.store(mode);
}

void MapBuilder::requestStop() {
    stopRequested.store(true);
}

// The pause comes first, so a stop requested during it is seen straight away. A stop sets the
// error stage without a message; only an overrun reports one.
bool MapBuilder::attemptOverdue(const std::string& timeoutMessage) {
    bv::SlicedWork::pausePoint();
    if (stopRequested.load()) {
        setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
        return true;
    }
    if (attemptRunning.load() && getTimeout() > 0 && checkTimer()) {
        reportFailure(timeoutMessage);
        return true;
    }
    return false;
}

void MapBuilder::queueMessage(const std::string& message) {
    // Before the first attempt there is no store; nothing can be reported then.
    if (debugObject != nullptr) {
        debugObject->queueErrorMessage(message);
    }
}

// Queues the message before the stage changes, so whoever sees the error stage finds the message
// already there.
void MapBuilder::reportFailure(const std::string& message) {
    queueMessage(message);
    setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
}

// Neither this nor the getters below take a lock, so they must not overlap with a write from
// another thread.
void MapBuilder::setConfig(MapGenConfig newConfig) {
    config = std::move(newConfig);
}

MapGenConfig MapBuilder::getConfig() const {
    return config;
}

MapPlan MapBuilder::getMapPlan() const {
    return mapPlan;
}

// The builder keeps ownership. The result is null before the first attempt.
MapGenDebugObj* MapBuilder::getDebugObject() const {
    return debugObject.get();
}

} // namespace pellun
