#pragma once
#include <cstddef>
#include <string>

#include "engine/Platform.h"
#include "engine/WindowFit.h"

namespace bv {

// Draws frames of character cells on the page's canvas with WebGL, in one
// instanced draw call per batch: each cell its background quad and then its
// glyph, in the order the display drew them, so later cells cover earlier
// ones as on the desktop. The cells come straight from the display
// (CellDrawing), so a frame costs one upload of 20 bytes a cell.
//
// Glyphs come from an atlas that the page rasterises in the cell font with
// its own canvas text, at the size the cells have on screen, and again
// whenever that size changes (the window is resized, the page zoomed, the
// canvas moved to a screen of another pixel ratio): each glyph's texels
// meet the canvas's pixels one to one, so text is crisp at every size.
// Until the font has loaded the cells show their backgrounds only.
class BrowserRenderer {
public:
    // Creates the WebGL context on the canvas (`selector`, a CSS selector)
    // for a picture of the given pixels and cells; false with the reason in
    // `error`, and nothing left open.
    bool open(const std::string& selector, int pictureWidth, int pictureHeight, int columns,
              int rows, std::string& error);
    void close();
    bool isOpen() const;

    // Gives the canvas as many pixels as it has on screen and places the
    // picture on it, scaled evenly, letterboxed; true when anything changed.
    bool fit();
    // The picture pixel under a point of the canvas in CSS pixels (outside
    // the picture when the point is on a bar).
    void canvasToPicture(double cssX, double cssY, float& pictureX, float& pictureY) const;

    // Draws cells over what the frame holds; `glyphSize` is the display's
    // character size in picture pixels.
    void draw(const CellDrawing* cells, std::size_t count, unsigned int glyphSize);
    // Ends a frame: the browser shows the canvas once the page's script
    // yields.
    void present();
    // Starts the next frame in `color` (packed 0xRRGGBBAA). The canvas is
    // only cleared when the next frame draws: it must still hold this one
    // when the browser shows it.
    void clear(unsigned int color);

private:
    bool makeProgram(std::string& error);
    void makeBuffers();
    void applyClear();
    void updateGlyphs(unsigned int glyphSize);

    std::string canvas;
    int context = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    float cellWidth = 1;
    float cellHeight = 1;
    // The canvas's pixels, its pixels per CSS pixel, and the picture on it.
    int canvasWidth = 0;
    int canvasHeight = 0;
    double pixelRatio = 1;
    PixelRect picture;

    unsigned int program = 0;
    unsigned int corners = 0;
    unsigned int instances = 0;
    std::size_t instanceCapacity = 0;
    unsigned int glyphTexture = 0;
    // What the atlas was made for; new glyphs when either differs.
    int atlasTileWidth = 0;
    int atlasTileHeight = 0;
    unsigned int atlasGlyphSize = 0;
    float atlasScale = 0;
    bool glyphsReady = false;

    bool clearPending = true;
    unsigned int clearColor = 0x000000FFu;
};

} // namespace bv
