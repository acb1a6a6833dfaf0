#include "engine/GameManager.h"

#include <chrono>
#include <thread>

#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"

namespace bv {

namespace {

constexpr int FRAME_TIME_MS = 33;
constexpr int NOT_STARTED_TIME = 2147483647;

} // namespace

GameManager& GameManager::getInstance() {
    static GameManager gameWrangler;
    return gameWrangler;
}

GameManager::GameManager()
    : gameOver(true), frameTime(0), lastFrameTime(0), lastDeltaTime(0), clock(), failedManager() {
    setType("GameManager");
}

int GameManager::startUp(bool append) {
    if (Manager::startUp() != 0) {
        return -1;
    }
    gameOver = false;
    frameTime = FRAME_TIME_MS;
    failedManager.clear();

    LogManager& log = LogManager::getInstance();
    DisplayManager& display = DisplayManager::getInstance();
    WorldManager& world = WorldManager::getInstance();
    InputManager& input = InputManager::getInstance();
    ResourceManager& resources = ResourceManager::getInstance();

    // Each failure undoes exactly what the managers before it hold on to: the
    // camera, event and timer managers keep nothing that outlives a restart.
    if (log.startUp(append) < 0) {
        failedManager = "LogManager failed to start: could not write " + std::string(LOGFILE_NAME);
        Manager::shutDown();
        return -1;
    }
    if (CameraManager::getInstance().startUp() < 0) {
        failedManager = "CameraManager failed to start";
        log.shutDown();
        Manager::shutDown();
        return -1;
    }
    if (display.startUp() < 0) {
        failedManager = "DisplayManager failed to start";
        const std::string reason = display.getStartUpError();
        if (!reason.empty()) {
            failedManager += ": " + reason;
        }
        display.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    if (world.startUp() < 0) {
        failedManager = "WorldManager failed to start";
        display.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    if (EventManager::getInstance().startUp() < 0) {
        failedManager = "EventManager failed to start";
        world.shutDown();
        display.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    if (input.startUp() < 0) {
        failedManager = "InputManager failed to start";
        world.shutDown();
        display.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    if (resources.startUp() < 0) {
        failedManager = "ResourceManager failed to start";
        input.shutDown();
        world.shutDown();
        display.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    if (TimerManager::getInstance().startUp() < 0) {
        failedManager = "TimerManager failed to start";
        input.shutDown();
        world.shutDown();
        display.shutDown();
        resources.shutDown();
        Manager::shutDown();
        log.shutDown();
        return -1;
    }
    return 0;
}

void GameManager::shutDown() {
    if (isStarted()) {
        gameOver = true;
    }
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
    // frame lasts the frame time plus at most that lost fraction.
    return frameTimeMs - static_cast<int>(workMicroseconds / 1000);
}

void GameManager::run() {
    if (!isStarted()) {
        return;
    }
    gameOver = false;
    Clock frameClock;
    clock.delta();

    WorldManager& world = WorldManager::getInstance();
    DisplayManager& display = DisplayManager::getInstance();
    InputManager& input = InputManager::getInstance();
    TimerManager& timers = TimerManager::getInstance();

    if (gameOver) {
        return;
    }
    unsigned long long frameCount = 0;
    while (true) {
        frameClock.delta();
        {
            const EventStep step(frameCount);
            onEvent(&step);
            input.getInput();
            timers.update();
            world.update();
            world.draw();
            display.swapBuffers();

            const long long work = frameClock.delta();
            lastFrameTime = static_cast<int>(work);
            const int sleep = frameSleepTime(frameTime, work);
            if (sleep >= 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
            }
            lastDeltaTime = clock.delta();
        }
        ++frameCount;
        // Tested only here, so a frame that ends the game still runs to its end.
        if (gameOver) {
            break;
        }
    }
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
