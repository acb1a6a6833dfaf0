#include "engine/desktop/ScreenFrame.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

// Each glyph size with the narrowest cell, in whole pixels across, that
// keeps every printable glyph of the cell font inside it (in a cell of the
// display's shape, two and a half times as high as wide), and whether it is
// bold. The library widens bold glyphs by a whole pixel at every size, which
// below the picture's own size closes the gaps of letters such as "m" (a
// solid block at 16 and 18) and the gap under an accent: the sizes below 25
// are drawn regular, which also fits a larger size in a narrow cell. A size
// is bold only where that closes no hole or gap the picture shows.
// tools/cellfont.py reads this table between the two marker lines and checks
// the font at every size of it when it makes the font;
// tests/presentation/GlyphCellTest checks the real pixels, ink and counters.
// The sizes give the picture's own glyph size (25) from cells of 13 pixels
// on, twice it (50) in a window twice the picture's size, and three times it
// (75) in one three times its size.
// glyph-sizes-begin
const std::vector<ScreenGlyphSize> GLYPH_SIZES = {
    {12, 6, false}, {16, 8, false}, {20, 10, false}, {22, 11, false}, {24, 12, false},
    {25, 13, true}, {28, 14, true}, {32, 17, true},  {36, 18, true},  {40, 20, true},
    {45, 23, true}, {50, 25, true}, {56, 28, true},  {63, 32, true},  {75, 38, true},
};
// glyph-sizes-end

sf::Color unpack(unsigned int packed) {
    return sf::Color(static_cast<sf::Uint8>(packed >> 24), static_cast<sf::Uint8>(packed >> 16),
                     static_cast<sf::Uint8>(packed >> 8), static_cast<sf::Uint8>(packed));
}

} // namespace

ScreenFrame::ScreenFrame() : glyphCache{} {}

const std::vector<ScreenGlyphSize>& ScreenFrame::getGlyphSizes() {
    return GLYPH_SIZES;
}

ScreenGlyphSize ScreenFrame::glyphSizeForCellWidth(float cellWidth) {
    // Cell edges lie on whole pixels, so the narrowest cell is the width
    // rounded down (a hair is allowed for the width's rounding in floats).
    const float narrowest = std::floor(cellWidth + 0.001f);
    ScreenGlyphSize chosen;
    for (const ScreenGlyphSize& size : GLYPH_SIZES) {
        if (narrowest >= static_cast<float>(size.narrowestCell)) {
            chosen = size;
        }
    }
    return chosen;
}

void ScreenFrame::forgetGlyphs() {
    glyphCached.reset();
}

const sf::Glyph& ScreenFrame::glyphFor(unsigned char ch, const ScreenGlyphSize& size,
                                       sf::Font& font) {
    if (glyphCacheSize.size != size.size || glyphCacheSize.bold != size.bold) {
        glyphCached.reset();
        glyphCacheSize = size;
    }
    if (!glyphCached.test(ch)) {
        glyphCache[ch] = &font.getGlyph(ch, size.size, size.bold, 0);
        glyphCached.set(ch);
    }
    return *glyphCache[ch];
}

void ScreenFrame::appendQuad(float left, float top, float right, float bottom, unsigned int color,
                             float texLeft, float texTop, float texRight, float texBottom) {
    const sf::Color c = unpack(color);
    vertices.emplace_back(sf::Vector2f(left, top), c, sf::Vector2f(texLeft, texTop));
    vertices.emplace_back(sf::Vector2f(right, top), c, sf::Vector2f(texRight, texTop));
    vertices.emplace_back(sf::Vector2f(left, bottom), c, sf::Vector2f(texLeft, texBottom));
    vertices.emplace_back(sf::Vector2f(left, bottom), c, sf::Vector2f(texLeft, texBottom));
    vertices.emplace_back(sf::Vector2f(right, top), c, sf::Vector2f(texRight, texTop));
    vertices.emplace_back(sf::Vector2f(right, bottom), c, sf::Vector2f(texRight, texBottom));
}

const std::vector<sf::Vertex>&
ScreenFrame::build(const FrameBatch& batch, const PictureGeometry& picture, const PixelRect& area,
                   const ScreenGlyphSize& glyphSize, sf::Font& font) {
    vertices.clear();
    if (picture.columns <= 0 || picture.rows <= 0 || picture.glyphSize == 0) {
        return vertices;
    }
    // The cell and its background quad in picture pixels, as the display
    // lays them out: the quad starts a tenth of a cell left of the cell and
    // a fifth of a cell above it.
    const float w = static_cast<float>(picture.width) / static_cast<float>(picture.columns);
    const float h = static_cast<float>(picture.height) / static_cast<float>(picture.rows);
    const float sx = static_cast<float>(area.width) / static_cast<float>(picture.width);
    const float sy = static_cast<float>(area.height) / static_cast<float>(picture.height);
    // Cell edges lie on whole pixels, so every cell of a size holds its glyph
    // in the same place and a cell a pixel larger never holds it worse; and
    // neighbouring quads share their edges exactly, so no pixel between them
    // is left out or painted twice.
    auto edgeX = [&](float column) { return std::round((column * w - w / 10) * sx); };
    auto edgeY = [&](float row) { return std::round((row * h - h / 5) * sy); };
    // The cell font is made so that, at the picture's glyph size with the pen
    // on the cell's left edge and the baseline that size below its top, the
    // middle of its glyphs is the middle of the quad. A glyph of another size
    // keeps that middle: its pen lies that offset, scaled to its size, from
    // the quad's middle on the screen.
    const float glyphScale =
        static_cast<float>(glyphSize.size) / static_cast<float>(picture.glyphSize);
    const float penToMiddleX = (w / 2 - w / 10) * glyphScale;
    const float penToMiddleY = (h / 2 - h / 5 - static_cast<float>(picture.glyphSize)) * glyphScale;

    for (std::size_t i = 0; i < batch.cellCount; ++i) {
        const CellDrawing& cell = batch.cells[i];
        const float left = edgeX(cell.column);
        const float top = edgeY(cell.row);
        const float right = edgeX(cell.column + 1);
        const float bottom = edgeY(cell.row + 1);
        appendQuad(left, top, right, bottom, cell.background, 1, 1, 1, 1);
        if (cell.character == ' ') {
            continue;
        }
        const sf::Glyph& glyph =
            glyphFor(static_cast<unsigned char>(cell.character), glyphSize, font);
        const float penX = (left + right) / 2 - penToMiddleX;
        const float penY = (top + bottom) / 2 - penToMiddleY;
        // The emboldened bitmap is a pixel or two larger than the box the
        // library gives for the glyph: it is centred on that box, one texel to
        // one pixel on whole pixels, so nothing of it is squeezed or blurred.
        const sf::IntRect& rect = glyph.textureRect;
        const float glyphLeft = std::floor(penX + glyph.bounds.left + glyph.bounds.width / 2 -
                                           static_cast<float>(rect.width) / 2 + 0.5f);
        const float glyphTop = std::floor(penY + glyph.bounds.top + glyph.bounds.height / 2 -
                                          static_cast<float>(rect.height) / 2 + 0.5f);
        // Widened by the transparent texel the library leaves around every
        // glyph, as the display does.
        appendQuad(glyphLeft - 1, glyphTop - 1, glyphLeft + static_cast<float>(rect.width) + 1,
                   glyphTop + static_cast<float>(rect.height) + 1, cell.foreground,
                   static_cast<float>(rect.left - 1), static_cast<float>(rect.top - 1),
                   static_cast<float>(rect.left + rect.width + 1),
                   static_cast<float>(rect.top + rect.height + 1));
    }
    return vertices;
}

} // namespace bv
