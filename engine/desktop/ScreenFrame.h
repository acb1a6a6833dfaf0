#pragma once
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <array>
#include <bitset>
#include <cstddef>
#include <vector>

#include "engine/Platform.h"
#include "engine/WindowFit.h"

namespace bv {

// The geometry of the picture the game draws: its size in pixels, its grid
// of cells and the glyph size its cells are drawn with (1472 x 960, 115 x 30,
// 25).
struct PictureGeometry {
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    unsigned int glyphSize = 0;
};

// A glyph size the desktop rasterises text at for a window that shows the
// picture at another size than its own, the narrowest cell it is used for,
// in whole pixels across, and whether its glyphs are bold as the picture's
// are (size 0: none).
struct ScreenGlyphSize {
    unsigned int size = 0;
    int narrowestCell = 0;
    bool bold = true;
};

// A frame built at the window's real resolution from the display's cells:
// each cell's background quad at the scaled cell, and its glyph rasterised
// at a size chosen for the scale, one texel to one pixel, so text stays
// sharp at any window size instead of being a scaled copy of the picture.
//
// The glyph sizes are a fixed ladder: the graphics library keeps a texture
// for every size it has rasterised for as long as the font lives, so sizes
// that followed the scale exactly would pile up as a window is resized.
// Each size is used from the cell width at which the cell font's glyphs
// still keep inside their cells, and is bold only where that keeps their
// holes and gaps open (tests/presentation/GlyphCellTest and tools/cellfont.py
// check every size of the ladder).
class ScreenFrame {
public:
    ScreenFrame();

    // The ladder, smallest size first.
    static const std::vector<ScreenGlyphSize>& getGlyphSizes();
    // The glyph size for cells `cellWidth` window pixels across: the largest
    // of the ladder whose narrowest cell the narrowest of them reaches; size
    // 0 for cells narrower than the smallest size's, which no size fits.
    static ScreenGlyphSize glyphSizeForCellWidth(float cellWidth);

    // Builds the quads of `batch`'s cells for a picture of `picture`'s
    // geometry shown in an area of area.width x area.height window pixels,
    // with its top-left corner at (0, 0), with glyphs of `glyphSize` from
    // `font`. Returns the vertices, valid until the next build.
    const std::vector<sf::Vertex>& build(const FrameBatch& batch, const PictureGeometry& picture,
                                         const PixelRect& area, const ScreenGlyphSize& glyphSize,
                                         sf::Font& font);

    // Forgets the glyphs looked up so far; called whenever the font is
    // loaded anew or emptied, which moves or drops them.
    void forgetGlyphs();

private:
    const sf::Glyph& glyphFor(unsigned char ch, const ScreenGlyphSize& size, sf::Font& font);
    void appendQuad(float left, float top, float right, float bottom, unsigned int color,
                    float texLeft, float texTop, float texRight, float texBottom);

    std::vector<sf::Vertex> vertices;
    // The font's lookup walks two trees per character; the glyphs of the
    // size in use are asked for once. A loaded font never moves or drops a
    // glyph, so the pointers hold until the font is loaded anew.
    std::array<const sf::Glyph*, 256> glyphCache;
    std::bitset<256> glyphCached;
    ScreenGlyphSize glyphCacheSize;
};

} // namespace bv
