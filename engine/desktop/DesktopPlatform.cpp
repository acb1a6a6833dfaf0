#include "engine/desktop/DesktopPlatform.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>

#include "engine/Color.h"
#include "engine/HeapMemory.h"
#include "engine/InputManager.h"
#include "engine/WindowFit.h"
#include "engine/desktop/DesktopMusic.h"
#include "engine/desktop/DesktopSound.h"
#include "engine/desktop/X11WindowState.h"

namespace bv {

namespace {

// The display's queue is handed to SFML as it stands.
static_assert(sizeof(Vertex) == sizeof(sf::Vertex));
static_assert(offsetof(Vertex, x) == offsetof(sf::Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(sf::Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(sf::Vertex, texCoords));

sf::Color sfmlColor(unsigned int packed) {
    const ColorBytes bytes = unpackColor(packed);
    return sf::Color(bytes.r, bytes.g, bytes.b, bytes.a);
}

Mouse::Button engineButton(sf::Mouse::Button button) {
    switch (button) {
    case sf::Mouse::Left:
        return Mouse::LEFT;
    case sf::Mouse::Right:
        return Mouse::RIGHT;
    case sf::Mouse::Middle:
        return Mouse::MIDDLE;
    default:
        return Mouse::UNDEFINED_MOUSE_BUTTON;
    }
}

} // namespace

DesktopPlatform& DesktopPlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static DesktopPlatform* desktop = new DesktopPlatform();
    return *desktop;
}

// Called by the build's list of platforms (engine/desktop/platform.cmake).
void registerDesktopPlatform() {
    registerPlatform(PlatformType::DESKTOP,
                     []() -> Platform& { return DesktopPlatform::getInstance(); });
}

DesktopPlatform::DesktopPlatform()
    : Platform(PlatformType::DESKTOP), fullscreen(false), windowedMaximised(false),
      presentation(Presentation::PICTURE), cellShaderUse(CellShaderUse::WHEN_FASTER),
      cellsDrawnByShader(0), frameBegun(false), frameByShader(false) {}

int DesktopPlatform::open(const WindowSettings& settings, std::string& error) {
#if defined(__linux__)
    // Without an X display the window library aborts the whole process;
    // refusing here lets the caller report why instead.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        error = "no display to open the window on (DISPLAY is not set)";
        return -1;
    }
#endif
    picture.width = settings.pictureWidth;
    picture.height = settings.pictureHeight;
    picture.columns = settings.columns;
    picture.rows = settings.rows;
    picture.glyphSize = settings.glyphSize;
    title = settings.title;
    windowedSize = sf::Vector2u(0, 0);
    windowedPosition = sf::Vector2i(0, 0);
    windowedMaximised = false;
    loadIcon(settings.iconPath);

    // The software renderer's per-frame buffers stay in the process.
    keepFreedMemoryForReuse();
    createWindow(settings.fullscreen, windowedSize);
    if (!font.loadFromFile(settings.fontPath)) {
        error = "could not open font file " + settings.fontPath;
        close();
        return -1;
    }
    screenFrame.forgetGlyphs();
    // Made with the window: its textures and shader need the graphics
    // library's context, which needs a display.
    cellShader = std::make_unique<CellShader>();
    return 0;
}

void DesktopPlatform::createWindow(bool fullScreen, sf::Vector2u windowSize) {
    // Asking for the desktop's size opens and closes the connection to the
    // display, and so does closing the old window. An X server whose last
    // client leaves resets, and a virtual one with no other client then
    // refuses the window's own connection that follows at once; this context
    // keeps the connection open until the window holds it.
    const sf::Context keepDisplayOpen;
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    if (!window) {
        window = std::make_unique<sf::RenderWindow>();
    }
    fullscreen = fullScreen;
    if (fullscreen) {
        // The screen's own mode: nothing is switched, and the picture is
        // letterboxed into the whole screen like into any window.
        window->create(desktop, sf::String(title), sf::Style::Fullscreen, sf::ContextSettings());
    } else {
        // A large screen gets a whole multiple of the picture, a small one a
        // smaller window of the same shape (WindowFit).
        const int desktopWidth = static_cast<int>(desktop.width);
        const int desktopHeight = static_cast<int>(desktop.height);
        const PixelRect placement =
            windowSize.x > 0 && windowSize.y > 0
                ? centreOnDesktop(desktopWidth, desktopHeight, static_cast<int>(windowSize.x),
                                  static_cast<int>(windowSize.y))
                : fitWindowToDesktop(desktopWidth, desktopHeight, picture.width, picture.height);
        window->create(sf::VideoMode(static_cast<unsigned int>(placement.width),
                                     static_cast<unsigned int>(placement.height), 32),
                       sf::String(title), sf::Style::Default, sf::ContextSettings());
        // The library centres a new window using the screen's width for both
        // directions, which pushes it down and off any landscape screen.
        window->setPosition(sf::Vector2i(placement.left, placement.top));
    }
    applyWindowState();
}

void DesktopPlatform::applyWindowState() {
    // A window made anew starts with the library's defaults: a visible
    // pointer, repeating keys, no vertical sync.
    window->setMouseCursorVisible(false);
    window->setVerticalSyncEnabled(true);
    window->setKeyRepeatEnabled(getKeyRepeat());
    if (icon.getSize().x > 0) {
        window->setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
    }
}

void DesktopPlatform::loadIcon(const std::string& path) {
    icon = sf::Image();
    // A missing file is no error: the window keeps the system's icon. (SFML
    // reports a file it cannot read on standard error.)
    if (!path.empty() && std::ifstream(path).good() && !icon.loadFromFile(path)) {
        icon = sf::Image();
    }
}

void DesktopPlatform::rememberWindowPlace() {
    windowedSize = window->getSize();
    windowedPosition = window->getPosition();
    windowedMaximised = isWindowMaximised(window->getSystemHandle());
}

void DesktopPlatform::restoreWindowPlace() {
    // A window opened full screen has no place to go back to: it is centred.
    if (windowedSize.x == 0) {
        return;
    }
    // A maximised window is maximised again by the window manager, which
    // also puts it in its place; any other goes back where it was.
    if (windowedMaximised) {
        maximiseWindow(window->getSystemHandle());
    } else {
        window->setPosition(windowedPosition);
    }
}

void DesktopPlatform::close() {
    if (window) {
        if (window->isOpen()) {
            window->close();
        }
        window.reset();
    }
    font = sf::Font();
    screenFrame.forgetGlyphs();
    cellShader.reset();
    drawingChoice.restart();
    frameBegun = frameByShader = false;
    fullscreen = false;
    presentation = Presentation::PICTURE;
    screenGlyphSize = ScreenGlyphSize();
}

void DesktopPlatform::setWindowTitle(const std::string& newTitle) {
    title = newTitle;
    if (window) {
        window->setTitle(sf::String(title));
    }
}

void DesktopPlatform::applyKeyRepeat(bool enabled) {
    if (window) {
        window->setKeyRepeatEnabled(enabled);
    }
}

sf::RenderWindow* DesktopPlatform::getRenderWindow() const {
    return window.get();
}

bool DesktopPlatform::isFullscreen() const {
    return window != nullptr && fullscreen;
}

PixelRect DesktopPlatform::getPictureArea() const {
    return pictureArea;
}

ScreenGlyphSize DesktopPlatform::getScreenGlyphSize() const {
    return screenGlyphSize;
}

int DesktopPlatform::fitPictureToWindow() {
    if (!window) {
        return -1;
    }
    const sf::Vector2u size = window->getSize();
    if (size.x == 0 || size.y == 0) {
        // A minimised window has nothing to fit; it keeps its view.
        return 0;
    }
    const float width = static_cast<float>(size.x);
    const float height = static_cast<float>(size.y);
    pictureArea = letterboxViewport(static_cast<int>(size.x), static_cast<int>(size.y),
                                    picture.width, picture.height);
    const sf::FloatRect viewport(static_cast<float>(pictureArea.left) / width,
                                 static_cast<float>(pictureArea.top) / height,
                                 static_cast<float>(pictureArea.width) / width,
                                 static_cast<float>(pictureArea.height) / height);
    // The game always draws in the picture's own pixels; only the viewport,
    // the part of the window the picture fills, follows the window's size.
    pictureView.reset(
        sf::FloatRect(0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height)));
    pictureView.setViewport(viewport);
    screenView.reset(sf::FloatRect(0, 0, static_cast<float>(pictureArea.width),
                                   static_cast<float>(pictureArea.height)));
    screenView.setViewport(viewport);
    window->setView(pictureView);
    // Which way of drawing is faster depends on the window's size.
    drawingChoice.restart();

    if (pictureArea.width == picture.width && pictureArea.height == picture.height) {
        presentation = Presentation::PICTURE;
        screenGlyphSize = ScreenGlyphSize{picture.glyphSize, 0, true};
        return 0;
    }
    screenGlyphSize = ScreenFrame::glyphSizeForCellWidth(static_cast<float>(pictureArea.width) /
                                                         static_cast<float>(picture.columns));
    presentation = screenGlyphSize.size > 0 ? Presentation::SCREEN : Presentation::SCALED;
    return 0;
}

int DesktopPlatform::setFullscreen(bool fullScreen) {
    if (!window) {
        return -1;
    }
    if (fullScreen == fullscreen) {
        return 0;
    }
    if (fullScreen) {
        rememberWindowPlace();
    }
    createWindow(fullScreen, windowedSize);
    if (!fullScreen) {
        restoreWindowPlace();
    }
    // A window made anew cannot report the release of keys held down in the
    // old one: a focus loss releases them.
    queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
    return fitPictureToWindow();
}

PlatformEvent DesktopPlatform::translate(const sf::Event& sfEvent) const {
    PlatformEvent event;
    switch (sfEvent.type) {
    case sf::Event::Closed:
        event.type = PlatformEvent::CLOSED;
        break;
    case sf::Event::LostFocus:
        event.type = PlatformEvent::FOCUS_LOST;
        break;
    case sf::Event::GainedFocus:
        event.type = PlatformEvent::FOCUS_GAINED;
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        event.type = sfEvent.type == sf::Event::KeyPressed ? PlatformEvent::KEY_PRESSED
                                                           : PlatformEvent::KEY_RELEASED;
        event.key = SFKeycodeToBrevaneKeycode(sfEvent.key.code);
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        event.type = sfEvent.type == sf::Event::MouseButtonPressed ? PlatformEvent::MOUSE_PRESSED
                                                                   : PlatformEvent::MOUSE_RELEASED;
        event.button = engineButton(sfEvent.mouseButton.button);
        break;
    case sf::Event::MouseMoved: {
        // The window's pixels go through the view into the picture's pixels,
        // so a scaled or letterboxed window still reports the cell under the
        // pointer (outside the picture, a cell off the grid).
        event.type = PlatformEvent::MOUSE_MOVED;
        sf::Vector2f pixel(static_cast<float>(sfEvent.mouseMove.x),
                           static_cast<float>(sfEvent.mouseMove.y));
        if (window) {
            pixel = window->mapPixelToCoords(sf::Vector2i(sfEvent.mouseMove.x, sfEvent.mouseMove.y),
                                             pictureView);
        }
        event.x = pixel.x;
        event.y = pixel.y;
        break;
    }
    case sf::Event::Resized:
        event.type = PlatformEvent::RESIZED;
        break;
    default:
        break;
    }
    return event;
}

void DesktopPlatform::collectInput() {
    sf::Event sfEvent;
    while (window && window->pollEvent(sfEvent)) {
        queueEvent(translate(sfEvent));
    }
}

GlyphBox DesktopPlatform::getGlyph(unsigned char character, unsigned int size) {
    const sf::Glyph& glyph = font.getGlyph(character, size, true, 0);
    GlyphBox box;
    box.left = glyph.bounds.left;
    box.top = glyph.bounds.top;
    box.width = glyph.bounds.width;
    box.height = glyph.bounds.height;
    box.textureLeft = glyph.textureRect.left;
    box.textureTop = glyph.textureRect.top;
    box.textureWidth = glyph.textureRect.width;
    box.textureHeight = glyph.textureRect.height;
    return box;
}

void DesktopPlatform::draw(const FrameBatch& batch) {
    if (!window || batch.vertexCount == 0) {
        return;
    }
    if (!frameBegun) {
        frameBegun = true;
        frameStart = std::chrono::steady_clock::now();
    }
    sf::RenderStates states;
    states.blendMode = sf::BlendAlpha;
    states.transform = sf::Transform::Identity;
    if (presentation == Presentation::SCREEN) {
        // One texel to one pixel, so nearest sampling is exact and costs far
        // less than smoothing on a software renderer. The font re-enables
        // smoothing whenever its page grows, so it is set here.
        const sf::Texture& glyphs = font.getTexture(screenGlyphSize.size);
        const std::vector<sf::Vertex>& vertices =
            screenFrame.build(batch, picture, pictureArea, screenGlyphSize, font);
        const_cast<sf::Texture&>(glyphs).setSmooth(false);
        states.texture = &glyphs;
        window->setView(screenView);
        drawCells(batch, vertices.data(), vertices.size(), states);
        window->setView(pictureView);
        return;
    }
    // At the picture's own size glyphs are drawn at the size they were
    // rasterised, so nearest sampling loses nothing and costs far less than
    // smoothing on a software renderer (about a third of a full frame's fill
    // time under Mesa's llvmpipe). A picture scaled down needs smoothing, or
    // thin strokes drop out.
    const sf::Texture& glyphs = font.getTexture(batch.glyphSize);
    const_cast<sf::Texture&>(glyphs).setSmooth(presentation == Presentation::SCALED);
    states.texture = &glyphs;
    const auto* vertices = reinterpret_cast<const sf::Vertex*>(batch.vertices);
    if (presentation == Presentation::SCALED) {
        cellsDrawnByShader = 0;
        window->draw(vertices, batch.vertexCount, sf::Triangles, states);
        return;
    }
    drawCells(batch, vertices, batch.vertexCount, states);
}

void DesktopPlatform::drawCells(const FrameBatch& batch, const sf::Vertex* vertices,
                                std::size_t vertexCount, const sf::RenderStates& states) {
    const bool tryShader =
        cellShaderUse == CellShaderUse::WHENEVER_EXACT ||
        (cellShaderUse == CellShaderUse::WHEN_FASTER && drawingChoice.prefersShader());
    const bool drawn =
        tryShader && cellShader &&
        cellShader->draw(*window, pictureArea, picture.columns, picture.rows, batch.cells,
                         batch.cellCount, vertices, vertexCount, states);
    cellsDrawnByShader = drawn ? cellShader->getCellsDrawn() : 0;
    frameByShader = frameByShader || drawn;
    if (!drawn) {
        window->draw(vertices, vertexCount, sf::Triangles, states);
    }
}

void DesktopPlatform::setCellShaderUse(CellShaderUse use) {
    if (use != cellShaderUse) {
        cellShaderUse = use;
        drawingChoice.restart();
    }
}

std::size_t DesktopPlatform::getCellsDrawnByShader() const {
    return cellsDrawnByShader;
}

void DesktopPlatform::display() {
    if (!window) {
        return;
    }
    window->display();
    // A software renderer draws the frame here: the time from its first draw
    // to now is what the frame cost.
    if (frameBegun) {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - frameStart;
        drawingChoice.frameDrawn(frameByShader, took.count());
        frameBegun = frameByShader = false;
    }
}

void DesktopPlatform::clear(unsigned int color) {
    if (window) {
        window->clear(sfmlColor(color));
    }
}

std::unique_ptr<PlatformSound> DesktopPlatform::makeSound() {
    return std::make_unique<DesktopSound>();
}

std::unique_ptr<PlatformSound> DesktopPlatform::makeMusic() {
    return std::make_unique<DesktopMusic>();
}

} // namespace bv
