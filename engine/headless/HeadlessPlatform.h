#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/Platform.h"
#include "engine/Vector.h"

namespace bv {

// The engine with no display, no GPU and no audio device: for tests, and for
// machines that have none.
//
// Choose it before start-up, in code with
// bv::GameManager::getInstance().setPlatform(bv::PlatformType::HEADLESS), or
// for any engine program with BREVANE_PLATFORM=headless in the environment.
// Then:
// - each frame's cells are kept (the top one where several are drawn, at
//   the nearest whole cell) and read back with getLine, getLines, getText,
//   getCell, findText and getRectangle once the frame has been shown;
// - the input manager takes the key and mouse events a test injects here,
//   at the next frame's input step, and turns them into the same engine
//   events a window's input would;
// - sounds and music load (the file must be there) and never play;
// - the engine's time (every bv::Clock, so timers and everything a game
//   measures with them) advances exactly one frame time, 33 ms, per frame,
//   however fast the frames run: GameManager::runFrames(n) is n x 33 ms of
//   game time.
//
// Every function here may be called in any state; injected input waits in a
// queue until a frame takes it, and the queue is emptied at start-up.
class HeadlessPlatform : public Platform {
public:
    static HeadlessPlatform& getInstance();

    // --- Injected input, handled at the next frame's input step ----------

    void pressKey(Keyboard::Key key);
    void releaseKey(Keyboard::Key key);
    // A press and its release, handled in the same frame.
    void tapKey(Keyboard::Key key);
    // The pointer moved to a cell (fractions allowed).
    void moveMouse(Vector cell);
    void pressMouseButton(Mouse::Button button);
    void releaseMouseButton(Mouse::Button button);
    // The window lost or regained the focus.
    void loseFocus();
    void gainFocus();
    // The player closed the window: the engine shuts down.
    void requestClose();
    // Events injected and not yet handled.
    std::size_t getPendingInputCount() const;

    // --- The last frame shown ----------------------------------------------

    // The grid's size in cells (115 x 30); 0 before the first start-up.
    int getColumns() const;
    int getRows() const;
    // One cell; a blank default cell outside the grid.
    ScreenCell getCell(int column, int row) const;
    // One row as text, every cell's character (blanks as spaces); "" outside
    // the grid.
    std::string getLine(int row) const;
    // Every row, top to bottom.
    std::vector<std::string> getLines() const;
    // Every row, each ended by a newline.
    std::string getText() const;
    // Where `text` first shows (rows top to bottom, each left to right, and
    // within one row): the cell of its first character, or nowhere (-1, -1,
    // isFound() false) when it is not on the screen or empty.
    CellPosition findText(const std::string& text) const;
    // The characters of `height` rows from `row` down, `width` cells each
    // from `column` on; empty unless the rectangle lies wholly inside the
    // grid.
    std::vector<std::string> getRectangle(int column, int row, int width, int height) const;
    // Frames shown since start-up.
    unsigned long long getFramesShown() const;

    // --- The machine ---------------------------------------------------------

    // Whether the platform lets a game start threads (hasThreads); true
    // until set. false runs a game as on a platform that has none (a
    // browser), so that path can be tested here. A setting: it holds until
    // changed, across restarts.
    void setThreadsAvailable(bool available);
    // How many frames each step of a shared change started without waiting
    // takes before it answers (startSharedChange, startSharedStore), as a
    // browser's storage takes its time; 0, the default, answers at once, and
    // a waiting step (finishSharedStep) always does. The steps themselves do
    // nothing, as on the desktop. A setting: it holds until changed.
    void setSharedStepFrames(int frames);
    // Whether work spread over frames stops in the middle here, as in a
    // browser (makeCoroutine; a thread that runs only while the frame thread
    // waits for it); false, the default, runs it whole. A setting: it holds
    // until changed. Never in a build without threads.
    void setCoroutinesAvailable(bool available);
    std::unique_ptr<PlatformCoroutine> makeCoroutine(std::function<void()> routine) override;
    // Whether the platform says it has a touch screen (hasTouchScreen), for a
    // game that shows what touches do; false until set. A setting: it holds
    // until changed.
    void setTouchScreen(bool touch);
    bool hasTouchScreen() const override;

    int startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds) override;
    int startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds) override;
    SharedStep getSharedStep(int step, std::string& error) override;
    SharedStep finishSharedStep(int step, std::string& error) override;

private:
    HeadlessPlatform();

    int open(const WindowSettings& settings, std::string& error) override;
    void close() override;
    int setFullscreen(bool fullscreen) override;
    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;
    void endFrame(int frameTimeMs, int sleepMs, bool paced) override;
    void waitWhilePaused(int frameTimeMs) override;
    bool hasThreads() const override;

    // Holds a step's answer back for sharedStepFrames frames; its number.
    int delayStep(int step);

    CellScreen screen;
    unsigned long long framesShown;
    bool threadsAvailable;
    bool coroutinesAvailable;
    bool touchScreen;
    int sharedStepFrames;
    // Frames ended, and the frame count at which each held step answers.
    unsigned long long framesEnded;
    std::map<int, unsigned long long> sharedStepsReadyAt;
};

} // namespace bv
