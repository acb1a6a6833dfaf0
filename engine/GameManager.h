#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/Clock.h"
#include "engine/Manager.h"
#include "engine/Platform.h"

namespace bv {

// Where the work of one frame went, in microseconds of real time (the
// engine's own clock stands still within a frame while a platform or a
// recording holds it).
struct FrameTiming {
    long long step = 0;
    // The input step: the platform's (or a timeline's) events handed out.
    long long input = 0;
    // Timers and the world update.
    long long update = 0;
    long long draw = 0;
    long long show = 0;
    // The whole frame's work, from the step to the swap, without its sleep.
    long long total = 0;
};

// Starts and stops every manager and runs the fixed-time frame loop.
class GameManager : public Manager {
public:
    static GameManager& getInstance();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    using Manager::startUp;
    int startUp(bool append);
    void shutDown() override;
    // The frame loop: frames of 33 ms until the game is over. Does nothing
    // when not started.
    void run();
    // Runs `count` frames back to back without the frame sleep (or, when
    // `paced`, each sleeping out the rest of its frame time as run() does),
    // then returns, so a test can look at the game between them; the step
    // numbers go on from the last frame run. Like run(), it clears the game
    // over first and stops after a frame that sets it. The headless
    // platform's clock still moves a whole frame time per frame. A paused
    // game's turn only looks at the input (a press there that ends the pause
    // lets the frame run). Returns the turns taken (fewer when the game ended
    // or the engine was shut down), or -1 when not started.
    int runFrames(int count, bool paced = false);
    // The step number the next frame carries. run() starts again from 0
    // (or, replaying, from the recording's first frame); runFrames goes on.
    unsigned long long getNextFrame() const;
    void setNextFrame(unsigned long long frame);
    // Called after every frame with where its work went, for a caller that
    // measures frames (a benchmark, the self-test's frame-time check); an
    // empty function stops the calls. A setting: it holds until changed.
    void setFrameObserver(std::function<void(const FrameTiming&)> observer);

    // Ends a frame of a loop of the caller's own (a test harness that sends
    // its own input) as the frame loop ends its frames: records the work
    // time, then sleeps out the rest of the frame time when `paced`; on the
    // headless platform the clock moves on a frame time instead.
    void endFrame(long long workMicroseconds, bool paced);

    // The platform the next start-up opens its window on: the desktop,
    // headless (no display, GPU or audio device; see
    // engine/headless/HeadlessPlatform.h), or any other this build holds. A
    // setting: it holds until changed, across restarts, and wins over
    // BREVANE_PLATFORM in the environment. 0, or -1 while started or when
    // this build has no such platform.
    int setPlatform(PlatformType type);
    // The same by the name BREVANE_PLATFORM takes ("terminal").
    int setPlatform(std::string_view name);
    // The platform in use, or the one the next start-up would use.
    PlatformType getPlatform() const;
    // Whether the platform lets a game start threads (a browser may not).
    bool hasThreads() const;

    // Ends the game as closing its window does (the input step calls it for
    // a closed window, and for SIGTERM, SIGINT or SIGHUP while run() runs):
    // every object registered for "bv::quit" gets a bv::EventQuit carrying
    // `signal` (0 for the window), then the engine shuts down; the frame that
    // asked runs to its end with the managers stopped. Nothing when not
    // started.
    void closeGame(int signal = 0);

    // Pauses the game, or lets it go on: while paused the frame loop runs
    // no frame (no step, no input for the game, no timers, no world update,
    // nothing drawn) and the engine's time stands still (bv::Clock), so no
    // clock, timer or recording of the game sees the time it was paused.
    // The loop keeps looking at the input: a key press, a click or a tap
    // ends the pause and is taken for it (neither that press nor its release
    // reaches an object or a recording), and the input that came meanwhile
    // waits, in order, for the first frame after; a closed window or a signal
    // ends the pause too and is then answered as usual. The platform shows it
    // (Platform::showPaused). A page pauses when its tab is hidden; a game may
    // pause itself. Nothing when not started; shut-down ends a pause.
    void setPaused(bool paused);
    bool isPaused() const;

    void setGameOver(bool over);
    bool getGameOver() const;
    int getFrameTime() const;
    int getLastFrameTime() const;
    int getLastDeltaTime() const;

    // The manager whose start-up failed last, for the error report ("" when none).
    std::string getFailedManager() const;

    // Whole milliseconds a frame sleeps after `workMicroseconds` of work:
    // the frame time less the whole milliseconds of work, never below 0 nor
    // above the frame time (a negative work time, from a clock that went
    // backwards, sleeps one frame time). No sleep is due for 0.
    static int frameSleepTime(int frameTimeMs, long long workMicroseconds);

private:
    GameManager();
    bool gameOver;
    bool paused;
    int frameTime;
    int lastFrameTime;
    long long lastDeltaTime;
    Clock clock;
    std::string failedManager;
    // The step number of the next frame.
    unsigned long long nextFrame;
    std::function<void(const FrameTiming&)> frameObserver;
    void runFrame(bool paced);
    // A paused game's turn of the loop: true once the input ended the pause.
    bool waitWhilePaused();
};

} // namespace bv
