#include "engine/desktop/DesktopPlatform.h"

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <thread>

#include "engine/HeapMemory.h"
#include "engine/InputManager.h"
#include "engine/WindowFit.h"
#include "engine/desktop/DesktopMusic.h"
#include "engine/desktop/DesktopSound.h"

namespace bv {

namespace {

// The display's queue is handed to SFML as it stands.
static_assert(sizeof(Vertex) == sizeof(sf::Vertex));
static_assert(offsetof(Vertex, x) == offsetof(sf::Vertex, position));
static_assert(offsetof(Vertex, r) == offsetof(sf::Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(sf::Vertex, texCoords));

sf::Color unpackColor(unsigned int packed) {
    return sf::Color(static_cast<sf::Uint8>(packed >> 24), static_cast<sf::Uint8>(packed >> 16),
                     static_cast<sf::Uint8>(packed >> 8), static_cast<sf::Uint8>(packed));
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

DesktopPlatform::DesktopPlatform() : pictureWidth(0), pictureHeight(0), pictureScaled(false) {}

PlatformType DesktopPlatform::getType() const {
    return PlatformType::DESKTOP;
}

int DesktopPlatform::openWindow(const WindowSettings& settings, std::string& error) {
    closeWindow();
#if defined(__linux__)
    // Without an X display the window library aborts the whole process;
    // refusing here lets the caller report why instead.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        error = "no display to open the window on (DISPLAY is not set)";
        return -1;
    }
#endif
    pictureWidth = settings.pictureWidth;
    pictureHeight = settings.pictureHeight;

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
        // same shape; the view (fitPictureToWindow) scales the picture into it.
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        placement =
            fitWindowToDesktop(static_cast<int>(desktop.width), static_cast<int>(desktop.height),
                               pictureWidth, pictureHeight);
        window = std::make_unique<sf::RenderWindow>(
            sf::VideoMode(static_cast<unsigned int>(placement.width),
                          static_cast<unsigned int>(placement.height), 32),
            sf::String(settings.title), sf::Style::Default, sf::ContextSettings());
    }
    // The library centres a new window using the screen's width for both
    // directions, which pushes it down and off any landscape screen.
    window->setPosition(sf::Vector2i(placement.left, placement.top));
    window->setMouseCursorVisible(false);
    window->setVerticalSyncEnabled(true);

    if (!font.loadFromFile(settings.fontPath)) {
        error = "could not open font file " + settings.fontPath;
        closeWindow();
        return -1;
    }
    return 0;
}

void DesktopPlatform::closeWindow() {
    if (window) {
        if (window->isOpen()) {
            window->close();
        }
        window.reset();
    }
    font = sf::Font();
    pictureScaled = false;
}

void DesktopPlatform::setWindowTitle(const std::string& title) {
    if (window) {
        window->setTitle(sf::String(title));
    }
}

void DesktopPlatform::setKeyRepeat(bool enabled) {
    if (window) {
        window->setKeyRepeatEnabled(enabled);
    }
}

sf::RenderWindow* DesktopPlatform::getRenderWindow() const {
    return window.get();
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
    const PixelRect area = letterboxViewport(static_cast<int>(size.x), static_cast<int>(size.y),
                                             pictureWidth, pictureHeight);
    // The game always draws in the picture's own pixels; only the viewport,
    // the part of the window the picture fills, follows the window's size.
    sf::View view(
        sf::FloatRect(0, 0, static_cast<float>(pictureWidth), static_cast<float>(pictureHeight)));
    view.setViewport(sf::FloatRect(
        static_cast<float>(area.left) / width, static_cast<float>(area.top) / height,
        static_cast<float>(area.width) / width, static_cast<float>(area.height) / height));
    window->setView(view);
    pictureScaled = area.width != pictureWidth || area.height != pictureHeight;
    return 0;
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
            pixel =
                window->mapPixelToCoords(sf::Vector2i(sfEvent.mouseMove.x, sfEvent.mouseMove.y));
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

bool DesktopPlatform::pollEvent(PlatformEvent& event) {
    sf::Event sfEvent;
    if (!window || !window->pollEvent(sfEvent)) {
        return false;
    }
    event = translate(sfEvent);
    return true;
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
    sf::RenderStates states;
    states.blendMode = sf::BlendAlpha;
    states.transform = sf::Transform::Identity;
    // At the picture's own size glyphs are drawn at the size they were
    // rasterised, so nearest sampling loses nothing and costs far less than
    // smoothing on a software renderer (about a third of a full frame's fill
    // time under Mesa's llvmpipe). A scaled picture needs smoothing, or thin
    // strokes drop out. The font re-enables smoothing whenever its page
    // grows, so it is set here.
    const sf::Texture& glyphs = font.getTexture(batch.glyphSize);
    const_cast<sf::Texture&>(glyphs).setSmooth(pictureScaled);
    states.texture = &glyphs;
    window->draw(reinterpret_cast<const sf::Vertex*>(batch.vertices), batch.vertexCount,
                 sf::Triangles, states);
}

void DesktopPlatform::display() {
    if (window) {
        window->display();
    }
}

void DesktopPlatform::clear(unsigned int color) {
    if (window) {
        window->clear(unpackColor(color));
    }
}

std::unique_ptr<PlatformSound> DesktopPlatform::makeSound() {
    return std::make_unique<DesktopSound>();
}

std::unique_ptr<PlatformSound> DesktopPlatform::makeMusic() {
    return std::make_unique<DesktopMusic>();
}

void DesktopPlatform::endFrame(int /*frameTimeMs*/, int sleepMs, bool paced) {
    if (paced && sleepMs >= 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
}

} // namespace bv
