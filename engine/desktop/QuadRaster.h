#pragma once
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Vertex.hpp>

namespace bv {

// How the renderer fills an upright textured quad with nearest sampling,
// worked out on the CPU: which pixels it covers and which texel each of them
// shows. The cell shader draws a cell's glyph from such a picture only where
// the answer is certain: a pixel centre or a sampling point closer than
// RASTER_MARGIN to an edge could fall either way with the renderer's own
// rounding (its sub-pixel grid is 1/256 of a pixel, and it interpolates in
// single precision), and there the quad is left to the renderer.
inline constexpr float RASTER_MARGIN = 1.0f / 256.0f;

// One quad of a frame: an upright rectangle in target pixels, its texture
// rectangle in texels and its one colour.
struct QuadRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float texLeft = 0;
    float texTop = 0;
    float texRight = 0;
    float texBottom = 0;
    sf::Color color;
};

// Reads a quad from the six corners the display and the screen frame write
// for it: top-left, top-right, bottom-left, bottom-left, top-right,
// bottom-right, all of one colour. False when the corners are anything else.
bool readQuad(const sf::Vertex* corners, QuadRect& quad);

// The pixels whose centres lie in [from, to): first up to end (exclusive).
struct PixelSpan {
    int first = 0;
    int end = 0;

    int size() const { return end - first; }
    bool operator==(const PixelSpan& other) const = default;
};

// The pixels a quad's edges at `from` and `to` cover along one axis; false
// when either edge lies too near a pixel centre to be sure (or the span is
// empty).
bool coveredPixels(float from, float to, PixelSpan& span);

// The texel a pixel centre samples along one axis of a quad that maps
// [from, to) onto texels [texFrom, texTo): `low` and `high` are the same
// texel when it is certain, and the two texels either side of a texel edge
// when the sampling point lies too near that edge.
struct TexelPick {
    int low = 0;
    int high = 0;
};
TexelPick sampledTexel(float centre, float from, float to, float texFrom, float texTo);

// Whether every pixel the quad covers, and the texel each of them samples,
// are certain: then the renderer draws it the same wherever it comes.
bool rastersSurely(const QuadRect& quad);

} // namespace bv
