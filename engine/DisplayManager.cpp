#include "engine/DisplayManager.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "engine/Camera.h"
#include "engine/CameraManager.h"
#include "engine/DataFile.h"
#include "engine/FileLocations.h"

namespace bv {

namespace {

constexpr unsigned int OPAQUE_BLACK = 0x000000FFu;
// Fonts with every script of the world in them stay under 30 MB.
constexpr std::uintmax_t MAX_FONT_FILE_BYTES = 64 * 1024 * 1024;
// A window icon is a few kilobytes; this is far past any.
constexpr std::uintmax_t MAX_ICON_FILE_BYTES = 16 * 1024 * 1024;
// Drawn for every value outside the colour table, UNDEFINED_COLOR included:
// a brown that no table entry uses, so a missing colour is easy to spot.
constexpr unsigned int UNDEFINED_PACKED_COLOR = 0x9D692EFFu; // 157, 105, 46

// Indexed by bv::Color 0 .. 10; CUSTOM_COLOR (11) is looked up separately.
constexpr unsigned int COLOR_TABLE[] = {
    0x000000FFu, // BLACK
    0xFF0000FFu, // RED
    0x00FF00FFu, // GREEN
    0xFFFF00FFu, // YELLOW
    0xFF9E00FFu, // ORANGE
    0x875F00FFu, // BROWN
    0x0000FFFFu, // BLUE
    0x800080FFu, // PURPLE
    0xFF00FFFFu, // MAGENTA
    0x00FFFFFFu, // CYAN
    0xFFFFFFFFu, // WHITE
};
constexpr int TABLE_COLORS = static_cast<int>(sizeof(COLOR_TABLE) / sizeof(COLOR_TABLE[0]));

// Table colours other than CUSTOM_COLOR, which the caller resolves.
unsigned int tableColor(Color color) {
    if (color >= 0 && color < TABLE_COLORS) {
        return COLOR_TABLE[color];
    }
    return UNDEFINED_PACKED_COLOR;
}

// The glyph size of a cell of w x h pixels: twice its shorter side, so the
// glyph's ascent reaches from the baseline to about the cell's top.
unsigned int glyphSizeOfCell(float w, float h) {
    return static_cast<unsigned int>(2 * std::min(w, h));
}

void appendQuad(std::vector<Vertex>& vertices, float left, float top, float right, float bottom,
                unsigned int color, float texLeft, float texTop, float texRight, float texBottom) {
    const ColorBytes bytes = unpackColor(color);
    Vertex corner;
    corner.r = bytes.r;
    corner.g = bytes.g;
    corner.b = bytes.b;
    corner.a = bytes.a;
    // A full map queues some 40,000 corners a frame: the quad is made here
    // and appended in one insert, a third of the time of six push_backs.
    Vertex quad[6] = {corner, corner, corner, corner, corner, corner};
    auto at = [&quad](int index, float x, float y, float u, float v) {
        quad[index].x = x;
        quad[index].y = y;
        quad[index].u = u;
        quad[index].v = v;
    };
    at(0, left, top, texLeft, texTop);
    at(1, right, top, texRight, texTop);
    at(2, left, bottom, texLeft, texBottom);
    at(3, left, bottom, texLeft, texBottom);
    at(4, right, top, texRight, texTop);
    at(5, right, bottom, texRight, texBottom);
    vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
}

} // namespace

DisplayManager::DisplayManager()
    : platform(nullptr), horizontalPixels(0), verticalPixels(0), horizontal(0), vertical(0),
      windowBackgroundColor(OPAQUE_BLACK), customColor(0), customSfColor(OPAQUE_BLACK),
      customWindowBackgroundColor(0), customWindowBackgroundSfColor(OPAQUE_BLACK),
      backgroundColor(BLACK), applyCamera(true), configuredTitle(WINDOW_TITLE_DEFAULT),
      fullscreen(false), fullscreenToggleKey(false), digesting(false), queueing(true), characterSize(0),
      glyphCacheSize(0) {
    setType("DisplayManager");
}

DisplayManager::~DisplayManager() {
    if (platform != nullptr) {
        platform->closeWindow();
    }
}

DisplayManager& DisplayManager::getInstance() {
    static DisplayManager displayManager;
    return displayManager;
}

void DisplayManager::forgetSizes() {
    horizontalPixels = verticalPixels = horizontal = vertical = 0;
}

int DisplayManager::startUp() {
    if (platform != nullptr) {
        return 0;
    }
    startUpError.clear();
    horizontalPixels = WINDOW_HORIZONTAL_PIXELS_DEFAULT;
    verticalPixels = WINDOW_VERTICAL_PIXELS_DEFAULT;
    horizontal = WINDOW_HORIZONTAL_CHARS_DEFAULT;
    vertical = WINDOW_VERTICAL_CHARS_DEFAULT;
    windowTitle = configuredTitle;
    fontFile = FONT_FILE_DEFAULT;
    windowBackgroundColor = OPAQUE_BLACK;
    backgroundColor = BLACK;
    customWindowBackgroundColor = RGBAToUInt32ColorConverter(0, 0, 0, 255);
    // Nothing of a previous run's colours comes back: not the custom
    // background with setBackgroundColor(CUSTOM_COLOR), nor the custom
    // foreground on glyphs.
    customWindowBackgroundSfColor = OPAQUE_BLACK;
    customColor = 0;
    customSfColor = OPAQUE_BLACK;
    applyCamera = true;
    glyphCached.reset();

    Platform* chosen = resolvePlatform(startUpError);
    if (chosen == nullptr) {
        forgetSizes();
        return -1;
    }
    WindowSettings settings;
    settings.title = windowTitle;
    settings.pictureWidth = horizontalPixels;
    settings.pictureHeight = verticalPixels;
    settings.columns = horizontal;
    settings.rows = vertical;
    settings.glyphSize = glyphSizeOfCell(settings.cellWidth(), settings.cellHeight());
    settings.fullscreen = fullscreen;
    settings.fontPath = FileLocations::getInstance().findDataFile(fontFile);
    // The platform's font library opens the file itself: something there
    // that is no font (a FIFO would block it for good) is refused first. A
    // missing font is the platform's to report; one without fonts needs none.
    std::string fontProblem;
    if (DataFile::inspect(settings.fontPath, MAX_FONT_FILE_BYTES, fontProblem) ==
        DataFile::REFUSED) {
        startUpError = "cannot use the font file: " + fontProblem;
        forgetSizes();
        return -1;
    }
    // The icon is looked at the same way; a window goes without one it
    // cannot use.
    if (!configuredIcon.empty()) {
        const std::string icon = FileLocations::getInstance().findDataFile(configuredIcon);
        std::string iconProblem;
        if (DataFile::inspect(icon, MAX_ICON_FILE_BYTES, iconProblem) == DataFile::OPEN) {
            settings.iconPath = icon;
        }
    }
    if (chosen->openWindow(settings, startUpError) != 0) {
        forgetSizes();
        return -1;
    }
    if (Manager::startUp() < 0) {
        startUpError = "the display manager could not be started";
        chosen->closeWindow();
        forgetSizes();
        return -1;
    }
    platform = chosen;
    setRunningPlatform(platform);
    fitViewToWindow();
    return 0;
}

int DisplayManager::fitViewToWindow() {
    if (!isStarted() || platform == nullptr) {
        return -1;
    }
    return platform->fitPictureToWindow();
}

void DisplayManager::shutDown() {
    if (platform != nullptr) {
        platform->closeWindow();
        platform = nullptr;
        setRunningPlatform(nullptr);
    }
    vertices.clear();
    cells.clear();
    glyphCached.reset();
    forgetSizes();
    windowTitle.clear();
    fontFile.clear();
    windowBackgroundColor = OPAQUE_BLACK;
    Manager::shutDown();
}

const GlyphBox& DisplayManager::glyphFor(unsigned char ch) const {
    if (glyphCacheSize != characterSize) {
        glyphCached.reset();
        glyphCacheSize = characterSize;
    }
    if (!glyphCached.test(ch)) {
        glyphCache[ch] = platform->getGlyph(ch, characterSize);
        glyphCached.set(ch);
    }
    return glyphCache[ch];
}

unsigned int DisplayManager::foregroundColor(Color color) const {
    if (color == CUSTOM_COLOR) {
        return customSfColor;
    }
    return tableColor(color);
}

int DisplayManager::drawCh(Vector pos, char ch, Color color) const {
    if (!isStarted()) {
        return -1;
    }
    if (!queueing) {
        return 0;
    }
    if (applyCamera) {
        CameraManager& cameras = CameraManager::getInstance();
        if (!cameras.isEmpty()) {
            const Camera* camera = cameras.getCurrentCamera();
            if (camera != nullptr) {
                pos = pos - camera->getCameraPos();
            }
        }
    }
    const float x = pos.getX();
    const float y = pos.getY();
    // Inclusive upper bounds: the column and row just past the grid still
    // queue, so text sliding off the edge does not vanish a cell early.
    if (!(x >= 0 && x <= static_cast<float>(horizontal) && y >= 0 &&
          y <= static_cast<float>(vertical))) {
        return 0;
    }
    const float w = cellSize(horizontalPixels, horizontal);
    const float h = cellSize(verticalPixels, vertical);
    const float px = x * w;
    const float py = y * h;

    // The background quad samples texel (1, 1), inside the white square every
    // platform's glyph texture keeps at its corner, so it shows its vertex
    // colour flat and the whole frame stays on one texture and one draw call.
    const float left = px - w / 10;
    const float top = py - h / 5;
    appendQuad(vertices, left, top, left + w, top + h, windowBackgroundColor, 1, 1, 1, 1);

    characterSize = glyphSizeOfCell(w, h);
    const unsigned int foreground = foregroundColor(color);
    const bool blank = ch == ' ' || ch == '\t' || ch == '\n';
    cells.push_back(CellDrawing{x, y, blank ? ' ' : ch, foreground, windowBackgroundColor});
    if (blank) {
        return 0;
    }
    const GlyphBox& glyph = glyphFor(static_cast<unsigned char>(ch));
    const float baseline = py + static_cast<float>(characterSize);
    // Widened by a pixel on every side so the smoothed glyph edges are not cut.
    appendQuad(vertices, px + glyph.left - 1, baseline + glyph.top - 1,
               px + glyph.left + glyph.width + 1, baseline + glyph.top + glyph.height + 1,
               foreground, static_cast<float>(glyph.textureLeft - 1),
               static_cast<float>(glyph.textureTop - 1),
               static_cast<float>(glyph.textureLeft + glyph.textureWidth + 1),
               static_cast<float>(glyph.textureTop + glyph.textureHeight + 1));
    return 0;
}

int DisplayManager::drawString(Vector pos, std::string str, Justification just, Color color,
                               HeightAllignment valign) const {
    if (str.empty()) {
        return 0;
    }
    // Every newline ends a line, so a non-empty string holds one line more
    // than it has newlines (a trailing newline adds an empty last line).
    const std::string_view text(str);
    const int lineCount = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

    float row = pos.getY();
    if (valign == MIDDLE_ALIGNED) {
        row -= static_cast<float>(lineCount / 2);
    } else if (valign == BOTTOM_ALIGNED) {
        row -= static_cast<float>(lineCount);
    }

    int result = 0;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const int length = static_cast<int>(lineEnd - lineStart);
        float column = pos.getX();
        if (just == CENTER_JUSTIFIED) {
            column -= static_cast<float>(length / 2);
        } else if (just == RIGHT_JUSTIFIED) {
            column -= static_cast<float>(length);
        }
        for (int i = 0; i < length; ++i) {
            result = drawCh(Vector(column + static_cast<float>(i), row),
                            text[lineStart + static_cast<std::size_t>(i)], color);
        }
        row += 1;
        lineStart = lineEnd + 1;
    }
    return result;
}

int DisplayManager::flush() const {
    if (!isStarted() || platform == nullptr) {
        return -1;
    }
    if (vertices.empty()) {
        return 0;
    }
    if (digesting) {
        for (const CellDrawing& cell : cells) {
            drawDigest.addFloat(cell.column);
            drawDigest.addFloat(cell.row);
            drawDigest.add(static_cast<unsigned char>(cell.character));
            drawDigest.add(cell.foreground);
            drawDigest.add(cell.background);
        }
    }
    FrameBatch batch;
    batch.vertices = vertices.data();
    batch.vertexCount = vertices.size();
    batch.cells = cells.data();
    batch.cellCount = cells.size();
    batch.glyphSize = characterSize;
    platform->draw(batch);
    // clear() keeps the storage, so the next frame appends without allocating.
    vertices.clear();
    cells.clear();
    return 0;
}

int DisplayManager::swapBuffers() {
    if (!isStarted() || platform == nullptr) {
        return -1;
    }
    flush();
    platform->display();
    platform->clear(windowBackgroundColor);
    return 0;
}

int DisplayManager::clear() const {
    if (!isStarted() || platform == nullptr) {
        return -1;
    }
    vertices.clear();
    cells.clear();
    platform->clear(windowBackgroundColor);
    return 0;
}

void DisplayManager::setQueueing(bool enabled) {
    queueing = enabled;
}

void DisplayManager::startDrawDigest() {
    digesting = true;
    drawDigest = StateHash();
}

std::uint32_t DisplayManager::takeDrawDigest() {
    digesting = false;
    return drawDigest.value();
}

int DisplayManager::getHorizontal() const {
    return isStarted() ? horizontal : -1;
}
int DisplayManager::getVertical() const {
    return isStarted() ? vertical : -1;
}
int DisplayManager::getHorizontalPixels() const {
    return isStarted() ? horizontalPixels : -1;
}
int DisplayManager::getVerticalPixels() const {
    return isStarted() ? verticalPixels : -1;
}

int DisplayManager::setApplyCamera(bool apply) {
    if (!isStarted()) {
        return -1;
    }
    applyCamera = apply;
    return 0;
}

int DisplayManager::getApplyCamera() const {
    if (!isStarted()) {
        return -1;
    }
    return applyCamera ? 1 : 0;
}

int DisplayManager::setCustomColor(unsigned int color) {
    if (!isStarted()) {
        return 0;
    }
    customColor = color;
    customSfColor = color;
    return 1;
}

unsigned int DisplayManager::getCustomColor() const {
    return isStarted() ? customColor : 0;
}

int DisplayManager::setBackgroundColor(Color color) {
    if (!isStarted()) {
        return 0;
    }
    backgroundColor = color;
    windowBackgroundColor =
        color == CUSTOM_COLOR ? customWindowBackgroundSfColor : tableColor(color);
    clear();
    return 1;
}

Color DisplayManager::getBackgroundColor() const {
    return isStarted() ? backgroundColor : UNDEFINED_COLOR;
}

int DisplayManager::setCustomBackgroundColor(unsigned int color) {
    if (!isStarted()) {
        return 0;
    }
    customWindowBackgroundColor = color;
    customWindowBackgroundSfColor = color;
    // The visible background only changes with setBackgroundColor(CUSTOM_COLOR).
    clear();
    return 1;
}

unsigned int DisplayManager::getCustomWindowBackgroundColor() const {
    return isStarted() ? customWindowBackgroundColor : 0;
}

std::string DisplayManager::getStartUpError() const {
    return startUpError;
}

std::size_t DisplayManager::getQueuedVertexCount() const {
    return vertices.size();
}

Vector DisplayManager::getQueuedVertexPosition(std::size_t index) const {
    if (index >= vertices.size()) {
        return Vector(0, 0);
    }
    return Vector(vertices[index].x, vertices[index].y);
}

unsigned int DisplayManager::getQueuedVertexColor(std::size_t index) const {
    if (index >= vertices.size()) {
        return 0;
    }
    const Vertex& vertex = vertices[index];
    return RGBAToUInt32ColorConverter(vertex.r, vertex.g, vertex.b, vertex.a);
}

int DisplayManager::setWindowTitle(std::string title) {
    if (title.empty()) {
        return -1;
    }
    configuredTitle = std::move(title);
    if (isStarted() && platform != nullptr) {
        windowTitle = configuredTitle;
        platform->setWindowTitle(windowTitle);
    }
    return 0;
}

std::string DisplayManager::getWindowTitle() const {
    return configuredTitle;
}

void DisplayManager::setWindowIcon(std::string file) {
    configuredIcon = std::move(file);
}

std::string DisplayManager::getWindowIcon() const {
    return configuredIcon;
}

int DisplayManager::setFullscreen(bool fullScreen) {
    if (isStarted() && platform != nullptr && platform->setFullscreen(fullScreen) != 0) {
        return -1;
    }
    fullscreen = fullScreen;
    return 0;
}

bool DisplayManager::isFullscreen() const {
    return fullscreen;
}

int DisplayManager::toggleFullscreen() {
    return setFullscreen(!fullscreen);
}

void DisplayManager::setFullscreenToggleKey(bool enabled) {
    fullscreenToggleKey = enabled;
}

bool DisplayManager::getFullscreenToggleKey() const {
    return fullscreenToggleKey;
}

unsigned int DisplayManager::getColorValue(Color color) const {
    return foregroundColor(color);
}

float charWidth() {
    const DisplayManager& display = DisplayManager::getInstance();
    return static_cast<float>(display.getHorizontalPixels()) /
           static_cast<float>(display.getHorizontal());
}

float charHeight() {
    const DisplayManager& display = DisplayManager::getInstance();
    return static_cast<float>(display.getVerticalPixels()) /
           static_cast<float>(display.getVertical());
}

Vector spacesToPixels(Vector spaces) {
    return Vector(spaces.getX() * charWidth(), spaces.getY() * charHeight());
}

Vector pixelsToSpaces(Vector pixels) {
    return Vector(pixels.getX() / charWidth(), pixels.getY() / charHeight());
}

unsigned int RGBAToUInt32ColorConverter(unsigned char r, unsigned char g, unsigned char b,
                                        unsigned char a) {
    return static_cast<unsigned int>(r) << 24 | static_cast<unsigned int>(g) << 16 |
           static_cast<unsigned int>(b) << 8 | static_cast<unsigned int>(a);
}

unsigned char extractInt32ColorChannel(unsigned int color, channelToExtract channel) {
    const ColorBytes bytes = unpackColor(color);
    switch (channel) {
    case RED_CHANNEL:
        return bytes.r;
    case GREEN_CHANNEL:
        return bytes.g;
    case BLUE_CHANNEL:
        return bytes.b;
    default:
        return bytes.a;
    }
}

} // namespace bv
