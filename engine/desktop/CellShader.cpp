#include "engine/desktop/CellShader.h"

#include <SFML/Graphics/Glsl.hpp>
#include <SFML/Graphics/PrimitiveType.hpp>
#include <vector>

namespace bv {

namespace {

// One pass over the area draws the slots' glyphs over their backgrounds,
// blended as the glyph quads are: the ink's coverage as alpha, the cell's
// colour as it stands, so the pixels are the quads' to the bit. A pixel's
// slot, and its place in the slot's tile, follow from its position (CellSlots
// has made sure of every slot's pixels); it then reads the slot table and,
// for a slot with a glyph, the atlas. GLSL 1.20, nearest sampling at texel
// centres: every table is read exactly.
const char* const FRAGMENT_SOURCE = R"(
#version 120
uniform sampler2D slots;
uniform sampler2D atlas;
uniform vec4 colors[64];
// gl_FragCoord of the area's top-left corner (the window's rows count up).
uniform vec2 areaCorner;
uniform vec2 cellSize;
uniform vec2 cellInverse;
uniform vec2 slotShift;
uniform vec2 slotCount;
uniform vec2 tileSize;
uniform vec2 atlasSize;

void main() {
    vec2 pixel = floor(vec2(gl_FragCoord.x - areaCorner.x, areaCorner.y - gl_FragCoord.y));
    vec2 slot = floor((pixel + slotShift) * cellInverse);
    vec4 cell = texture2D(slots, (min(slot, slotCount - 1.0) + 0.5) / slotCount);
    if (cell.a < 0.5) {
        discard;
    }
    vec2 inSlot = pixel - ceil(slot * cellSize - slotShift);
    vec2 texel = floor(cell.rg * 255.0 + 0.5) * tileSize + inSlot;
    float ink = texture2D(atlas, (texel + 0.5) / atlasSize).a;
    if (ink == 0.0) {
        discard;
    }
    gl_FragColor = vec4(colors[int(cell.b * 255.0 + 0.5)].rgb, ink);
}
)";

} // namespace

CellShader::CellShader()
    : shaderState(-1), preparedWidth(0), preparedHeight(0), preparedColumns(0), preparedRows(0),
      preparedGlyphs(nullptr), preparedOk(false), cellsDrawn(0) {}

std::size_t CellShader::getCellsDrawn() const {
    return cellsDrawn;
}

bool CellShader::ensureShader() {
    if (shaderState < 0) {
        shaderState = sf::Shader::isAvailable() &&
                              shader.loadFromMemory(FRAGMENT_SOURCE, sf::Shader::Fragment)
                          ? 1
                          : 0;
    }
    return shaderState == 1;
}

bool CellShader::prepare(const PixelRect& area, int columns, int rows, const sf::Texture* glyphs) {
    if (preparedGlyphs == glyphs && preparedWidth == area.width && preparedHeight == area.height &&
        preparedColumns == columns && preparedRows == rows) {
        return preparedOk;
    }
    preparedGlyphs = glyphs;
    preparedWidth = area.width;
    preparedHeight = area.height;
    preparedColumns = columns;
    preparedRows = rows;
    preparedOk = slots.reset(area.width, area.height, columns, rows);
    if (!preparedOk) {
        return false;
    }
    // A slot's pixels: its size rounded down, and one more.
    const sf::Vector2f cell = slots.getCellSize();
    tiles.reset(static_cast<int>(cell.x) + 1, static_cast<int>(cell.y) + 1);
    preparedOk = slotTable.create(static_cast<unsigned int>(slots.getSlotColumns()),
                                  static_cast<unsigned int>(slots.getSlotRows()));
    return preparedOk;
}

void CellShader::drawGlyphs(sf::RenderTarget& target, const PixelRect& area,
                            const sf::Texture& atlas) {
    slotTable.update(slots.getSlotTable().data());
    std::vector<sf::Glsl::Vec4> colors;
    for (const sf::Color& color : slots.getColors()) {
        colors.emplace_back(color);
    }
    const sf::Vector2f cell = slots.getCellSize();
    shader.setUniform("slots", slotTable);
    shader.setUniform("atlas", atlas);
    shader.setUniformArray("colors", colors.data(), colors.size());
    shader.setUniform("areaCorner", sf::Glsl::Vec2(static_cast<float>(area.left),
                                                   static_cast<float>(target.getSize().y) -
                                                       static_cast<float>(area.top)));
    shader.setUniform("cellSize", cell);
    shader.setUniform("cellInverse", sf::Glsl::Vec2(1.0f / cell.x, 1.0f / cell.y));
    shader.setUniform("slotShift", slots.getSlotShift());
    shader.setUniform("slotCount", sf::Glsl::Vec2(static_cast<float>(slots.getSlotColumns()),
                                                  static_cast<float>(slots.getSlotRows())));
    shader.setUniform("tileSize", sf::Glsl::Vec2(static_cast<float>(tiles.getTileWidth()),
                                                 static_cast<float>(tiles.getTileHeight())));
    shader.setUniform("atlasSize", sf::Glsl::Vec2(static_cast<float>(atlas.getSize().x),
                                                  static_cast<float>(atlas.getSize().y)));
    sf::RenderStates states;
    states.blendMode = sf::BlendAlpha;
    states.shader = &shader;
    const std::vector<sf::Vertex>& strips = slots.getShaderQuads();
    target.draw(strips.data(), strips.size(), sf::Triangles, states);
}

bool CellShader::draw(sf::RenderTarget& target, const PixelRect& area, int columns, int rows,
                      const CellDrawing* cells, std::size_t cellCount, const sf::Vertex* vertices,
                      std::size_t vertexCount, const sf::RenderStates& quadStates) {
    cellsDrawn = 0;
    if (cellCount == 0 || quadStates.texture == nullptr || !ensureShader() ||
        !prepare(area, columns, rows, quadStates.texture)) {
        return false;
    }
    tiles.beginFrame(*quadStates.texture);
    if (!slots.take(cells, cellCount, vertices, vertexCount, tiles)) {
        return false;
    }
    const bool shaderGlyphs = !slots.getShaderQuads().empty();
    const sf::Texture* atlas = shaderGlyphs ? tiles.getTexture() : nullptr;
    if (shaderGlyphs && atlas == nullptr) {
        return false;
    }
    // The slots' backgrounds and the glyphs that keep their quads, then the
    // shader's glyphs over their backgrounds, then the cells past the slots.
    const std::vector<sf::Vertex>& backgrounds = slots.getBackgrounds();
    sf::RenderStates opaque;
    opaque.blendMode = sf::BlendNone;
    target.draw(backgrounds.data(), backgrounds.size(), sf::Triangles, opaque);
    const std::vector<sf::Vertex>& first = slots.getQuadsFirst();
    target.draw(first.data(), first.size(), sf::Triangles, quadStates);
    if (shaderGlyphs) {
        drawGlyphs(target, area, *atlas);
    }
    const std::size_t taken = slots.getVerticesTaken();
    if (taken < vertexCount) {
        target.draw(vertices + taken, vertexCount - taken, sf::Triangles, quadStates);
    }
    cellsDrawn = slots.getCellsTaken();
    return true;
}

} // namespace bv
