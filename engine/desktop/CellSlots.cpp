#include "engine/desktop/CellSlots.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

constexpr std::size_t QUAD_CORNERS = 6;
// How far the shift the shader uses must keep from giving any learnt slot
// other pixels, in pixels. The card works in single precision: a pixel's
// position plus the shift, times the inverse cell size, comes out within
// three roundings of the position (each 6e-8 of it), 1.5e-3 pixels at 8,192
// pixels across. Slots whose edges are rounded to whole pixels leave room of
// 0.0087 or more (1366 pixels across), mostly 0.04.
constexpr double SHIFT_MARGIN = 1.0 / 512.0;
// Areas wider or higher than this are past what that margin covers.
constexpr int LARGEST_AREA = 8192;

// The whole number `value` is, when it is one in [0, most].
bool wholeIndex(float value, int most, int& index) {
    if (!(value >= 0 && value <= static_cast<float>(most)) || value != std::floor(value)) {
        return false;
    }
    index = static_cast<int>(value);
    return true;
}

void appendQuad(std::vector<sf::Vertex>& quads, const PixelSpan& across, const PixelSpan& down,
                const sf::Color& color) {
    const auto left = static_cast<float>(across.first);
    const auto right = static_cast<float>(across.end);
    const auto top = static_cast<float>(down.first);
    const auto bottom = static_cast<float>(down.end);
    quads.emplace_back(sf::Vector2f(left, top), color);
    quads.emplace_back(sf::Vector2f(right, top), color);
    quads.emplace_back(sf::Vector2f(left, bottom), color);
    quads.emplace_back(sf::Vector2f(left, bottom), color);
    quads.emplace_back(sf::Vector2f(right, top), color);
    quads.emplace_back(sf::Vector2f(right, bottom), color);
}

} // namespace

void CellSlots::Axis::reset(float size, int count) {
    cellSize = size;
    pixels.assign(static_cast<std::size_t>(count), PixelSpan());
    known.assign(static_cast<std::size_t>(count), false);
    lowestShift = -1e9;
    highestShift = 1e9;
}

bool CellSlots::Axis::learn(int index, const PixelSpan& span) {
    const auto at = static_cast<std::size_t>(index);
    if (known[at]) {
        return span == pixels[at];
    }
    // floor((p + shift) / size) is `index` for the first pixel p of the span
    // and not for the one before it when index * size - shift lies in
    // (first - 1, first]; likewise for the next slot and the span's end.
    const double size = cellSize;
    const double fromStart = index * size - span.first;
    const double fromEnd = (index + 1) * size - span.end;
    const double lowest = std::max({lowestShift, fromStart, fromEnd});
    const double highest = std::min({highestShift, fromStart + 1, fromEnd + 1});
    if (highest - lowest < 2 * SHIFT_MARGIN) {
        return false;
    }
    lowestShift = lowest;
    highestShift = highest;
    pixels[at] = span;
    known[at] = true;
    return true;
}

float CellSlots::Axis::shift() const {
    return static_cast<float>((lowestShift + highestShift) / 2);
}

sf::Vector2f CellSlots::getSlotShift() const {
    return sf::Vector2f(columns.shift(), rows.shift());
}

CellSlots::CellSlots() : slotColumns(0), slotRows(0), cellsTaken(0), verticesTaken(0) {}

bool CellSlots::reset(int areaWidth, int areaHeight, int gridColumns, int gridRows) {
    slotColumns = slotRows = 0;
    cellsTaken = verticesTaken = 0;
    if (areaWidth <= 0 || areaHeight <= 0 || areaWidth > LARGEST_AREA ||
        areaHeight > LARGEST_AREA || gridColumns <= 0 || gridRows <= 0) {
        return false;
    }
    cellSize = sf::Vector2f(static_cast<float>(areaWidth) / static_cast<float>(gridColumns),
                            static_cast<float>(areaHeight) / static_cast<float>(gridRows));
    // Columns 0 to gridColumns, and one more that is never drawn, for pixels
    // past the last.
    slotColumns = gridColumns + 2;
    slotRows = gridRows + 2;
    columns.reset(cellSize.x, slotColumns);
    rows.reset(cellSize.y, slotRows);
    slots.assign(static_cast<std::size_t>(slotColumns) * slotRows, Slot());
    slotTable.assign(slots.size() * 4, 0);
    return true;
}

bool CellSlots::take(const CellDrawing* cells, std::size_t cellCount, const sf::Vertex* vertices,
                     std::size_t vertexCount, GlyphTiles& tiles) {
    cellsTaken = 0;
    verticesTaken = 0;
    if (slotColumns == 0) {
        return false;
    }
    std::fill(slots.begin(), slots.end(), Slot());
    for (; cellsTaken < cellCount; ++cellsTaken) {
        const CellDrawing& cell = cells[cellsTaken];
        const std::size_t corners = cell.character == ' ' ? QUAD_CORNERS : 2 * QUAD_CORNERS;
        if (vertexCount - verticesTaken < corners || !place(cell, vertices, verticesTaken, tiles)) {
            break;
        }
        verticesTaken += corners;
    }
    if (cellsTaken == 0 || !leftQuadsAreCertain(vertices, vertexCount, tiles)) {
        return false;
    }
    finish(vertices);
    return true;
}

bool CellSlots::place(const CellDrawing& cell, const sf::Vertex* vertices, std::size_t offset,
                      GlyphTiles& tiles) {
    int column = 0;
    int row = 0;
    if (!wholeIndex(cell.column, slotColumns - 2, column) ||
        !wholeIndex(cell.row, slotRows - 2, row)) {
        return false;
    }
    QuadRect back;
    PixelSpan across;
    PixelSpan down;
    if (!readQuad(vertices + offset, back) || back.color.a != 255 ||
        back.texLeft != back.texRight || back.texTop != back.texBottom ||
        !coveredPixels(back.left, back.right, across) || !columns.learn(column, across) ||
        !coveredPixels(back.top, back.bottom, down) || !rows.learn(row, down) ||
        !tiles.isOpaqueWhiteAt(back.texLeft, back.texTop)) {
        return false;
    }
    const PixelSpan& columnSpan = columns.pixels[static_cast<std::size_t>(column)];
    const PixelSpan& rowSpan = rows.pixels[static_cast<std::size_t>(row)];
    Slot drawn;
    drawn.drawn = true;
    drawn.background = back.color;
    drawn.blank = cell.character == ' ';
    if (!drawn.blank) {
        QuadRect glyph;
        drawn.glyphQuad = offset + QUAD_CORNERS;
        if (!readQuad(vertices + drawn.glyphQuad, glyph)) {
            return false;
        }
        const GlyphTile tile = tiles.find(glyph, columnSpan, rowSpan);
        // A glyph whose pixels depend on the renderer's rounding ends the
        // cells taken; since the quads left then are not all certain, the
        // frame goes to its own quads without looking further.
        if (tile.kind == GlyphTile::SPILLS || tile.kind == GlyphTile::ROUNDING) {
            return false;
        }
        drawn.glyph = tile.kind;
        drawn.tileColumn = tile.column;
        drawn.tileRow = tile.row;
        // The shader draws ink at the cell's colour as it stands; a glyph of
        // a translucent colour keeps its quad.
        if (tile.kind == GlyphTile::IN_ATLAS && glyph.color.a != 255) {
            drawn.glyph = GlyphTile::QUAD;
        }
    }
    // The cell covers whatever was drawn in its slot before.
    slots[static_cast<std::size_t>(row) * slotColumns + column] = drawn;
    return true;
}

bool CellSlots::leftQuadsAreCertain(const sf::Vertex* vertices, std::size_t vertexCount,
                                    GlyphTiles& tiles) const {
    if (vertexCount % QUAD_CORNERS != 0) {
        return false;
    }
    for (std::size_t quad = verticesTaken; quad < vertexCount; quad += QUAD_CORNERS) {
        QuadRect rect;
        if (!readQuad(vertices + quad, rect)) {
            return false;
        }
        PixelSpan across;
        PixelSpan down;
        const bool flat = rect.texLeft == rect.texRight && rect.texTop == rect.texBottom &&
                          coveredPixels(rect.left, rect.right, across) &&
                          coveredPixels(rect.top, rect.bottom, down) &&
                          tiles.isOpaqueWhiteAt(rect.texLeft, rect.texTop);
        if (!flat && !rastersSurely(rect)) {
            return false;
        }
    }
    return true;
}

std::uint8_t CellSlots::colorIndex(const sf::Color& color) {
    const auto found = std::find(colors.begin(), colors.end(), color);
    if (found != colors.end()) {
        return static_cast<std::uint8_t>(found - colors.begin());
    }
    colors.push_back(color);
    return static_cast<std::uint8_t>(colors.size() - 1);
}

void CellSlots::finish(const sf::Vertex* vertices) {
    quadsFirst.clear();
    backgrounds.clear();
    colors.clear();
    bool shaderGlyphs = false;
    // Backgrounds: one quad per run of drawn slots of one colour in a row,
    // on the slots' whole-pixel edges.
    for (int row = 0; row < slotRows; ++row) {
        int column = 0;
        while (column < slotColumns) {
            const Slot& first = slots[static_cast<std::size_t>(row) * slotColumns + column];
            int end = column + 1;
            while (first.drawn && end < slotColumns) {
                const Slot& next = slots[static_cast<std::size_t>(row) * slotColumns + end];
                if (!next.drawn || next.background != first.background) {
                    break;
                }
                ++end;
            }
            if (first.drawn) {
                appendQuad(backgrounds,
                           PixelSpan{columns.pixels[static_cast<std::size_t>(column)].first,
                                     columns.pixels[static_cast<std::size_t>(end - 1)].end},
                           rows.pixels[static_cast<std::size_t>(row)], first.background);
            }
            column = end;
        }
    }
    // Glyphs: in the shader's table, or as their own quads.
    for (std::size_t index = 0; index < slots.size(); ++index) {
        const Slot& slot = slots[index];
        std::uint8_t* entry = &slotTable[index * 4];
        std::fill(entry, entry + 4, 0);
        if (!slot.drawn || slot.blank) {
            continue;
        }
        const sf::Vertex* glyph = vertices + slot.glyphQuad;
        if (slot.glyph == GlyphTile::IN_ATLAS &&
            (colors.size() < static_cast<std::size_t>(MOST_COLORS) ||
             std::find(colors.begin(), colors.end(), glyph->color) != colors.end())) {
            entry[0] = static_cast<std::uint8_t>(slot.tileColumn);
            entry[1] = static_cast<std::uint8_t>(slot.tileRow);
            entry[2] = colorIndex(glyph->color);
            entry[3] = 255;
            shaderGlyphs = true;
        } else {
            quadsFirst.insert(quadsFirst.end(), glyph, glyph + QUAD_CORNERS);
        }
    }
    shaderQuads.clear();
    if (shaderGlyphs && makeStrips(false, shaderQuads) > makeStrips(true, otherStrips)) {
        shaderQuads.swap(otherStrips);
    }
}

long long CellSlots::makeStrips(bool alongRows, std::vector<sf::Vertex>& strips) const {
    strips.clear();
    const Axis& along = alongRows ? rows : columns;
    const Axis& across = alongRows ? columns : rows;
    const int lines = alongRows ? slotRows : slotColumns;
    const int length = alongRows ? slotColumns : slotRows;
    const auto shaderGlyphAt = [&](int line, int at) {
        const int column = alongRows ? at : line;
        const int row = alongRows ? line : at;
        return slotTable[(static_cast<std::size_t>(row) * slotColumns + column) * 4 + 3] != 0;
    };
    long long pixels = 0;
    int line = 0;
    while (line < lines) {
        int first = 0;
        while (first < length && !shaderGlyphAt(line, first)) {
            ++first;
        }
        if (first == length) {
            ++line;
            continue;
        }
        int last = length - 1;
        while (!shaderGlyphAt(line, last)) {
            --last;
        }
        // Neighbouring lines reaching over the same slots make one strip.
        int end = line + 1;
        while (end < lines) {
            int nextFirst = 0;
            while (nextFirst < length && !shaderGlyphAt(end, nextFirst)) {
                ++nextFirst;
            }
            int nextLast = length - 1;
            while (nextLast >= 0 && !shaderGlyphAt(end, nextLast)) {
                --nextLast;
            }
            if (nextFirst != first || nextLast != last) {
                break;
            }
            ++end;
        }
        const PixelSpan lineSpan{along.pixels[static_cast<std::size_t>(line)].first,
                                 along.pixels[static_cast<std::size_t>(end - 1)].end};
        const PixelSpan reach{across.pixels[static_cast<std::size_t>(first)].first,
                              across.pixels[static_cast<std::size_t>(last)].end};
        if (alongRows) {
            appendQuad(strips, reach, lineSpan, sf::Color::White);
        } else {
            appendQuad(strips, lineSpan, reach, sf::Color::White);
        }
        pixels += static_cast<long long>(lineSpan.size()) * reach.size();
        line = end;
    }
    return pixels;
}

} // namespace bv
