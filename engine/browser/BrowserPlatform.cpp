#include "engine/browser/BrowserPlatform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/browser/BrowserCoroutine.h"
#include "engine/browser/BrowserKeys.h"
#include "engine/browser/BrowserSound.h"

extern "C" {
// engine/browser/library_browser.js: starts loading the cell font from the
// file system into the page's fonts; 0, or -1 when the file is not there.
int bvLoadCellFont(const char* path);
// Shows the canvas as the window opens, hides it as it closes.
void bvShowWindow(const char* canvas, int shown);
// Whether the pointer shows over the canvas.
void bvShowPointer(const char* canvas, int shown);
int bvHasTouchScreen();
// What the page tells the player in place of the picture ("" for nothing).
void bvTellPlayer(const char* text);
// The hidden text field for a phone's keyboard: wanted or not, and focused
// (within a tap) while wanted.
void bvSetTextEntry(int wanted);
void bvFocusTextEntry();
// After a game: thanks the player and listens for a key or a tap that asks
// for another; then bvAnotherGameAsked answers 1.
void bvOfferAnotherGame();
int bvAnotherGameAsked();
// The steps of a change to files every tab of the page shares (paths a
// line each), started without waiting: the step's number; bvSharedStep
// then says 0 while the storage works on it, 1 once done, -1 failed with the
// reason in `error`.
int bvStartSharedChange(const char* paths, int waitMilliseconds);
int bvStartSharedStore(const char* paths, const char* keep, int waitMilliseconds);
int bvSharedStep(int step, char* error, int errorSize);
}

namespace bv {

namespace {

// The page's canvas, as emscripten's pages name it.
const char* const CANVAS = "#canvas";
// A minute of frames for the figures.
constexpr std::size_t FIGURE_FRAMES = 1800;

// Room for the reason a shared change failed.
constexpr int ERROR_TEXT_SIZE = 512;
// How often a wait for the browser's storage looks whether it is done.
constexpr unsigned int SHARED_STEP_LOOK_MS = 4;
// How often the ended game's page looks whether the player asked for more.
constexpr unsigned int ANOTHER_GAME_LOOK_MS = 50;

std::string lines(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) {
        text += path + "\n";
    }
    return text;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

Mouse::Button engineButton(unsigned short button) {
    switch (button) {
    case 0:
        return Mouse::LEFT;
    case 1:
        return Mouse::MIDDLE;
    case 2:
        return Mouse::RIGHT;
    default:
        return Mouse::UNDEFINED_MOUSE_BUTTON;
    }
}

} // namespace

// The page's event handlers, each queueing the engine's event for the next
// frame's input step. Their answer tells the browser whether the page has
// taken the event (no scrolling on space or the arrows, say).
struct BrowserEvents {
    static BrowserPlatform& platform(void* user) { return *static_cast<BrowserPlatform*>(user); }

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* key, void* user) {
        BrowserPlatform& browser = platform(user);
        const Keyboard::Key engineKey = browserKeyToEngineKey(key->key, key->code);
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        // The browser's own: every Ctrl, Alt or Meta combination (reload,
        // find, bookmark; the modifier keys alone too) and Tab, which moves
        // the focus. Only a release the game saw pressed goes to it.
        const bool browsers = key->ctrlKey || key->metaKey || key->altKey ||
                              engineKey == Keyboard::TAB || engineKey == Keyboard::UNDEFINED_KEY;
        if (down ? browsers : !browser.keysPressed.count(engineKey)) {
            return EM_FALSE;
        }
        if (down) {
            // Within a key press the page may start its sound.
            BrowserSound::startAudio();
            browser.keysPressed.insert(engineKey);
        } else {
            browser.keysPressed.erase(engineKey);
        }
        browser.queue(
            PlatformEvent::ofKey(down ? PlatformEvent::KEY_PRESSED : PlatformEvent::KEY_RELEASED,
                                 engineKey, down && key->repeat));
        // The function keys stay the browser's too (F5 reloads, F12 its tools).
        return engineKey >= Keyboard::F1 && engineKey <= Keyboard::F12 ? EM_FALSE : EM_TRUE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* mouse, void* user) {
        BrowserPlatform& browser = platform(user);
        PlatformEvent event;
        switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            BrowserSound::startAudio();
            event.type = PlatformEvent::MOUSE_PRESSED;
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            event.type = PlatformEvent::MOUSE_RELEASED;
            break;
        default:
            event.type = PlatformEvent::MOUSE_MOVED;
            break;
        }
        event.button = engineButton(mouse->button);
        browser.renderer.canvasToPicture(static_cast<double>(mouse->targetX),
                                         static_cast<double>(mouse->targetY), event.x, event.y);
        browser.showPointerAt(event.x, event.y);
        browser.queue(event);
        return EM_FALSE;
    }

    // Touches become taps, holds and swipes (TouchGestures). Taken by the
    // page: no scrolling, zooming or mouse events of the browser's own.
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* touches, void* user) {
        BrowserPlatform& browser = platform(user);
        const double now = emscripten_get_now();
        std::vector<PlatformEvent> events;
        for (int i = 0; i < touches->numTouches; ++i) {
            const EmscriptenTouchPoint& point = touches->touches[i];
            if (!point.isChanged) {
                continue;
            }
            TouchGestures::Touch touch;
            touch.id = static_cast<int>(point.identifier);
            touch.x = static_cast<double>(point.targetX);
            touch.y = static_cast<double>(point.targetY);
            browser.renderer.canvasToPicture(touch.x, touch.y, touch.pictureX, touch.pictureY);
            browser.touchChanged(type, touch, now, events);
        }
        for (const PlatformEvent& event : events) {
            browser.queue(event);
        }
        return EM_TRUE;
    }

    static EM_BOOL focus(int type, const EmscriptenFocusEvent*, void* user) {
        BrowserPlatform& browser = platform(user);
        if (type == EMSCRIPTEN_EVENT_BLUR) {
            browser.keysPressed.clear();
        }
        browser.queue(PlatformEvent::ofType(type == EMSCRIPTEN_EVENT_BLUR
                                                ? PlatformEvent::FOCUS_LOST
                                                : PlatformEvent::FOCUS_GAINED));
        return EM_FALSE;
    }

    // A hidden page (another tab, a minimised window, a locked phone) pauses
    // the game: held keys are let go first, and the player's next key or tap
    // goes on.
    static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* change, void* user) {
        if (change->hidden) {
            BrowserPlatform& browser = platform(user);
            browser.keysPressed.clear();
            browser.queue(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
            GameManager::getInstance().setPaused(true);
        }
        return EM_FALSE;
    }

    static EM_BOOL resize(int, const EmscriptenUiEvent*, void* user) {
        platform(user).queue(PlatformEvent::ofType(PlatformEvent::RESIZED));
        return EM_FALSE;
    }
};

BrowserPlatform& BrowserPlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static BrowserPlatform* browser = new BrowserPlatform();
    return *browser;
}

// Called by the build's list of platforms (engine/browser/platform.cmake).
void registerBrowserPlatform() {
    registerPlatform(PlatformType::BROWSER,
                     []() -> Platform& { return BrowserPlatform::getInstance(); });
}

BrowserPlatform::BrowserPlatform()
    : Platform(PlatformType::BROWSER), framesRecorded(0), workStart(0), lastFrameEnd(0),
      wakeLateness(0), frameTimeMs(33), touchScreen(false), pointerShown(true), pausedShown(false) {
}

int BrowserPlatform::open(const WindowSettings& settings, std::string& error) {
    if (bvLoadCellFont(settings.fontPath.c_str()) != 0) {
        error = "could not open font file " + settings.fontPath;
        bvTellPlayer("could not load the game: reload the page");
        return -1;
    }
    if (!renderer.open(CANVAS, settings.pictureWidth, settings.pictureHeight, settings.columns,
                       settings.rows, error)) {
        bvTellPlayer(renderer.hasWebGL() ? "this browser cannot draw the game: reload the page"
                                         : "this browser cannot draw the game: WebGL is off or "
                                           "missing");
        return -1;
    }
    keysPressed.clear();
    gestures = TouchGestures();
    touchScreen = bvHasTouchScreen() != 0;
    pointerShown = true;
    screen.resize(settings.columns, settings.rows);
    setWindowTitle(settings.title);
    listen(true);
    bvShowWindow(CANVAS, 1);
    workStart = lastFrameEnd = emscripten_get_now();
    return 0;
}

void BrowserPlatform::listen(bool on) {
    void* user = on ? this : nullptr;
    const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, user, EM_TRUE, on ? BrowserEvents::key : nullptr);
    emscripten_set_keyup_callback(page, user, EM_TRUE, on ? BrowserEvents::key : nullptr);
    emscripten_set_mousedown_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::mouse : nullptr);
    emscripten_set_mouseup_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::mouse : nullptr);
    emscripten_set_mousemove_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::mouse : nullptr);
    emscripten_set_touchstart_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::touch : nullptr);
    emscripten_set_touchmove_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::touch : nullptr);
    emscripten_set_touchend_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::touch : nullptr);
    emscripten_set_touchcancel_callback(CANVAS, user, EM_TRUE, on ? BrowserEvents::touch : nullptr);
    emscripten_set_blur_callback(page, user, EM_TRUE, on ? BrowserEvents::focus : nullptr);
    emscripten_set_focus_callback(page, user, EM_TRUE, on ? BrowserEvents::focus : nullptr);
    emscripten_set_visibilitychange_callback(user, EM_TRUE,
                                             on ? BrowserEvents::visibility : nullptr);
    emscripten_set_resize_callback(page, user, EM_TRUE, on ? BrowserEvents::resize : nullptr);
}

void BrowserPlatform::close() {
    listen(false);
    bvSetTextEntry(0);
    showPointerAt(-1, -1);
    renderer.close();
    bvShowWindow(CANVAS, 0);
}

void BrowserPlatform::setWindowTitle(const std::string& title) {
    emscripten_set_window_title(title.c_str());
}

void BrowserPlatform::queue(PlatformEvent event) {
    if (isOpen()) {
        queueEvent(event);
    }
}

void BrowserPlatform::touchChanged(int type, const TouchGestures::Touch& touch, double now,
                                   std::vector<PlatformEvent>& events) {
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (pausedShown && !gestures.isTouching()) {
            // A touch goes on from a pause, and is nothing more: the
            // gestures see none of it.
            PlatformEvent click =
                PlatformEvent::ofButton(PlatformEvent::MOUSE_PRESSED, Mouse::LEFT);
            events.push_back(click);
            click.type = PlatformEvent::MOUSE_RELEASED;
            events.push_back(click);
            return;
        }
        gestures.touchStarted(touch, now, events);
        return;
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        gestures.touchMoved(touch, now, events);
        return;
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
        gestures.touchCancelled(touch, events);
        return;
    }
    // The end of a touch, not its start, lets a page start its sound.
    BrowserSound::startAudio();
    // A phone shows its keyboard only for a field focused within a tap.
    if (gestures.touchEnded(touch, now, events) == TouchGestures::Gesture::TAP) {
        bvFocusTextEntry();
    }
}

void BrowserPlatform::collectInput() {
    // A finger kept still becomes a hold after a while, with no event to
    // say so: the input step looks every frame.
    std::vector<PlatformEvent> events;
    gestures.timePassed(emscripten_get_now(), events);
    for (const PlatformEvent& event : events) {
        queue(event);
    }
}

void BrowserPlatform::showPointerAt(float pictureX, float pictureY) {
    const WindowSettings& settings = getWindowSettings();
    const bool overPicture = pictureX >= 0 && pictureY >= 0 &&
                             pictureX < static_cast<float>(settings.pictureWidth) &&
                             pictureY < static_cast<float>(settings.pictureHeight);
    if (overPicture == !pointerShown) {
        return;
    }
    pointerShown = !overPicture;
    bvShowPointer(CANVAS, pointerShown ? 1 : 0);
}

void BrowserPlatform::setTextInput(bool wanted) {
    bvSetTextEntry(wanted ? 1 : 0);
}

bool BrowserPlatform::hasTouchScreen() const {
    return touchScreen;
}

void BrowserPlatform::showPaused(bool paused) {
    pausedShown = paused;
    BrowserSound::pauseAudio(paused);
    bvTellPlayer(paused ? "paused\npress a key or tap to go on" : "");
}

void BrowserPlatform::waitWhilePaused(int frameTimeMs) {
    // The browser's turn, as between frames; a hidden page's timers are
    // slowed by the browser anyway.
    emscripten_sleep(static_cast<unsigned int>(frameTimeMs));
    // The time paused is no frame's, and no frame's interval.
    workStart = lastFrameEnd = emscripten_get_now();
}

bool BrowserPlatform::waitToPlayAgain() {
    bvOfferAnotherGame();
    while (bvAnotherGameAsked() == 0) {
        emscripten_sleep(ANOTHER_GAME_LOOK_MS);
    }
    return true;
}

int BrowserPlatform::fitPictureToWindow() {
    if (!isOpen()) {
        return -1;
    }
    renderer.fit();
    return 0;
}

void BrowserPlatform::draw(const FrameBatch& batch) {
    renderer.draw(batch.cells, batch.cellCount, batch.glyphSize);
    screen.draw(batch);
}

void BrowserPlatform::display() {
    renderer.present();
    screen.show();
}

void BrowserPlatform::clear(unsigned int color) {
    renderer.clear(color);
    screen.clear(color);
}

std::unique_ptr<PlatformSound> BrowserPlatform::makeSound() {
    return std::make_unique<BrowserSound>();
}

std::unique_ptr<PlatformSound> BrowserPlatform::makeMusic() {
    return std::make_unique<BrowserSound>();
}

void BrowserPlatform::recordFrame(double now) {
    if (frameWork.size() < FIGURE_FRAMES) {
        frameWork.push_back(now - workStart);
        frameIntervals.push_back(now - lastFrameEnd);
    } else {
        frameWork[framesRecorded % FIGURE_FRAMES] = now - workStart;
        frameIntervals[framesRecorded % FIGURE_FRAMES] = now - lastFrameEnd;
    }
    ++framesRecorded;
    lastFrameEnd = now;
}

void BrowserPlatform::endFrame(int frameTime, int sleepMs, bool paced) {
    frameTimeMs = frameTime;
    const double now = emscripten_get_now();
    recordFrame(now);
    // The browser shows the canvas and hands over input only while the
    // page's script waits, so every frame waits, if only for a moment. Its
    // timers fire late, by a few milliseconds on a busy machine; the next
    // wait is that much shorter, so frames keep their pace on average.
    const double wanted = paced && sleepMs > 0 ? sleepMs : 0;
    const double asked = std::max(0.0, std::round(wanted - wakeLateness));
    emscripten_sleep(static_cast<unsigned int>(asked));
    workStart = emscripten_get_now();
    wakeLateness = std::clamp(workStart - now - asked, 0.0, static_cast<double>(frameTime));
}

bool BrowserPlatform::hasThreads() const {
    return false;
}

std::unique_ptr<PlatformCoroutine> BrowserPlatform::makeCoroutine(std::function<void()> routine) {
    return std::make_unique<BrowserCoroutine>(std::move(routine));
}

bool BrowserPlatform::flushFile(int /*descriptor*/) {
    // An fsync here would store the whole working directory in the page's
    // storage, other tabs' files over theirs, and wait for good when the
    // storage refuses it; the shared change stores what a save wrote.
    return true;
}

bool BrowserPlatform::beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                        std::string& error) {
    return finishSharedStep(startSharedChange(paths, waitMilliseconds), error) ==
           SharedStep::DONE;
}

bool BrowserPlatform::endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                      std::string& error) {
    return finishSharedStep(startSharedStore(paths, waitMilliseconds), error) == SharedStep::DONE;
}

int BrowserPlatform::startSharedChange(const std::vector<std::string>& paths,
                                       int waitMilliseconds) {
    return bvStartSharedChange(lines(paths).c_str(), waitMilliseconds);
}

int BrowserPlatform::startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds) {
    // The log rides along, as the page's storage keeps it too.
    const std::string log = LogManager::getInstance().getLogPath();
    return bvStartSharedStore(lines(paths).c_str(), log.empty() ? "" : (log + "\n").c_str(),
                              waitMilliseconds);
}

Platform::SharedStep BrowserPlatform::getSharedStep(int step, std::string& error) {
    char reason[ERROR_TEXT_SIZE] = "";
    const int state = bvSharedStep(step, reason, sizeof reason);
    if (state == 0) {
        return SharedStep::PENDING;
    }
    if (state > 0) {
        return SharedStep::DONE;
    }
    error = std::string("the browser's storage: ") + reason;
    return SharedStep::FAILED;
}

Platform::SharedStep BrowserPlatform::finishSharedStep(int step, std::string& error) {
    // The browser answers only while the program waits (Asyncify hands it
    // control in emscripten_sleep).
    SharedStep state = getSharedStep(step, error);
    while (state == SharedStep::PENDING) {
        emscripten_sleep(SHARED_STEP_LOOK_MS);
        state = getSharedStep(step, error);
    }
    return state;
}

void BrowserPlatform::typeCharacter(unsigned int character) {
    const Keyboard::Key key = typedCharacterToEngineKey(character);
    if (key == Keyboard::UNDEFINED_KEY) {
        return;
    }
    queue(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key));
    queue(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key));
}

std::string BrowserPlatform::getScreenText() const {
    return screen.getText();
}

BrowserPlatform::FrameFigures BrowserPlatform::getFrameFigures() const {
    FrameFigures figures;
    figures.frames = framesRecorded;
    figures.workMedian = percentile(frameWork, 0.5);
    figures.work99 = percentile(frameWork, 0.99);
    figures.workMax = frameWork.empty() ? 0 : *std::max_element(frameWork.begin(), frameWork.end());
    figures.intervalMedian = percentile(frameIntervals, 0.5);
    const double frameTime = frameTimeMs;
    figures.slowFrames = static_cast<std::size_t>(
        std::count_if(frameWork.begin(), frameWork.end(),
                      [frameTime](double work) { return work > frameTime; }));
    return figures;
}

void BrowserPlatform::resetFrameFigures() {
    frameWork.clear();
    frameIntervals.clear();
    framesRecorded = 0;
}

} // namespace bv

// The page's test hook and figures (pre.js wraps them). The text is kept
// until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bvScreenText() {
    static std::string text;
    text = bv::BrowserPlatform::getInstance().getScreenText();
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const double* bvFrameFigures() {
    static double figures[6];
    const auto measured = bv::BrowserPlatform::getInstance().getFrameFigures();
    figures[0] = static_cast<double>(measured.frames);
    figures[1] = measured.workMedian;
    figures[2] = measured.work99;
    figures[3] = measured.workMax;
    figures[4] = measured.intervalMedian;
    figures[5] = static_cast<double>(measured.slowFrames);
    return figures;
}

// A character a phone's keyboard inserted into the page's text field
// (library_browser.js): the key that types it, pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void bvTypeCharacter(unsigned int character) {
    bv::BrowserPlatform::getInstance().typeCharacter(character);
}

extern "C" EMSCRIPTEN_KEEPALIVE void bvResetFrameFigures() {
    bv::BrowserPlatform::getInstance().resetFrameFigures();
}
