#include "engine/headless/HeadlessPlatform.h"

#include "engine/Clock.h"
#include "engine/headless/HeadlessSound.h"

namespace bv {

namespace {

// The nearest whole cell, halves away from zero as std::lround gives it, or
// -1 when that is outside 0 .. count - 1 (NaN included). Done here rather
// than with the library call: every cell of every frame comes through.
long nearestCell(float value, int count) {
    const double exact = value;
    if (!(exact > -0.5 && exact < static_cast<double>(count) - 0.5)) {
        return -1;
    }
    return static_cast<long>(exact + 0.5);
}

} // namespace

HeadlessPlatform& HeadlessPlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static HeadlessPlatform* headless = new HeadlessPlatform();
    return *headless;
}

HeadlessPlatform::HeadlessPlatform()
    : open(false), columns(0), rows(0), cellWidth(1), cellHeight(1), framesShown(0) {}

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
    return columns;
}

int HeadlessPlatform::getRows() const {
    return rows;
}

std::size_t HeadlessPlatform::indexOf(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
}

ScreenCell HeadlessPlatform::getCell(int column, int row) const {
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        return ScreenCell();
    }
    return shown[indexOf(column, row)];
}

std::string HeadlessPlatform::getLine(int row) const {
    if (row < 0 || row >= rows) {
        return "";
    }
    std::string line(static_cast<std::size_t>(columns), ' ');
    for (int column = 0; column < columns; ++column) {
        line[static_cast<std::size_t>(column)] = shown[indexOf(column, row)].character;
    }
    return line;
}

std::vector<std::string> HeadlessPlatform::getLines() const {
    std::vector<std::string> lines;
    for (int row = 0; row < rows; ++row) {
        lines.push_back(getLine(row));
    }
    return lines;
}

std::string HeadlessPlatform::getText() const {
    std::string text;
    for (int row = 0; row < rows; ++row) {
        text += getLine(row);
        text += '\n';
    }
    return text;
}

unsigned long long HeadlessPlatform::getFramesShown() const {
    return framesShown;
}

// --- The platform -----------------------------------------------------------

PlatformType HeadlessPlatform::getType() const {
    return PlatformType::HEADLESS;
}

int HeadlessPlatform::openWindow(const WindowSettings& settings, std::string& /*error*/) {
    columns = settings.columns;
    rows = settings.rows;
    cellWidth = static_cast<float>(settings.pictureWidth) / static_cast<float>(columns);
    cellHeight = static_cast<float>(settings.pictureHeight) / static_cast<float>(rows);
    drawing.assign(static_cast<std::size_t>(columns * rows), ScreenCell());
    shown = drawing;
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

GlyphBox HeadlessPlatform::getGlyph(unsigned char /*character*/, unsigned int size) {
    // No font is rasterised: every glyph fills its cell from the top.
    GlyphBox box;
    box.top = -static_cast<float>(size);
    box.width = cellWidth;
    box.height = cellHeight;
    return box;
}

void HeadlessPlatform::draw(const FrameBatch& batch) {
    for (std::size_t i = 0; i < batch.cellCount; ++i) {
        const CellDrawing& cell = batch.cells[i];
        const long column = nearestCell(cell.column, columns);
        const long row = nearestCell(cell.row, rows);
        if (column < 0 || row < 0) {
            continue;
        }
        // Later drawings cover earlier ones, as on a window.
        drawing[indexOf(static_cast<int>(column), static_cast<int>(row))] =
            ScreenCell{cell.character, cell.foreground, cell.background};
    }
}

void HeadlessPlatform::display() {
    // The drawing buffer is cleared before anything is drawn into it again.
    shown.swap(drawing);
    ++framesShown;
}

void HeadlessPlatform::clear(unsigned int color) {
    ScreenCell blank;
    blank.background = color;
    drawing.assign(drawing.size(), blank);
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
