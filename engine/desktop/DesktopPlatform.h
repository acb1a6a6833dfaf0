#pragma once
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/Event.hpp>
#include <chrono>
#include <memory>

#include "engine/Platform.h"
#include "engine/WindowFit.h"
#include "engine/desktop/CellShader.h"
#include "engine/desktop/DrawingChoice.h"
#include "engine/desktop/ScreenFrame.h"

namespace bv {

// The desktop: an SFML render window that shows each frame's quads in one
// draw call, SFML's keyboard and mouse events, and SFML's audio.
//
// The game always draws its picture in its own pixels (1472 x 960). A window
// of exactly that size shows the display's quads as they stand. A window of
// any other size, full screen included, gets the frame built anew from the
// display's cells at the window's real resolution (ScreenFrame), so text is
// rasterised for its size on the screen; only below the smallest glyph size
// is the picture itself scaled down. Either way the picture keeps its shape,
// with bars on the long side.
//
// Unless the picture is scaled down, a frame's cells may be drawn by a
// fragment shader over the picture (CellShader) instead of two quads each,
// as far as that gives the very pixels of the cells' quads, and when it
// draws the frames of the moment faster (DrawingChoice).
class DesktopPlatform : public Platform {
public:
    static DesktopPlatform& getInstance();

    void setWindowTitle(const std::string& title) override;
    int fitPictureToWindow() override;
    int setFullscreen(bool fullscreen) override;
    GlyphBox getGlyph(unsigned char character, unsigned int size) override;
    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;
    std::unique_ptr<PlatformSound> makeSound() override;
    std::unique_ptr<PlatformSound> makeMusic() override;

    // The open window; null when there is none.
    sf::RenderWindow* getRenderWindow() const;
    // Whether the window is full screen.
    bool isFullscreen() const;
    // The part of the window the picture fills, in window pixels.
    PixelRect getPictureArea() const;
    // The glyph size text is rasterised at for the window's present size: the
    // picture's own (25, bold) at the picture's size, size 0 when the picture
    // itself is scaled down because no glyph size fits the cells.
    ScreenGlyphSize getScreenGlyphSize() const;
    // An SFML event in the engine's terms, pointer positions mapped into
    // picture pixels whatever the window's size; events the engine has no
    // use for come out as OTHER.
    PlatformEvent translate(const sf::Event& sfEvent) const;
    // When frames are drawn with the cell shader; WHEN_FASTER until set.
    void setCellShaderUse(CellShaderUse use);
    // How many cells of the last batch drawn the cell shader drew (0 when
    // the batch was drawn as quads).
    std::size_t getCellsDrawnByShader() const;

private:
    // How the window shows the picture.
    enum class Presentation {
        // At its own size: the display's quads as they stand.
        PICTURE,
        // At another size: the frame built from the cells at the window's
        // real resolution.
        SCREEN,
        // Too small for any glyph size: the picture scaled down, smoothly.
        SCALED,
    };

    DesktopPlatform();
    int open(const WindowSettings& settings, std::string& error) override;
    void close() override;
    void collectInput() override;
    void applyKeyRepeat(bool enabled) override;
    // Makes the window (anew, when one is open) full screen or centred on
    // the desktop at `windowSize` (width 0: the size fitted to the desktop),
    // and sets on it everything the engine had set on the old one.
    void createWindow(bool fullscreen, sf::Vector2u windowSize);
    void applyWindowState();
    // The icon the window shows, from `path` ("" or a file that cannot be
    // read: the system's own).
    void loadIcon(const std::string& path);
    // Where the window is and whether it is maximised, before it goes full
    // screen, and the same brought back on the window made anew after it.
    void rememberWindowPlace();
    void restoreWindowPlace();
    // Draws a frame's quads as `states` say, in the view that maps them one
    // to one onto the picture's area: the cell shader as far as it can, the
    // quads for the rest.
    void drawCells(const FrameBatch& batch, const sf::Vertex* vertices, std::size_t vertexCount,
                   const sf::RenderStates& states);

    sf::Font font;
    std::unique_ptr<sf::RenderWindow> window;
    PictureGeometry picture;
    // What the engine asked of the window; a window made anew gets it again.
    std::string title;
    bool fullscreen;
    // The window's size, place and maximised state before it went full
    // screen, to go back to.
    sf::Vector2u windowedSize;
    sf::Vector2i windowedPosition;
    bool windowedMaximised;
    sf::Image icon;
    // The game's view maps picture pixels onto the picture's area, so
    // pointer positions come back in picture pixels; the screen view maps
    // the area's own pixels onto it, for frames built at its resolution.
    sf::View pictureView;
    sf::View screenView;
    PixelRect pictureArea;
    Presentation presentation;
    ScreenGlyphSize screenGlyphSize;
    ScreenFrame screenFrame;
    // Null while no window is open.
    std::unique_ptr<CellShader> cellShader;
    CellShaderUse cellShaderUse;
    DrawingChoice drawingChoice;
    std::size_t cellsDrawnByShader;
    // The frame being drawn: since when, and whether the shader drew any of
    // it, for the drawing choice.
    bool frameBegun;
    std::chrono::steady_clock::time_point frameStart;
    bool frameByShader;
};

} // namespace bv
