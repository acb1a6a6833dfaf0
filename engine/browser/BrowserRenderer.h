#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "engine/WindowFit.h"

namespace bv {

// Draws frames of character cells on the page's canvas with WebGL, in one
// draw call per batch: each cell its background quad and then its glyph, in
// the order the display drew them, so later cells cover earlier ones as on
// the desktop.
//
// Glyphs come from an atlas that the page rasterises in the cell font with
// its own canvas text, at the size the cells have on screen, and again
// whenever that size changes (the window is resized, the page zoomed, the
// canvas moved to a screen of another pixel ratio). Each glyph's quad starts
// on a whole pixel and spans its whole tile, so texels meet the canvas's
// pixels one to one and text is crisp at every size. Until the font has
// loaded the cells show their backgrounds only.
//
// A software renderer (SwiftShader, in tests) spends the frame filling
// pixels, so a cell whose background is the colour the frame was cleared
// with, on a whole cell that nothing else of the frame has drawn on, leaves
// its background out: it would paint nothing new. That is most of a map.
// The quads are plain indexed triangles: SwiftShader draws an instanced
// draw call once per instance, which costs far more than the vertices.
class BrowserRenderer {
public:
    // Creates the WebGL context on the canvas (`selector`, a CSS selector)
    // for a picture of the given pixels and cells; false with the reason in
    // `error`, and nothing left open.
    bool open(const std::string& selector, int pictureWidth, int pictureHeight, int columns,
              int rows, std::string& error);
    void close();
    bool isOpen() const;
    // false after an open that failed because the browser gave no WebGL
    // (it has none, or it is switched off), true otherwise.
    bool hasWebGL() const;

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
    // One corner of a quad: where, in device pixels of the picture's area;
    // its colour; and its texel in the glyph atlas.
    struct Corner {
        float x;
        float y;
        std::uint8_t r;
        std::uint8_t g;
        std::uint8_t b;
        std::uint8_t a;
        std::uint16_t u;
        std::uint16_t v;
    };

    bool makeProgram(std::string& error);
    void makeBuffers();
    void applyClear();
    void updateGlyphs(unsigned int glyphSize);
    // Whether a cell's background would paint anything new; marks the cells
    // it reaches as drawn on.
    bool backgroundShows(const CellDrawing& cell);
    void addQuad(float left, float top, float right, float bottom, unsigned int color, int texLeft,
                 int texTop, int texRight, int texBottom);
    // Enough indices for `quads` quads.
    void reserveIndices(std::size_t quads);

    std::string canvas;
    int context = 0;
    bool webGLRefused = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int columns = 0;
    int rows = 0;
    float cellWidth = 1;
    float cellHeight = 1;
    // The canvas's pixels, its pixels per CSS pixel, and the picture on it,
    // with its device pixels per picture pixel.
    int canvasWidth = 0;
    int canvasHeight = 0;
    double pixelRatio = 1;
    PixelRect picture;
    float scaleX = 1;
    float scaleY = 1;

    unsigned int program = 0;
    unsigned int corners = 0;
    unsigned int indices = 0;
    std::size_t cornerCapacity = 0;
    std::size_t indexedQuads = 0;
    unsigned int glyphTexture = 0;
    // What the atlas was made for; new glyphs when any of it differs.
    int atlasTileWidth = 0;
    int atlasTileHeight = 0;
    unsigned int atlasGlyphSize = 0;
    float atlasScale = 0;
    bool glyphsReady = false;

    bool clearPending = true;
    unsigned int clearColor = 0x000000FFu;
    // The quads of the batch being drawn, and which whole cells the frame
    // has drawn on since it was cleared.
    std::vector<Corner> quads;
    std::vector<unsigned char> drawnCells;
};

} // namespace bv
