#include "engine/desktop/GlyphTiles.h"

#include <algorithm>
#include <cmath>

namespace bv {

namespace {

constexpr int TILES_ACROSS = 32;
// Far more than the 256 characters at five offsets a glyph size can have; a
// glyph past it is drawn as its quad.
constexpr int MOST_TILE_ROWS = 64;
constexpr float KEY_STEPS_PER_PIXEL = 8192.0f;

std::int32_t keyValue(float value) {
    return static_cast<std::int32_t>(std::lround(value * KEY_STEPS_PER_PIXEL));
}

// The pixels whose centres may lie in [from, to) once the renderer has
// rounded the edges: every pixel the quad can change.
PixelSpan reachablePixels(float from, float to) {
    PixelSpan span;
    span.first = static_cast<int>(std::ceil(from - 0.5f - RASTER_MARGIN));
    span.end = static_cast<int>(std::ceil(to - 0.5f + RASTER_MARGIN));
    return span;
}

// Whether the pixel centre `centre` surely lies in [from, to).
bool surelyInside(float centre, float from, float to) {
    return centre - from >= RASTER_MARGIN && to - centre >= RASTER_MARGIN;
}

// What the renderer may write at one pixel of a glyph quad: the alpha of the
// texel it samples, when every way its rounding could go gives the same one.
struct PixelInk {
    std::uint8_t alpha = 0;
    // Some way of rounding gives ink here.
    bool any = false;
    // The ways of rounding disagree.
    bool uncertain = false;
    // The ink is not plain white: the shader draws a glyph's ink in the
    // cell's colour and nothing else.
    bool tinted = false;

    void add(const sf::Color& texel, bool first) {
        if (first) {
            alpha = texel.a;
        } else if (texel.a != alpha) {
            uncertain = true;
        }
        if (texel.a > 0) {
            any = true;
            tinted = tinted || texel.r != 255 || texel.g != 255 || texel.b != 255;
        }
    }
};

} // namespace

std::size_t GlyphTiles::KeyHash::operator()(const Key& key) const {
    std::size_t hash = 1469598103934665603ull;
    for (std::int32_t value : key) {
        hash = (hash ^ static_cast<std::uint32_t>(value)) * 1099511628211ull;
    }
    return hash;
}

GlyphTiles::GlyphTiles()
    : tileWidth(0), tileHeight(0), tileCount(0), glyphTexture(nullptr), glyphTexelsRead(false),
      whiteU(0), whiteV(0), whiteAnswer(-1), atlasRows(0), textureRows(0), textureStale(true),
      textureReady(false) {}

void GlyphTiles::reset(int width, int height) {
    tileWidth = width;
    tileHeight = height;
    tileCount = 0;
    tiles.clear();
    pixels.clear();
    atlasRows = 0;
    // The texture is made anew for the new tiles' size.
    textureRows = 0;
    textureStale = true;
    glyphTexelsRead = false;
    whiteAnswer = -1;
}

void GlyphTiles::beginFrame(const sf::Texture& glyphs) {
    glyphTexture = &glyphs;
    glyphTexelsRead = false;
}

const sf::Image& GlyphTiles::glyphImage() {
    if (!glyphTexelsRead) {
        glyphTexels = glyphTexture->copyToImage();
        glyphTexelsRead = true;
    }
    return glyphTexels;
}

bool GlyphTiles::isOpaqueWhiteAt(float u, float v) {
    if (whiteAnswer >= 0 && u == whiteU && v == whiteV) {
        return whiteAnswer == 1;
    }
    const sf::Image& image = glyphImage();
    const sf::Vector2u size = image.getSize();
    // A point on a texel edge may sample either texel beside it.
    const TexelPick pickX = sampledTexel(0, 0, 1, u, u + 1);
    const TexelPick pickY = sampledTexel(0, 0, 1, v, v + 1);
    bool white = true;
    for (int x : {pickX.low, pickX.high}) {
        for (int y : {pickY.low, pickY.high}) {
            white = white && x >= 0 && y >= 0 && static_cast<unsigned int>(x) < size.x &&
                    static_cast<unsigned int>(y) < size.y &&
                    image.getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y)) ==
                        sf::Color::White;
        }
    }
    whiteU = u;
    whiteV = v;
    whiteAnswer = white ? 1 : 0;
    return white;
}

GlyphTile GlyphTiles::find(const QuadRect& quad, const PixelSpan& columns, const PixelSpan& rows) {
    const auto first = [](const PixelSpan& span) { return static_cast<float>(span.first); };
    const Key key = {keyValue(quad.left - first(columns)),
                     keyValue(quad.top - first(rows)),
                     keyValue(quad.right - first(columns)),
                     keyValue(quad.bottom - first(rows)),
                     keyValue(quad.texLeft),
                     keyValue(quad.texTop),
                     keyValue(quad.texRight),
                     keyValue(quad.texBottom),
                     columns.size(),
                     rows.size()};
    const auto found = tiles.find(key);
    if (found != tiles.end()) {
        return found->second;
    }
    const GlyphTile tile = make(quad, columns, rows);
    tiles.emplace(key, tile);
    return tile;
}

GlyphTile GlyphTiles::make(const QuadRect& quad, const PixelSpan& columns, const PixelSpan& rows) {
    const sf::Image& image = glyphImage();
    const sf::Vector2u imageSize = image.getSize();
    if (imageSize.x == 0 || imageSize.y == 0) {
        return GlyphTile{GlyphTile::SPILLS, 0, 0};
    }
    const PixelSpan across = reachablePixels(quad.left, quad.right);
    const PixelSpan down = reachablePixels(quad.top, quad.bottom);
    const bool fits = columns.size() <= tileWidth && rows.size() <= tileHeight;
    std::vector<std::uint8_t> alphas(
        static_cast<std::size_t>(std::max(tileWidth, 0) * std::max(tileHeight, 0)), 0);
    bool uncertain = false;
    bool tinted = false;

    for (int y = down.first; y < down.end; ++y) {
        const float centreY = static_cast<float>(y) + 0.5f;
        const TexelPick pickY =
            sampledTexel(centreY, quad.top, quad.bottom, quad.texTop, quad.texBottom);
        const bool surelyY = surelyInside(centreY, quad.top, quad.bottom);
        for (int x = across.first; x < across.end; ++x) {
            const float centreX = static_cast<float>(x) + 0.5f;
            const TexelPick pickX =
                sampledTexel(centreX, quad.left, quad.right, quad.texLeft, quad.texRight);
            PixelInk ink;
            bool firstCandidate = true;
            if (!surelyY || !surelyInside(centreX, quad.left, quad.right)) {
                // Perhaps not covered at all: the pixel keeps what it shows.
                ink.add(sf::Color::Transparent, true);
                firstCandidate = false;
            }
            for (int tx : {pickX.low, pickX.high}) {
                for (int ty : {pickY.low, pickY.high}) {
                    // Sampling clamps to the texture's edge.
                    const auto clampedX = static_cast<unsigned int>(
                        std::clamp(tx, 0, static_cast<int>(imageSize.x) - 1));
                    const auto clampedY = static_cast<unsigned int>(
                        std::clamp(ty, 0, static_cast<int>(imageSize.y) - 1));
                    ink.add(image.getPixel(clampedX, clampedY), firstCandidate);
                    firstCandidate = false;
                }
            }
            const bool inCell =
                x >= columns.first && x < columns.end && y >= rows.first && y < rows.end;
            if (!inCell) {
                if (ink.any) {
                    return GlyphTile{GlyphTile::SPILLS, 0, 0};
                }
                continue;
            }
            uncertain = uncertain || ink.uncertain;
            tinted = tinted || ink.tinted;
            if (fits) {
                alphas[static_cast<std::size_t>((y - rows.first) * tileWidth + x - columns.first)] =
                    ink.alpha;
            }
        }
    }
    if (uncertain) {
        return GlyphTile{GlyphTile::ROUNDING, 0, 0};
    }
    if (tinted || !fits || tileCount >= static_cast<std::size_t>(TILES_ACROSS * MOST_TILE_ROWS)) {
        return GlyphTile{GlyphTile::QUAD, 0, 0};
    }

    const int index = static_cast<int>(tileCount++);
    const GlyphTile tile{GlyphTile::IN_ATLAS, index % TILES_ACROSS, index / TILES_ACROSS};
    const int atlasWidth = TILES_ACROSS * tileWidth;
    if (tile.row >= atlasRows) {
        atlasRows = tile.row + 1;
        pixels.resize(static_cast<std::size_t>(atlasWidth * atlasRows * tileHeight) * 4, 0);
    }
    for (int y = 0; y < tileHeight; ++y) {
        for (int x = 0; x < tileWidth; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(tile.row * tileHeight + y) * atlasWidth +
                 static_cast<std::size_t>(tile.column * tileWidth + x)) *
                4;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = 255;
            pixels[at + 3] = alphas[static_cast<std::size_t>(y * tileWidth + x)];
        }
    }
    textureStale = true;
    return tile;
}

const sf::Texture* GlyphTiles::getTexture() {
    if (!textureStale) {
        return textureReady ? &texture : nullptr;
    }
    textureStale = false;
    textureReady = false;
    const auto width = static_cast<unsigned int>(TILES_ACROSS * tileWidth);
    const auto height = static_cast<unsigned int>(atlasRows * tileHeight);
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // Made with room for as many rows of tiles again, so that the next tiles
    // fit without making the texture anew.
    if (textureRows < atlasRows) {
        textureRows = 2 * atlasRows;
        if (!texture.create(width, static_cast<unsigned int>(textureRows * tileHeight))) {
            textureRows = 0;
            return nullptr;
        }
    }
    texture.update(pixels.data(), width, height, 0, 0);
    textureReady = true;
    return &texture;
}

} // namespace bv
