#pragma once
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/Event.hpp>
#include <memory>

#include "engine/Platform.h"

namespace bv {

// The desktop: an SFML render window that shows each frame's quads in one
// draw call, SFML's keyboard and mouse events, and SFML's audio.
class DesktopPlatform : public Platform {
public:
    static DesktopPlatform& getInstance();

    PlatformType getType() const override;
    int openWindow(const WindowSettings& settings, std::string& error) override;
    void closeWindow() override;
    void setWindowTitle(const std::string& title) override;
    void setKeyRepeat(bool enabled) override;
    bool pollEvent(PlatformEvent& event) override;
    int fitPictureToWindow() override;
    GlyphBox getGlyph(unsigned char character, unsigned int size) override;
    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;
    std::unique_ptr<PlatformSound> makeSound() override;
    std::unique_ptr<PlatformSound> makeMusic() override;
    void endFrame(int frameTimeMs, int sleepMs, bool paced) override;

    // The open window; null when there is none.
    sf::RenderWindow* getRenderWindow() const;
    // An SFML event in the engine's terms, pointer positions mapped through
    // the window's view into picture pixels; events the engine has no use
    // for come out as OTHER.
    PlatformEvent translate(const sf::Event& sfEvent) const;

private:
    DesktopPlatform();
    sf::Font font;
    std::unique_ptr<sf::RenderWindow> window;
    int pictureWidth;
    int pictureHeight;
    // The window shows the picture at another size than its own (see
    // fitPictureToWindow), so glyphs are sampled smoothly.
    bool pictureScaled;
};

} // namespace bv
