#include "engine/GameManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventQuit.h"
#include "engine/EventStep.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/Platform.h"
#include "engine/QuitSignals.h"
#include "engine/RealClock.h"
#include "engine/Recorder.h"
#include "engine/ResourceManager.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"

namespace bv {

namespace {

constexpr int FRAME_TIME_MS = 33;
constexpr int NOT_STARTED_TIME = 2147483647;

// One manager of the start-up sequence: how to start it when its plain
// startUp() does not serve, and what to report when it fails when the
// plain "<type> failed to start" does not say enough.
struct ManagerStart {
    Manager* manager;
    std::function<int()> start;
    std::function<std::string()> describeFailure;
};

} // namespace

GameManager& GameManager::getInstance() {
    static GameManager gameWrangler;
    return gameWrangler;
}

GameManager::GameManager()
    : gameOver(true), paused(false), frameTime(0), lastFrameTime(0), lastDeltaTime(0), clock(),
      failedManager(), nextFrame(0) {
    setType("GameManager");
}

int GameManager::startUp(bool append) {
    if (Manager::startUp() != 0) {
        return -1;
    }
    gameOver = false;
    frameTime = FRAME_TIME_MS;
    lastFrameTime = 0;
    lastDeltaTime = 0;
    nextFrame = 0;
    failedManager.clear();

    LogManager& log = LogManager::getInstance();
    DisplayManager& display = DisplayManager::getInstance();
    // In start-up order; a failure stops exactly the managers started before
    // it, newest first, so a later start-up finds every manager stopped.
    const std::array<ManagerStart, 8> sequence = {{
        {&log, [&] { return log.startUp(append); },
         [] { return "LogManager failed to start: could not write " + std::string(LOGFILE_NAME); }},
        {&CameraManager::getInstance(), nullptr, nullptr},
        {&display, nullptr,
         [&] {
             const std::string reason = display.getStartUpError();
             return "DisplayManager failed to start" + (reason.empty() ? "" : ": " + reason);
         }},
        {&WorldManager::getInstance(), nullptr, nullptr},
        {&EventManager::getInstance(), nullptr, nullptr},
        {&InputManager::getInstance(), nullptr, nullptr},
        {&ResourceManager::getInstance(), nullptr, nullptr},
        {&TimerManager::getInstance(), nullptr, nullptr},
    }};
    for (std::size_t started = 0; started < sequence.size(); ++started) {
        const ManagerStart& next = sequence[started];
        const int result = next.start ? next.start() : next.manager->startUp();
        if (result >= 0) {
            continue;
        }
        failedManager = next.describeFailure ? next.describeFailure()
                                             : next.manager->getType() + " failed to start";
        // The one that failed has cleaned up after itself (a display leaves
        // no half-made window); it may be running for someone else, so it is
        // left as it is.
        for (std::size_t i = started; i-- > 0;) {
            if (sequence[i].manager == &log) {
                // The log goes last, after the game manager's own flag, so
                // the roll-back can still be written about.
                Manager::shutDown();
            }
            sequence[i].manager->shutDown();
        }
        if (started == 0) {
            Manager::shutDown();
        }
        return -1;
    }
    return 0;
}

void GameManager::shutDown() {
    if (isStarted()) {
        gameOver = true;
    }
    setPaused(false);
    // First, while the world is still there: a recording under way ends with
    // the state the run ended in.
    Recorder::getInstance().engineStopping();
    // Every manager's shut-down is harmless when it is not running, so all are
    // called: a partly started engine still ends up fully stopped.
    InputManager::getInstance().shutDown();
    WorldManager::getInstance().shutDown();
    DisplayManager::getInstance().shutDown();
    CameraManager::getInstance().shutDown();
    EventManager::getInstance().shutDown();
    ResourceManager::getInstance().shutDown();
    TimerManager::getInstance().shutDown();
    Manager::shutDown();
    LogManager::getInstance().shutDown();
}

int GameManager::frameSleepTime(int frameTimeMs, long long workMicroseconds) {
    // The work time is truncated to whole milliseconds before subtracting, so a
    // frame lasts the frame time plus at most that lost fraction. The answer
    // stays within 0 .. the frame time whatever the work time says: a clock
    // that went backwards gives a negative one, and the sum is made in 64
    // bits so that no value overflows.
    const long long frame = std::max(frameTimeMs, 0);
    const long long sleep = frame - workMicroseconds / 1000;
    return static_cast<int>(std::clamp(sleep, 0LL, frame));
}

bool GameManager::waitWhilePaused() {
    if (InputManager::getInstance().takeInputWhilePaused()) {
        setPaused(false);
        return true;
    }
    currentPlatform().waitWhilePaused(frameTime > 0 ? frameTime : FRAME_TIME_MS);
    return false;
}

void GameManager::runFrame(bool paced) {
    if (paused && !waitWhilePaused()) {
        return;
    }
    WorldManager& world = WorldManager::getInstance();
    Recorder& recorder = Recorder::getInstance();
    // The work is timed in real time: the engine's clock may be held still
    // for the whole frame.
    RealClock frameClock;
    RealClock phaseClock;
    FrameTiming timing;
    recorder.beginFrame(nextFrame);
    // Keys a script let go between this frame and the last (a timeline's).
    InputManager::getInstance().getInputBeforeStep();
    {
        const EventStep step(nextFrame);
        onEvent(&step);
    }
    timing.step = phaseClock.delta();
    InputManager::getInstance().getInput();
    timing.input = phaseClock.delta();
    TimerManager::getInstance().update();
    world.update();
    timing.update = phaseClock.delta();
    world.draw();
    timing.draw = phaseClock.delta();
    DisplayManager::getInstance().swapBuffers();
    timing.show = phaseClock.delta();
    recorder.endFrame();
    timing.total = frameClock.split();
    if (frameObserver) {
        frameObserver(timing);
    }
    endFrame(frameClock.delta(), paced);
    ++nextFrame;
}

void GameManager::endFrame(long long workMicroseconds, bool paced) {
    lastFrameTime = static_cast<int>(std::clamp<long long>(workMicroseconds, INT_MIN, INT_MAX));
    const int frameMs = frameTime > 0 ? frameTime : FRAME_TIME_MS;
    currentPlatform().endFrame(frameMs, frameSleepTime(frameMs, workMicroseconds), paced);
    lastDeltaTime = clock.delta();
}

void GameManager::run() {
    if (!isStarted()) {
        return;
    }
    gameOver = false;
    clock.delta();
    if (gameOver) {
        return;
    }
    // A replay numbers its frames as the recorded run did.
    if (!Recorder::getInstance().isReplaying()) {
        nextFrame = 0;
    }
    // While the loop runs, SIGTERM, SIGINT and SIGHUP close the game as its
    // window's close button does (the input step answers them).
    QuitSignals::startCatching();
    // The platform runs the loop; all of them so far right here (the
    // browser's frames hand control to the browser as they end).
    currentPlatform().runLoop([this] {
        runFrame(true);
        // Tested only here, so a frame that ends the game still runs to its end.
        return !gameOver;
    });
    QuitSignals::stopCatching();
}

void GameManager::closeGame(int signal) {
    if (!isStarted()) {
        return;
    }
    const EventQuit quit(signal);
    onEvent(&quit);
    shutDown();
}

int GameManager::runFrames(int count, bool paced) {
    if (!isStarted()) {
        return -1;
    }
    gameOver = false;
    int ran = 0;
    while (ran < count && isStarted()) {
        runFrame(paced);
        ++ran;
        if (gameOver) {
            break;
        }
    }
    return ran;
}

unsigned long long GameManager::getNextFrame() const {
    return nextFrame;
}

void GameManager::setNextFrame(unsigned long long frame) {
    nextFrame = frame;
}

void GameManager::setFrameObserver(std::function<void(const FrameTiming&)> observer) {
    frameObserver = std::move(observer);
}

int GameManager::setPlatform(PlatformType type) {
    return setPlatform(std::string_view(type.getName()));
}

int GameManager::setPlatform(std::string_view name) {
    if (isStarted()) {
        return -1;
    }
    return choosePlatform(name);
}

PlatformType GameManager::getPlatform() const {
    return currentPlatform().getType();
}

bool GameManager::hasThreads() const {
    return currentPlatform().hasThreads();
}

void GameManager::setPaused(bool pause) {
    if (pause == paused || (pause && !isStarted())) {
        return;
    }
    paused = pause;
    if (pause) {
        Clock::pauseTime();
    } else {
        Clock::resumeTime();
    }
    currentPlatform().showPaused(pause);
}

bool GameManager::isPaused() const {
    return paused;
}

void GameManager::setGameOver(bool over) {
    if (isStarted()) {
        gameOver = over;
    }
}

bool GameManager::getGameOver() const {
    return isStarted() && gameOver;
}

int GameManager::getFrameTime() const {
    return isStarted() ? frameTime : -1;
}

int GameManager::getLastFrameTime() const {
    return isStarted() ? lastFrameTime : NOT_STARTED_TIME;
}

int GameManager::getLastDeltaTime() const {
    return isStarted() ? static_cast<int>(lastDeltaTime) : NOT_STARTED_TIME;
}

std::string GameManager::getFailedManager() const {
    return failedManager;
}

} // namespace bv
