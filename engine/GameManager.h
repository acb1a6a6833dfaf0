#pragma once
#include "engine/Clock.h"
#include "engine/Manager.h"

namespace bv {

// Starts and stops every manager and runs the fixed-time frame loop.
class GameManager : public Manager {
public:
    static GameManager& getInstance();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    using Manager::startUp;
    int startUp(bool append);
    void shutDown() override;
    void run();

    void setGameOver(bool over);
    bool getGameOver() const;
    int getFrameTime() const;
    int getLastFrameTime() const;
    int getLastDeltaTime() const;

    // The manager whose start-up failed last, for the error report ("" when none).
    std::string getFailedManager() const;

    // Whole milliseconds a frame sleeps after `workMicroseconds` of work; no
    // sleep is due when the answer is below 1.
    static int frameSleepTime(int frameTimeMs, long long workMicroseconds);

private:
    GameManager();
    bool gameOver;
    int frameTime;
    int lastFrameTime;
    long long lastDeltaTime;
    Clock clock;
    std::string failedManager;
};

} // namespace bv
