/*
 * Runs the engine with no window: input is injected by method calls, frames go to a grid of cells
 * in memory, and time is moved by hand. The inject methods queue platform events, while draw,
 * clear and display pass the picture to `screen`, which the text getters read back. Opening starts
 * manual time and closing stops it; in between, endFrame moves the clock on and counts the frame.
 * That same count decides when a shared step that was held back may report its result.
 */
#include "engine/headless/HeadlessPlatform.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/headless/ThreadCoroutine.h"

namespace bv {

HeadlessPlatform& HeadlessPlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static HeadlessPlatform* headless = new HeadlessPlatform();
    return *headless;
}

namespace {

// A browser build has no threads to start, whichever platform it runs on.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool BUILD_HAS_THREADS = false;
#else
constexpr bool BUILD_HAS_THREADS = true;
#endif

} // namespace

// Called by the build's list of platforms (engine/headless/platform.cmake).
void registerHeadlessPlatform() {
    // The lambda puts off creating the instance until it is called, so registering alone does not
    // construct the platform.
    registerPlatform(PlatformType::HEADLESS,
                     []() -> Platform& { return HeadlessPlatform::getInstance(); });
}

// Threads start out as the build allows, but coroutines stay off until a caller turns them on.
// With sharedStepFrames at 0, shared steps are not held back.
HeadlessPlatform::HeadlessPlatform()
    : Platform(PlatformType::HEADLESS), framesShown(0), threadsAvailable(BUILD_HAS_THREADS),
      coroutinesAvailable(false), touchScreen(false), sharedStepFrames(0), framesEnded(0) {}

// --- Injected input ---------------------------------------------------------

void HeadlessPlatform::pressKey(Keyboard::Key key) {
    queueEvent(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key));
}

void HeadlessPlatform::releaseKey(Keyboard::Key key) {
    queueEvent(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key));
}

// Both events are queued back to back, the press first, with no frame ended between them.
void HeadlessPlatform::tapKey(Keyboard::Key key) {
    pressKey(key);
    releaseKey(key);
}

void HeadlessPlatform::moveMouse(Vector cell) {
    PlatformEvent event = PlatformEvent::ofType(PlatformEvent::MOUSE_MOVED);
    // The input manager takes picture pixels, as a window reports them.
    event.x = cell.getX() * getWindowSettings().cellWidth();
    // With cells 32 pixels high, row 3 becomes y 96.
    event.y = cell.getY() * getWindowSettings().cellHeight();
    queueEvent(event);
}

void HeadlessPlatform::pressMouseButton(Mouse::Button button) {
    queueEvent(PlatformEvent::ofButton(PlatformEvent::MOUSE_PRESSED, button));
}

void HeadlessPlatform::releaseMouseButton(Mouse::Button button) {
    queueEvent(PlatformEvent::ofButton(PlatformEvent::MOUSE_RELEASED, button));
}

void HeadlessPlatform::loseFocus() {
    queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
}

void HeadlessPlatform::gainFocus() {
    queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_GAINED));
}

void HeadlessPlatform::requestClose() {
    queueEvent(PlatformEvent::ofType(PlatformEvent::CLOSED));
}

std::size_t HeadlessPlatform::getPendingInputCount() const {
    return getQueuedEventCount();
}

// --- The last frame shown ---------------------------------------------------

int HeadlessPlatform::getColumns() const {
    return screen.getColumns();
}

int HeadlessPlatform::getRows() const {
    return screen.getRows();
}

ScreenCell HeadlessPlatform::getCell(int column, int row) const {
    return screen.getCell(column, row);
}

std::string HeadlessPlatform::getLine(int row) const {
    return screen.getLine(row);
}

std::vector<std::string> HeadlessPlatform::getLines() const {
    return screen.getLines();
}

std::string HeadlessPlatform::getText() const {
    return screen.getText();
}

CellPosition HeadlessPlatform::findText(const std::string& text) const {
    return screen.findText(text);
}

std::vector<std::string> HeadlessPlatform::getRectangle(int column, int row, int width,
                                                        int height) const {
    return screen.getRectangle(column, row, width, height);
}

unsigned long long HeadlessPlatform::getFramesShown() const {
    return framesShown;
}

void HeadlessPlatform::setThreadsAvailable(bool available) {
    // The build has the last word: asking for threads where it has none leaves this false.
    threadsAvailable = available && BUILD_HAS_THREADS;
}

bool HeadlessPlatform::hasThreads() const {
    return threadsAvailable;
}

// --- The platform -----------------------------------------------------------

int HeadlessPlatform::open(const WindowSettings& settings, std::string& /*error*/) {
    screen.resize(settings.columns, settings.rows);
    // Only the shown count starts again. framesEnded runs on across openings, so the frame numbers
    // stored in sharedStepsReadyAt still compare correctly with it.
    framesShown = 0;
    Clock::startManualTime();
    return 0;
}

void HeadlessPlatform::close() {
    Clock::stopManualTime();
}

int HeadlessPlatform::setFullscreen(bool /*fullscreen*/) {
    // The cells are the same full screen or not, so there is nothing to do.
    return isOpen() ? 0 : -1;
}

void HeadlessPlatform::draw(const FrameBatch& batch) {
    screen.draw(batch);
}

void HeadlessPlatform::display() {
    screen.show();
    ++framesShown;
}

void HeadlessPlatform::clear(unsigned int color) {
    screen.clear(color);
}

// The frame time is widened before it is multiplied, so a long frame cannot overflow an int; 33
// milliseconds advance the clock by 33000.
void HeadlessPlatform::endFrame(int frameTimeMs, int /*sleepMs*/, bool /*paced*/) {
    // No waiting: the engine's time moves on by exactly one frame.
    Clock::advanceManualTime(static_cast<long long>(frameTimeMs) * 1000);
    // Counted whether or not display was called for the frame, unlike framesShown.
    ++framesEnded;
}

void HeadlessPlatform::setCoroutinesAvailable(bool available) {
    coroutinesAvailable = available && BUILD_HAS_THREADS;
}

// Returns null while coroutines are off, and the routine is then dropped without being run. This
// depends on its own switch, so turning threads off with setThreadsAvailable does not stop
// coroutines from being made.
std::unique_ptr<PlatformCoroutine> HeadlessPlatform::makeCoroutine(std::function<void()> routine) {
    if (!coroutinesAvailable) {
        return nullptr;
    }
    return std::make_unique<ThreadCoroutine>(std::move(routine));
}

void HeadlessPlatform::setTouchScreen(bool touch) {
    touchScreen = touch;
}

bool HeadlessPlatform::hasTouchScreen() const {
    return touchScreen;
}

// A negative count becomes 0, which means no delay. The new value applies to steps started
// afterwards; those already recorded keep the frame they were given.
void HeadlessPlatform::setSharedStepFrames(int frames) {
    sharedStepFrames = std::max(frames, 0);
}

// Notes the frame count at which the step may first answer, and hands its number on unchanged.
// With 3 frames of delay and 10 frames ended, the step is ready at 13, so it is pending while the
// count is 10, 11 or 12.
int HeadlessPlatform::delayStep(int step) {
    if (sharedStepFrames > 0) {
        sharedStepsReadyAt[step] = framesEnded + static_cast<unsigned long long>(sharedStepFrames);
    }
    return step;
}

// The base class starts the step first, because the number it returns is the key the delay is
// stored under.
int HeadlessPlatform::startSharedChange(const std::vector<std::string>& paths,
                                        int waitMilliseconds) {
    return delayStep(Platform::startSharedChange(paths, waitMilliseconds));
}

int HeadlessPlatform::startSharedStore(const std::vector<std::string>& paths,
                                       int waitMilliseconds) {
    return delayStep(Platform::startSharedStore(paths, waitMilliseconds));
}

// While a step is held back the base class is not asked and `error` is left as it was.
Platform::SharedStep HeadlessPlatform::getSharedStep(int step, std::string& error) {
    const auto delayed = sharedStepsReadyAt.find(step);
    if (delayed != sharedStepsReadyAt.end()) {
        if (framesEnded < delayed->second) {
            return SharedStep::PENDING;
        }
        // The hold is dropped once it has run out, so later calls for this step go straight to the
        // base class.
        sharedStepsReadyAt.erase(delayed);
    }
    return Platform::getSharedStep(step, error);
}

// Ends the hold early, however many frames remain, and asks the base class by name, which skips
// the waiting in the override above. Erasing a step that was never delayed does nothing.
Platform::SharedStep HeadlessPlatform::finishSharedStep(int step, std::string& error) {
    sharedStepsReadyAt.erase(step);
    return Platform::getSharedStep(step, error);
}

void HeadlessPlatform::waitWhilePaused(int /*frameTimeMs*/) {
    // No frame ran, so no time passes: the clock stays where the pause began.
}

} // namespace bv
