#include "engine/headless/HeadlessPlatform.h"

#include "engine/Clock.h"
#include "engine/headless/HeadlessSound.h"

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

HeadlessPlatform::HeadlessPlatform()
    : open(false), cellWidth(1), cellHeight(1), framesShown(0),
      threadsAvailable(BUILD_HAS_THREADS) {}

// --- Injected input ---------------------------------------------------------

void HeadlessPlatform::inject(PlatformEvent event) {
    pending.push_back(event);
}

void HeadlessPlatform::pressKey(Keyboard::Key key) {
    PlatformEvent event;
    event.type = PlatformEvent::KEY_PRESSED;
    event.key = key;
    inject(event);
}

void HeadlessPlatform::releaseKey(Keyboard::Key key) {
    PlatformEvent event;
    event.type = PlatformEvent::KEY_RELEASED;
    event.key = key;
    inject(event);
}

void HeadlessPlatform::tapKey(Keyboard::Key key) {
    pressKey(key);
    releaseKey(key);
}

void HeadlessPlatform::moveMouse(Vector cell) {
    PlatformEvent event;
    event.type = PlatformEvent::MOUSE_MOVED;
    // The input manager takes picture pixels, as a window reports them.
    event.x = cell.getX() * cellWidth;
    event.y = cell.getY() * cellHeight;
    inject(event);
}

void HeadlessPlatform::pressMouseButton(Mouse::Button button) {
    PlatformEvent event;
    event.type = PlatformEvent::MOUSE_PRESSED;
    event.button = button;
    inject(event);
}

void HeadlessPlatform::releaseMouseButton(Mouse::Button button) {
    PlatformEvent event;
    event.type = PlatformEvent::MOUSE_RELEASED;
    event.button = button;
    inject(event);
}

void HeadlessPlatform::loseFocus() {
    PlatformEvent event;
    event.type = PlatformEvent::FOCUS_LOST;
    inject(event);
}

void HeadlessPlatform::gainFocus() {
    PlatformEvent event;
    event.type = PlatformEvent::FOCUS_GAINED;
    inject(event);
}

void HeadlessPlatform::requestClose() {
    PlatformEvent event;
    event.type = PlatformEvent::CLOSED;
    inject(event);
}

std::size_t HeadlessPlatform::getPendingInputCount() const {
    return pending.size();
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
    threadsAvailable = available && BUILD_HAS_THREADS;
}

bool HeadlessPlatform::hasThreads() const {
    return threadsAvailable;
}

// --- The platform -----------------------------------------------------------

PlatformType HeadlessPlatform::getType() const {
    return PlatformType::HEADLESS;
}

int HeadlessPlatform::openWindow(const WindowSettings& settings, std::string& /*error*/) {
    cellWidth = static_cast<float>(settings.pictureWidth) / static_cast<float>(settings.columns);
    cellHeight = static_cast<float>(settings.pictureHeight) / static_cast<float>(settings.rows);
    screen.resize(settings.columns, settings.rows);
    pending.clear();
    framesShown = 0;
    open = true;
    Clock::startManualTime();
    return 0;
}

void HeadlessPlatform::closeWindow() {
    if (!open) {
        return;
    }
    open = false;
    pending.clear();
    Clock::stopManualTime();
}

void HeadlessPlatform::setWindowTitle(const std::string& /*title*/) {}

void HeadlessPlatform::setKeyRepeat(bool /*enabled*/) {}

bool HeadlessPlatform::pollEvent(PlatformEvent& event) {
    if (pending.empty()) {
        return false;
    }
    event = pending.front();
    pending.pop_front();
    return true;
}

int HeadlessPlatform::fitPictureToWindow() {
    return open ? 0 : -1;
}

int HeadlessPlatform::setFullscreen(bool /*fullscreen*/) {
    // The cells are the same full screen or not, so there is nothing to do.
    return open ? 0 : -1;
}

GlyphBox HeadlessPlatform::getGlyph(unsigned char /*character*/, unsigned int size) {
    return wholeCellGlyph(size, cellWidth, cellHeight);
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

std::unique_ptr<PlatformSound> HeadlessPlatform::makeSound() {
    return std::make_unique<HeadlessSound>();
}

std::unique_ptr<PlatformSound> HeadlessPlatform::makeMusic() {
    return std::make_unique<HeadlessSound>();
}

void HeadlessPlatform::endFrame(int frameTimeMs, int /*sleepMs*/, bool /*paced*/) {
    // No waiting: the engine's time moves on by exactly one frame.
    Clock::advanceManualTime(static_cast<long long>(frameTimeMs) * 1000);
}

} // namespace bv
