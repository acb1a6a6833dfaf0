#include "engine/DisplayManager.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/Camera.h"
#include "engine/CameraManager.h"
#include "engine/HeapMemory.h"
#include "engine/WindowFit.h"

namespace bv {

namespace {

// Drawn for every value outside the colour table, UNDEFINED_COLOR included:
// a brown that no table entry uses, so a missing colour is easy to spot.
const sf::Color UNDEFINED_SF_COLOR(157, 105, 46, 255);

// Indexed by bv::Color 0 .. 10; CUSTOM_COLOR (11) is looked up separately.
const sf::Color COLOR_TABLE[] = {
    sf::Color(0, 0, 0),       // BLACK
    sf::Color(255, 0, 0),     // RED
    sf::Color(0, 255, 0),     // GREEN
    sf::Color(255, 255, 0),   // YELLOW
    sf::Color(255, 158, 0),   // ORANGE
    sf::Color(135, 95, 0),    // BROWN
    sf::Color(0, 0, 255),     // BLUE
    sf::Color(128, 0, 128),   // PURPLE
    sf::Color(255, 0, 255),   // MAGENTA
    sf::Color(0, 255, 255),   // CYAN
    sf::Color(255, 255, 255), // WHITE
};
constexpr int TABLE_COLORS = static_cast<int>(sizeof(COLOR_TABLE) / sizeof(COLOR_TABLE[0]));

sf::Color unpackColor(unsigned int packed) {
    return sf::Color(static_cast<sf::Uint8>(packed >> 24), static_cast<sf::Uint8>(packed >> 16),
                     static_cast<sf::Uint8>(packed >> 8), static_cast<sf::Uint8>(packed));
}

// Table colours other than CUSTOM_COLOR, which the caller resolves.
sf::Color tableColor(Color color) {
    if (color >= 0 && color < TABLE_COLORS) {
        return COLOR_TABLE[color];
    }
    return UNDEFINED_SF_COLOR;
}

void appendQuad(sf::VertexArray& vertices, float left, float top, float right, float bottom,
                sf::Color color, float texLeft, float texTop, float texRight, float texBottom) {
    const sf::Vertex topLeft(sf::Vector2f(left, top), color, sf::Vector2f(texLeft, texTop));
    const sf::Vertex topRight(sf::Vector2f(right, top), color, sf::Vector2f(texRight, texTop));
    const sf::Vertex bottomLeft(sf::Vector2f(left, bottom), color,
                                sf::Vector2f(texLeft, texBottom));
    const sf::Vertex bottomRight(sf::Vector2f(right, bottom), color,
                                 sf::Vector2f(texRight, texBottom));
    vertices.append(topLeft);
    vertices.append(topRight);
    vertices.append(bottomLeft);
    vertices.append(bottomLeft);
    vertices.append(topRight);
    vertices.append(bottomRight);
}

} // namespace

DisplayManager::DisplayManager()
    : window(nullptr), horizontalPixels(0), verticalPixels(0), horizontal(0), vertical(0),
      windowBackgroundColor(sf::Color::Black), customColor(0), customSfColor(sf::Color::Black),
      customWindowBackgroundColor(0), customWindowBackgroundSfColor(sf::Color::Black),
      backgroundColor(BLACK), applyCamera(true), vertices(sf::Triangles), characterSize(0),
      glyphCacheSize(0), pictureScaled(false) {
    setType("DisplayManager");
}

DisplayManager::~DisplayManager() {
    destroyWindow();
}

DisplayManager& DisplayManager::getInstance() {
    static DisplayManager displayManager;
    return displayManager;
}

void DisplayManager::destroyWindow() {
    if (window == nullptr) {
        return;
    }
    if (window->isOpen()) {
        window->close();
    }
    delete window;
    window = nullptr;
}

int DisplayManager::startUp() {
    if (window != nullptr) {
        return 0;
    }
    startUpError.clear();
    horizontalPixels = WINDOW_HORIZONTAL_PIXELS_DEFAULT;
    verticalPixels = WINDOW_VERTICAL_PIXELS_DEFAULT;
    horizontal = WINDOW_HORIZONTAL_CHARS_DEFAULT;
    vertical = WINDOW_VERTICAL_CHARS_DEFAULT;
    windowTitle = WINDOW_TITLE_DEFAULT;
    fontFile = FONT_FILE_DEFAULT;
    windowBackgroundColor = sf::Color::Black;
    backgroundColor = BLACK;
    customWindowBackgroundColor = RGBAToUInt32ColorConverter(0, 0, 0, 255);
    // The unpacked form too: a custom background from before a restart must
    // not come back with setBackgroundColor(CUSTOM_COLOR).
    customWindowBackgroundSfColor = sf::Color::Black;
    // Nor may a custom foreground paint glyphs in the next run.
    customColor = 0;
    customSfColor = sf::Color::Black;
    applyCamera = true;

#if defined(__linux__)
    // Without an X display the window library aborts the whole process;
    // refusing here lets the caller report why instead.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        startUpError = "no display to open the window on (DISPLAY is not set)";
        horizontalPixels = verticalPixels = horizontal = vertical = 0;
        return -1;
    }
#endif

    // The software renderer's per-frame buffers stay in the process.
    keepFreedMemoryForReuse();
    PixelRect placement;
    {
        // Asking for the desktop's size opens and closes the connection to
        // the display. An X server whose last client leaves resets, and a
        // virtual one with no other client then refuses the window's own
        // connection that follows at once; this context keeps the
        // connection open until the window holds it.
        const sf::Context keepDisplayOpen;
        // A screen smaller than the picture gets a smaller window of the
        // same shape; the view (fitViewToWindow) scales the picture into it.
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        placement =
            fitWindowToDesktop(static_cast<int>(desktop.width), static_cast<int>(desktop.height),
                               horizontalPixels, verticalPixels);
        window = new sf::RenderWindow(
            sf::VideoMode(static_cast<unsigned int>(placement.width),
                          static_cast<unsigned int>(placement.height), 32),
            sf::String(windowTitle), sf::Style::Default, sf::ContextSettings());
    }
    // The library centres a new window using the screen's width for both
    // directions, which pushes it down and off any landscape screen.
    window->setPosition(sf::Vector2i(placement.left, placement.top));
    window->setMouseCursorVisible(false);
    window->setVerticalSyncEnabled(true);

    if (!font.loadFromFile(fontFile)) {
        startUpError = "could not open font file " + fontFile;
        destroyWindow();
        horizontalPixels = verticalPixels = horizontal = vertical = 0;
        return -1;
    }
    if (Manager::startUp() < 0) {
        startUpError = "the display manager could not be started";
        destroyWindow();
        font = sf::Font();
        horizontalPixels = verticalPixels = horizontal = vertical = 0;
        return -1;
    }
    fitViewToWindow();
    return 0;
}

int DisplayManager::fitViewToWindow() {
    if (!isStarted() || window == nullptr) {
        return -1;
    }
    const sf::Vector2u size = window->getSize();
    if (size.x == 0 || size.y == 0) {
        // A minimised window has nothing to fit; it keeps its view.
        return 0;
    }
    const float width = static_cast<float>(size.x);
    const float height = static_cast<float>(size.y);
    const PixelRect area = letterboxViewport(static_cast<int>(size.x), static_cast<int>(size.y),
                                             horizontalPixels, verticalPixels);
    // The game always draws in the picture's own pixels; only the viewport,
    // the part of the window the picture fills, follows the window's size.
    sf::View view(sf::FloatRect(0, 0, static_cast<float>(horizontalPixels),
                                static_cast<float>(verticalPixels)));
    view.setViewport(sf::FloatRect(
        static_cast<float>(area.left) / width, static_cast<float>(area.top) / height,
        static_cast<float>(area.width) / width, static_cast<float>(area.height) / height));
    window->setView(view);
    pictureScaled = area.width != horizontalPixels || area.height != verticalPixels;
    return 0;
}

void DisplayManager::shutDown() {
    destroyWindow();
    vertices.clear();
    font = sf::Font();
    glyphCached.reset();
    horizontalPixels = 0;
    verticalPixels = 0;
    horizontal = 0;
    vertical = 0;
    windowTitle.clear();
    fontFile.clear();
    windowBackgroundColor = sf::Color::Black;
    pictureScaled = false;
    Manager::shutDown();
}

const sf::Glyph& DisplayManager::glyphFor(unsigned char ch) const {
    if (glyphCacheSize != characterSize) {
        glyphCached.reset();
        glyphCacheSize = characterSize;
    }
    if (!glyphCached.test(ch)) {
        glyphCache[ch] = font.getGlyph(ch, characterSize, true, 0);
        glyphCached.set(ch);
    }
    return glyphCache[ch];
}

sf::Color DisplayManager::foregroundColor(Color color) const {
    if (color == CUSTOM_COLOR) {
        return customSfColor;
    }
    return tableColor(color);
}

int DisplayManager::drawCh(Vector pos, char ch, Color color) const {
    if (!isStarted()) {
        return -1;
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
    const float w = static_cast<float>(horizontalPixels) / static_cast<float>(horizontal);
    const float h = static_cast<float>(verticalPixels) / static_cast<float>(vertical);
    const float px = x * w;
    const float py = y * h;

    // The background quad samples texel (1, 1), inside the white square every
    // font texture page keeps at its corner, so it shows its vertex colour flat
    // and the whole frame stays on one texture and one draw call.
    const float left = px - w / 10;
    const float top = py - h / 5;
    appendQuad(vertices, left, top, left + w, top + h, windowBackgroundColor, 1, 1, 1, 1);

    characterSize = static_cast<unsigned int>(2 * std::min(w, h));
    if (ch == ' ' || ch == '\t' || ch == '\n') {
        return 0;
    }
    const sf::Color foreground = foregroundColor(color);
    const sf::Glyph& glyph = glyphFor(static_cast<unsigned char>(ch));
    const float baseline = py + static_cast<float>(characterSize);
    const sf::FloatRect& bounds = glyph.bounds;
    const sf::IntRect& rect = glyph.textureRect;
    // Widened by a pixel on every side so the smoothed glyph edges are not cut.
    appendQuad(vertices, px + bounds.left - 1, baseline + bounds.top - 1,
               px + bounds.left + bounds.width + 1, baseline + bounds.top + bounds.height + 1,
               foreground, static_cast<float>(rect.left - 1), static_cast<float>(rect.top - 1),
               static_cast<float>(rect.left + rect.width + 1),
               static_cast<float>(rect.top + rect.height + 1));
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
    if (!isStarted() || window == nullptr) {
        return -1;
    }
    if (vertices.getVertexCount() == 0) {
        return 0;
    }
    sf::RenderStates states;
    states.blendMode = sf::BlendAlpha;
    states.transform = sf::Transform::Identity;
    // At the picture's own size glyphs are drawn at the size they were
    // rasterised, so nearest sampling loses nothing and costs far less than
    // smoothing on a software renderer (about a third of a full frame's fill
    // time under Mesa's llvmpipe). A scaled picture needs smoothing, or thin
    // strokes drop out. The font re-enables smoothing whenever its page
    // grows, so it is set here.
    const sf::Texture& glyphs = font.getTexture(characterSize);
    const_cast<sf::Texture&>(glyphs).setSmooth(pictureScaled);
    states.texture = &glyphs;
    window->draw(vertices, states);
    // clear() keeps the storage, so the next frame appends without allocating.
    vertices.clear();
    return 0;
}

int DisplayManager::swapBuffers() {
    if (!isStarted() || window == nullptr) {
        return -1;
    }
    flush();
    window->display();
    window->clear(windowBackgroundColor);
    return 0;
}

int DisplayManager::clear() const {
    if (!isStarted() || window == nullptr) {
        return -1;
    }
    vertices.clear();
    window->clear(windowBackgroundColor);
    return 0;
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

sf::RenderWindow* DisplayManager::getWindow() const {
    return isStarted() ? window : nullptr;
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
    customSfColor = unpackColor(color);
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
    customWindowBackgroundSfColor = unpackColor(color);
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
    return vertices.getVertexCount();
}

Vector DisplayManager::getQueuedVertexPosition(std::size_t index) const {
    if (index >= vertices.getVertexCount()) {
        return Vector(0, 0);
    }
    const sf::Vector2f& position = vertices[index].position;
    return Vector(position.x, position.y);
}

unsigned int DisplayManager::getQueuedVertexColor(std::size_t index) const {
    if (index >= vertices.getVertexCount()) {
        return 0;
    }
    const sf::Color& color = vertices[index].color;
    return RGBAToUInt32ColorConverter(color.r, color.g, color.b, color.a);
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
    switch (channel) {
    case RED_CHANNEL:
        return static_cast<unsigned char>((color >> 24) % 256);
    case GREEN_CHANNEL:
        return static_cast<unsigned char>((color >> 16) % 256);
    case BLUE_CHANNEL:
        return static_cast<unsigned char>((color >> 8) % 256);
    default:
        return static_cast<unsigned char>(color % 256);
    }
}

} // namespace bv
