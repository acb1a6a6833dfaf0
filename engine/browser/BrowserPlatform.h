#pragma once
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/Platform.h"
#include "engine/TouchGestures.h"
#include "engine/browser/BrowserRenderer.h"

namespace bv {

// The engine in a browser tab, built with emscripten.
//
// - The window is the page's canvas (id "canvas"), filling the page; the
//   picture is drawn on it with WebGL, letterboxed, at the canvas's real
//   pixel size (BrowserRenderer).
// - Key, mouse, touch, focus and resize events of the page are queued as
//   the engine's events; keys are translated from the DOM's key and code
//   (BrowserKeys.h), touches become taps, holds and swipes (TouchGestures),
//   and what a phone's keyboard types into the page's hidden text field
//   comes as key presses. The browser's own keys (Ctrl, Alt and Meta
//   combinations, Tab, the function keys) stay the browser's. A page left
//   loses the focus, so held keys are released; a page hidden pauses the
//   game (GameManager::setPaused) until a key or a tap.
// - Sounds play through OpenAL, which the browser plays with Web Audio,
//   from the first key press or click on (browsers allow no sound before).
// - Frames: the page's script must give the browser its turn after each
//   frame, or nothing shows and no input arrives. endFrame waits out the
//   rest of the frame time with emscripten_sleep, which hands control back
//   to the browser (the build uses Asyncify) and resumes the frame loop
//   where it stopped; so the frame loop, and the program's main, run as on
//   the desktop.
// - No threads: hasThreads() is false. Work spread over frames runs in
//   coroutines instead (BrowserCoroutine: emscripten's fibers).
// - Files a game writes go to the working directory, which the page keeps
//   in the browser's storage (IndexedDB), loaded when the page opens. Every
//   tab of the page shares that storage: a change to a file they share (a
//   save of the high-score table) takes a Web Lock all of them take, brings
//   the file in afresh, and is done once the storage holds it
//   (beginSharedChange, endSharedChange); each step has a time limit. The
//   log is stored along with each such change. A game that keeps its frames
//   going meanwhile takes the steps without waiting (startSharedChange,
//   startSharedStore, getSharedStep); the waiting forms wait in the same way
//   as the frames do.
//
// The page sets up the file system before main runs (library_browser.js
// and pre.js beside this file).
class BrowserPlatform : public Platform {
public:
    static BrowserPlatform& getInstance();

    void setWindowTitle(const std::string& title) override;
    int fitPictureToWindow() override;
    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;
    std::unique_ptr<PlatformSound> makeSound() override;
    std::unique_ptr<PlatformSound> makeMusic() override;
    void endFrame(int frameTimeMs, int sleepMs, bool paced) override;
    bool hasThreads() const override;
    std::unique_ptr<PlatformCoroutine> makeCoroutine(std::function<void()> routine) override;
    void setTextInput(bool wanted) override;
    bool hasTouchScreen() const override;
    void showPaused(bool paused) override;
    void waitWhilePaused(int frameTimeMs) override;
    bool waitToPlayAgain() override;
    bool flushFile(int descriptor) override;
    bool beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                           std::string& error) override;
    bool endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                         std::string& error) override;
    int startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds) override;
    int startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds) override;
    SharedStep getSharedStep(int step, std::string& error) override;
    SharedStep finishSharedStep(int step, std::string& error) override;

    // The last frame shown as text, one line a row (the page's test hook).
    std::string getScreenText() const;
    // A character a phone's keyboard typed into the page's text field: its
    // key pressed and let go (typedCharacterToEngineKey).
    void typeCharacter(unsigned int character);

    // How the frames of the last while went, in milliseconds (the page's
    // figures): each frame's own work, from the end of the previous frame's
    // wait to the start of its own (the step event to the drawing handed to
    // the browser, not waiting for the GPU), and the time from one frame to
    // the next.
    struct FrameFigures {
        std::size_t frames = 0;
        double workMedian = 0;
        double work99 = 0;
        double workMax = 0;
        double intervalMedian = 0;
        // Frames whose own work took longer than a frame's time (33 ms):
        // the ones a player sees stall.
        std::size_t slowFrames = 0;
    };
    FrameFigures getFrameFigures() const;
    // Forgets the frames so far, to measure one scene alone.
    void resetFrameFigures();

private:
    // The page's event handlers (BrowserPlatform.cpp).
    friend struct BrowserEvents;

    BrowserPlatform();
    int open(const WindowSettings& settings, std::string& error) override;
    void close() override;

    void queue(PlatformEvent event);
    void collectInput() override;
    void listen(bool on);
    void recordFrame(double now);
    void touchChanged(int type, const TouchGestures::Touch& touch, double now,
                      std::vector<PlatformEvent>& events);
    // Hides the pointer over the picture only, not over the bars beside it.
    void showPointerAt(float pictureX, float pictureY);

    BrowserRenderer renderer;
    CellScreen screen;
    // The last frames' work and intervals, oldest overwritten first.
    std::vector<double> frameWork;
    std::vector<double> frameIntervals;
    std::size_t framesRecorded;
    double workStart;
    double lastFrameEnd;
    // How much later than asked the last wait ended, in milliseconds.
    double wakeLateness;
    // The frame time the frames are paced to.
    int frameTimeMs;
    TouchGestures gestures;
    bool touchScreen;
    bool pointerShown;
    bool pausedShown;
    // The keys whose presses went to the game and whose releases must too.
    std::set<Keyboard::Key> keysPressed;
};

} // namespace bv
