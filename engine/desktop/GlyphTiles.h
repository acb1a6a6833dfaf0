#pragma once
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/desktop/QuadRaster.h"

namespace bv {

// What a cell's glyph looks like when the cell shader draws it: the tile of
// the glyph atlas that holds the glyph's pixels as the renderer would fill
// its quad, or why there is none.
struct GlyphTile {
    enum Kind {
        // In the atlas at (column, row), in tiles.
        IN_ATLAS,
        // Its pixels are certain but not what the shader draws (ink that is
        // not plain white, or no room left in the atlas): its own quad is
        // drawn, which gives the same pixels wherever in the frame it comes.
        QUAD,
        // Some of its pixels depend on how the renderer rounds a sampling
        // point that falls on a texel edge, which under Mesa's llvmpipe
        // changes with what else the frame's draw holds: only the frame's
        // own quads, drawn as they stand, give those pixels.
        ROUNDING,
        // It changes pixels outside its own cell, where a neighbour drawn
        // later would cover them.
        SPILLS,
    };
    Kind kind = QUAD;
    int column = 0;
    int row = 0;
};

// The glyph atlas of the cell shader: one tile per glyph quad as it falls in
// its cell (its place relative to the cell's first pixel, its texture
// rectangle and the cell's size), each tile the cell's pixels as the renderer
// would draw the quad into them from the glyph texture with nearest
// sampling. A glyph at the picture's own size lies at one of five sub-pixel
// offsets across (a cell is 12.8 pixels wide), so it has up to five tiles;
// at other window sizes every glyph lies on whole pixels.
//
// Tiles are made as glyphs first appear, from the glyph texture read back
// once per frame that needs a new one.
class GlyphTiles {
public:
    GlyphTiles();

    // Forgets every tile: for a new glyph texture, glyph size or cell size.
    // Tiles hold cells of up to tileWidth x tileHeight pixels.
    void reset(int tileWidth, int tileHeight);
    // Starts a frame drawn with `glyphs`: the texture is read again before a
    // new tile is made, since glyphs are added to it as they are first used.
    void beginFrame(const sf::Texture& glyphs);
    // The tile of the glyph quad `quad` in the cell covering the pixels
    // `columns` x `rows` (in target pixels, like the quad).
    GlyphTile find(const QuadRect& quad, const PixelSpan& columns, const PixelSpan& rows);
    // Whether the glyph texture is opaque white at texel coordinate (u, v),
    // whichever way the renderer rounds it: a quad sampling only there shows
    // its colour flat (the display's backgrounds do, at (1, 1)).
    bool isOpaqueWhiteAt(float u, float v);

    // The atlas with every tile made so far, for the shader; (re)made on the
    // graphics card when tiles were added. Tiles of tileWidth x tileHeight
    // pixels, white with the glyph's coverage as alpha. Null when there is
    // no tile or the card could not make the texture.
    const sf::Texture* getTexture();
    int getTileWidth() const { return tileWidth; }
    int getTileHeight() const { return tileHeight; }
    std::size_t getTileCount() const { return tileCount; }

private:
    // The quad relative to its cell, to 1/8192 of a pixel, and the cell's size.
    using Key = std::array<std::int32_t, 10>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    GlyphTile make(const QuadRect& quad, const PixelSpan& columns, const PixelSpan& rows);
    const sf::Image& glyphImage();

    int tileWidth;
    int tileHeight;
    std::size_t tileCount;
    std::unordered_map<Key, GlyphTile, KeyHash> tiles;
    const sf::Texture* glyphTexture;
    sf::Image glyphTexels;
    bool glyphTexelsRead;
    // The last point isOpaqueWhiteAt was asked about, and its answer.
    float whiteU;
    float whiteV;
    int whiteAnswer;
    // The atlas on the CPU, RGBA, tilesAcross tiles wide, and on the card.
    std::vector<std::uint8_t> pixels;
    int atlasRows;
    sf::Texture texture;
    // The rows of tiles the texture has room for (0: it is to be made).
    int textureRows;
    bool textureStale;
    bool textureReady;
};

} // namespace bv
