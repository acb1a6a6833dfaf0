#pragma once
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <cstddef>

#include "engine/Platform.h"
#include "engine/WindowFit.h"
#include "engine/desktop/CellSlots.h"
#include "engine/desktop/GlyphTiles.h"

namespace bv {

// Draws a frame's cells without two quads per cell: their backgrounds as a
// few opaque quads, one per run of cells of one colour along a row, and
// their glyphs through a fragment shader over strips of the picture that
// finds, for each pixel, its cell (from a table of the cells' glyph tiles and
// colours) and the glyph's pixel in an atlas (GlyphTiles). A software
// renderer sets up a draw's triangles on one thread and fills their pixels on
// all of them, so a frame of some 7,000 quads is bound by the one thread; a
// few quads over the picture are all pixel work and scale with the threads.
//
// It draws exactly the pixels the cells' quads would have drawn, or leaves
// them to the quads: CellSlots says how far into the frame that holds, and
// which glyphs keep their own quad. A renderer without shaders, or one that
// cannot compile this one, gets the quads.
class CellShader {
public:
    CellShader();

    // Draws a frame onto `target`, whose view maps the vertices' pixels one
    // to one onto `area` (in the target's pixels): its cells with the shader
    // as far as that gives the quads' own pixels, the rest as quads. `cells`
    // and `vertices` are the frame as the display and the screen frame make
    // it: each cell's background quad, then its glyph quad unless it is
    // blank, drawn with `quadStates` (the glyph texture, nearest sampling,
    // alpha blending); `columns` x `rows` is the grid. False, having drawn
    // nothing, when the caller is to draw the quads itself.
    bool draw(sf::RenderTarget& target, const PixelRect& area, int columns, int rows,
              const CellDrawing* cells, std::size_t cellCount, const sf::Vertex* vertices,
              std::size_t vertexCount, const sf::RenderStates& quadStates);

    // How many cells the last draw took (0 when it left the frame to the
    // quads), for tests and benchmarks.
    std::size_t getCellsDrawn() const;

private:
    bool ensureShader();
    bool prepare(const PixelRect& area, int columns, int rows, const sf::Texture* glyphs);
    void drawGlyphs(sf::RenderTarget& target, const PixelRect& area, const sf::Texture& atlas);

    // -1: not tried yet; 0: this renderer cannot run it; 1: ready.
    int shaderState;
    sf::Shader shader;
    GlyphTiles tiles;
    CellSlots slots;
    // The geometry the tables were made for.
    int preparedWidth;
    int preparedHeight;
    int preparedColumns;
    int preparedRows;
    const sf::Texture* preparedGlyphs;
    bool preparedOk;
    sf::Texture slotTable;
    std::size_t cellsDrawn;
};

} // namespace bv
