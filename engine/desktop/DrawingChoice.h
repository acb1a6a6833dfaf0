#pragma once
#include <vector>

namespace bv {

// When the desktop draws a frame with its cell shader rather than as the
// display's quads.
enum class CellShaderUse {
    // When it draws the frames of the moment faster (DrawingChoice).
    WHEN_FASTER,
    // Whenever it gives the quads' pixels (for tests and benchmarks).
    WHENEVER_EXACT,
    // Never: every frame is drawn as quads.
    NEVER,
};

// Which of two ways of drawing a frame to use when both give the same
// pixels: the cell shader or the display's quads. Which is faster depends on
// the renderer (a software renderer fills pixels on all its threads but sets
// up the quads on one), on the window's size and on what the frames hold (a
// full grid of glyphs favours the shader, scattered cells in a large window
// the quads), so it is measured: a few frames each way, then the faster one
// for a while, then measured again.
class DrawingChoice {
public:
    // Frames timed each way; the medians decide.
    static constexpr int SAMPLES = 8;
    // How long the faster way is kept before both are timed again: about
    // half a minute of frames.
    static constexpr int HOLD_FRAMES = 900;
    // Frames the shader may leave to the quads while it is being timed
    // before it is given up until the next timing (at the picture's own size
    // most frames are the quads'; the shader's look at them is then spared).
    static constexpr int MISSES = 30;

    DrawingChoice();

    // Whether the next frame is to be drawn with the cell shader.
    bool prefersShader() const;
    // A frame was drawn, by the shader or (also when the shader left it to
    // them) as quads, in `milliseconds` from its first draw to its display.
    void frameDrawn(bool byShader, double milliseconds);
    // Times both ways anew: the window's size or the frames' look changed.
    void restart();

private:
    enum class Phase { TIMING_SHADER, TIMING_QUADS, HOLDING };

    Phase phase;
    std::vector<double> shaderTimes;
    std::vector<double> quadTimes;
    int misses;
    int framesLeft;
    bool shaderChosen;
};

} // namespace bv
