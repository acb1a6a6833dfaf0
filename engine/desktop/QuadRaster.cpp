/*
 * Predicts on the CPU which pixels an upright quad covers and which texels they show, and tells
 * whether that prediction is beyond doubt. Six raw vertices become a rectangle in readQuad, and
 * rastersSurely then tests that rectangle one axis at a time, first for its pixel span and then
 * for the texel under each pixel centre. Nothing is kept between calls, and one doubtful edge or
 * sample is enough for a false answer.
 */
#include "engine/desktop/QuadRaster.h"

#include <cmath>

namespace bv {

namespace {

// Exact float comparison works here because a repeated corner is expected to be a copy of the same
// values, not a recomputed one.
bool samePoint(const sf::Vertex& a, const sf::Vertex& b) {
    return a.position == b.position && a.texCoords == b.texCoords && a.color == b.color;
}

// How far `value` lies from the nearest whole number.
double distanceToWhole(double value) {
    return std::fabs(value - std::round(value));
}

} // namespace

bool readQuad(const sf::Vertex* corners, QuadRect& quad) {
    const sf::Vertex& topLeft = corners[0];
    const sf::Vertex& topRight = corners[1];
    const sf::Vertex& bottomLeft = corners[2];
    const sf::Vertex& bottomRight = corners[5];
    if (!samePoint(corners[3], bottomLeft) || !samePoint(corners[4], topRight)) {
        return false;
    }
    const sf::Color color = topLeft.color;
    if (topRight.color != color || bottomLeft.color != color || bottomRight.color != color) {
        return false;
    }
    // Upright: the corners share their edges, in position and in texture.
    if (topLeft.position.y != topRight.position.y ||
        bottomLeft.position.y != bottomRight.position.y ||
        topLeft.position.x != bottomLeft.position.x ||
        topRight.position.x != bottomRight.position.x ||
        topLeft.texCoords.y != topRight.texCoords.y ||
        bottomLeft.texCoords.y != bottomRight.texCoords.y ||
        topLeft.texCoords.x != bottomLeft.texCoords.x ||
        topRight.texCoords.x != bottomRight.texCoords.x) {
        return false;
    }
    quad.left = topLeft.position.x;
    quad.top = topLeft.position.y;
    quad.right = bottomRight.position.x;
    quad.bottom = bottomRight.position.y;
    quad.texLeft = topLeft.texCoords.x;
    quad.texTop = topLeft.texCoords.y;
    quad.texRight = bottomRight.texCoords.x;
    quad.texBottom = bottomRight.texCoords.y;
    quad.color = color;
    // An empty or mirrored rectangle is refused here, after `quad` has been filled; the earlier
    // refusals leave it untouched. The texture rectangle may still run backwards.
    return quad.right > quad.left && quad.bottom > quad.top;
}

bool coveredPixels(float from, float to, PixelSpan& span) {
    // Pixel p's centre is p + 0.5: it is covered when from <= p + 0.5 < to.
    const double first = static_cast<double>(from) - 0.5;
    const double end = static_cast<double>(to) - 0.5;
    if (distanceToWhole(first) < RASTER_MARGIN || distanceToWhole(end) < RASTER_MARGIN) {
        return false;
    }
    // With edges 10.25 and 13.25, first is 9.75 and end 12.75, which round up to 10 and 13: pixels
    // 10, 11 and 12.
    span.first = static_cast<int>(std::ceil(first));
    span.end = static_cast<int>(std::ceil(end));
    return span.end > span.first;
}

TexelPick sampledTexel(float centre, float from, float to, float texFrom, float texTo) {
    // Divides by the quad's extent, so `to` must differ from `from`; rastersSurely asks only after
    // coveredPixels has found a non-empty span. Pixels 10 to 14 over texels 0 to 8 give scale 2,
    // so centre 10.5 samples 1.0, an edge, and the pick is 0 and 1.
    const double scale = (static_cast<double>(texTo) - texFrom) / (static_cast<double>(to) - from);
    const double texel = texFrom + (static_cast<double>(centre) - from) * scale;
    const double nearestEdge = std::round(texel);
    if (std::fabs(texel - nearestEdge) < RASTER_MARGIN) {
        const int edge = static_cast<int>(nearestEdge);
        return TexelPick{edge - 1, edge};
    }
    const int sure = static_cast<int>(std::floor(texel));
    return TexelPick{sure, sure};
}

bool rastersSurely(const QuadRect& quad) {
    PixelSpan across;
    PixelSpan down;
    if (!coveredPixels(quad.left, quad.right, across) ||
        !coveredPixels(quad.top, quad.bottom, down)) {
        return false;
    }
    // Texture x depends on the column alone and texture y on the row alone, so one pass along each
    // axis settles every pixel.
    for (int x = across.first; x < across.end; ++x) {
        const TexelPick pick = sampledTexel(static_cast<float>(x) + 0.5f, quad.left, quad.right,
                                            quad.texLeft, quad.texRight);
        if (pick.low != pick.high) {
            return false;
        }
    }
    for (int y = down.first; y < down.end; ++y) {
        const TexelPick pick = sampledTexel(static_cast<float>(y) + 0.5f, quad.top, quad.bottom,
                                            quad.texTop, quad.texBottom);
        if (pick.low != pick.high) {
            return false;
        }
    }
    return true;
}

} // namespace bv
