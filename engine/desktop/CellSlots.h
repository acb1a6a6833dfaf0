#pragma once
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Platform.h"
#include "engine/desktop/GlyphTiles.h"
#include "engine/desktop/QuadRaster.h"

namespace bv {

// A frame's cells laid out for the cell shader: what each slot of the grid
// (a whole column and row) shows at the end.
//
// The display draws a cell as its background quad and then its glyph quad.
// Backgrounds are opaque and the glyphs' ink keeps inside their cells, so for
// cells on whole columns and rows the frame's quads come to this: each slot
// shows the last cell drawn in it, its background and then its glyph, and no
// other cell changes its pixels. That holds as far as the cells go in order
// until the first one that breaks it (off the grid, a background that is not
// opaque, a glyph whose ink reaches past its cell); the cells from that one
// on keep their quads, drawn afterwards, which is what drawing every quad in
// order would have given.
//
// The slots' backgrounds become a few quads, one per run of slots of one
// colour along a row; their glyphs are drawn by the shader from the tiles of
// GlyphTiles, or, where a tile cannot show a glyph, by the glyph's own quad.
// The shader finds a pixel's slot by arithmetic: slot = floor((pixel + shift)
// / cell size) along each axis. Each slot's pixels are learnt from the first
// background quad drawn in it, and the shift is kept where it gives every
// slot learnt so far exactly its pixels, with room to spare for the card's
// rounding; a slot whose pixels no such shift gives is not taken.
//
// A glyph some of whose pixels fall on a texel edge cannot be drawn any other
// way than by the frame's own draw: Mesa's llvmpipe rounds such a sampling
// point one way or the other depending on what else the draw holds, so even
// its own quad, drawn in another draw, may come out a texel row or column
// apart. At the picture's own size most characters have such a point at some
// of the five sub-pixel offsets a cell can lie at (a bold bitmap is a texel
// larger than the box the display fits it into). A frame that shows one is
// left whole to its quads.
class CellSlots {
public:
    // The shader's colour table holds this many glyph colours; a glyph of
    // another colour once it is full keeps its quad.
    static constexpr int MOST_COLORS = 64;

    CellSlots();

    // Starts over for an area of areaWidth x areaHeight pixels holding the
    // cells of columns 0 to `columns` and rows 0 to `rows` (the display still
    // draws the column and row just past the grid). False for an empty grid
    // or cells too large for the shader's arithmetic: nothing is taken then.
    bool reset(int areaWidth, int areaHeight, int columns, int rows);

    // Lays out the cells of a frame from the first, each with its background
    // quad and, unless blank, its glyph quad (six corners each) in
    // `vertices`, for as many cells as can be drawn this way. True when what
    // the getters below give, drawn as CellShader draws it, is exactly the
    // frame's pixels; false when only the frame's own quads give them.
    bool take(const CellDrawing* cells, std::size_t cellCount, const sf::Vertex* vertices,
              std::size_t vertexCount, GlyphTiles& tiles);

    // How many cells the last take laid out.
    std::size_t getCellsTaken() const { return cellsTaken; }
    // How many of the frame's vertices those cells have: the quads from
    // there on are drawn as they stand, last.
    std::size_t getVerticesTaken() const { return verticesTaken; }

    // The slots' backgrounds, opaque and untextured, to draw first: each
    // drawn slot shows its last cell's background, opaque, as the display's
    // background quads give it (the white corner of the glyph texture times
    // the colour, replacing what was there).
    const std::vector<sf::Vertex>& getBackgrounds() const { return backgrounds; }
    // The glyph quads the shader leaves to themselves (no two of which change
    // the same pixel), to draw over the backgrounds.
    const std::vector<sf::Vertex>& getQuadsFirst() const { return quadsFirst; }
    // The quads the shader draws its glyphs through: they cover every slot
    // with a glyph of its and as few other pixels as a handful of quads can
    // (strips along the columns or the rows, whichever cover fewer pixels),
    // since on a software renderer the shader's cost is its pixels. Empty
    // when the shader has no glyph to draw.
    const std::vector<sf::Vertex>& getShaderQuads() const { return shaderQuads; }

    // The slot table, getSlotColumns() x getSlotRows() RGBA texels: the
    // glyph's tile (column, row), its colour's place in getColors(), and
    // alpha 255 where the shader draws a glyph. The last column and row are
    // never drawn.
    int getSlotColumns() const { return slotColumns; }
    int getSlotRows() const { return slotRows; }
    const std::vector<std::uint8_t>& getSlotTable() const { return slotTable; }
    const std::vector<sf::Color>& getColors() const { return colors; }

    // The arithmetic the shader finds a pixel's slot with: a cell is
    // getCellSize() pixels, and getSlotShift() the shift along each axis.
    sf::Vector2f getCellSize() const { return cellSize; }
    sf::Vector2f getSlotShift() const;

private:
    // The slots along one axis: the pixels learnt for each, and the shifts
    // that give every one of them its pixels.
    struct Axis {
        float cellSize = 0;
        std::vector<PixelSpan> pixels;
        std::vector<bool> known;
        double lowestShift = 0;
        double highestShift = 0;

        void reset(float size, int count);
        // Learns slot `index`'s pixels, or checks them against what was
        // learnt; false when no shift would give them.
        bool learn(int index, const PixelSpan& span);
        float shift() const;
    };

    struct Slot {
        // The last cell drawn in it, with its background, and how its glyph
        // is drawn.
        bool drawn = false;
        sf::Color background;
        GlyphTile::Kind glyph = GlyphTile::QUAD;
        bool blank = true;
        std::size_t glyphQuad = 0;
        int tileColumn = 0;
        int tileRow = 0;
    };

    bool place(const CellDrawing& cell, const sf::Vertex* vertices, std::size_t offset,
               GlyphTiles& tiles);
    // Whether the quads left as they stand give the same pixels wherever in
    // a draw they come.
    bool leftQuadsAreCertain(const sf::Vertex* vertices, std::size_t vertexCount,
                             GlyphTiles& tiles) const;
    void finish(const sf::Vertex* vertices);
    // Strips along the columns (or, `alongRows`, the rows), each from the
    // first to the last slot in it whose glyph the shader draws, neighbours
    // with the same reach merged; returns how many pixels they cover.
    long long makeStrips(bool alongRows, std::vector<sf::Vertex>& strips) const;
    std::uint8_t colorIndex(const sf::Color& color);

    int slotColumns;
    int slotRows;
    sf::Vector2f cellSize;
    Axis columns;
    Axis rows;
    std::vector<Slot> slots;
    std::vector<std::uint8_t> slotTable;
    std::vector<sf::Color> colors;
    std::vector<sf::Vertex> backgrounds;
    std::vector<sf::Vertex> quadsFirst;
    std::vector<sf::Vertex> shaderQuads;
    std::vector<sf::Vertex> otherStrips;
    std::size_t cellsTaken;
    std::size_t verticesTaken;
};

} // namespace bv
