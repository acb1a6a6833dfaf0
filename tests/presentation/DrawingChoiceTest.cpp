#include <gtest/gtest.h>

#include "engine/desktop/DrawingChoice.h"

// The desktop draws with its cell shader or as quads, whichever is faster:
// both ways are timed over a few frames, the faster one is kept for a while,
// then both are timed again.

namespace {

using bv::DrawingChoice;

// Runs `count` frames the way the choice asks for, each taking `shaderMs` or
// `quadsMs`; the shader draws a frame only when `shaderTakesFrames`.
void run(DrawingChoice& choice, int count, double shaderMs, double quadsMs,
         bool shaderTakesFrames = true) {
    for (int i = 0; i < count; ++i) {
        const bool byShader = choice.prefersShader() && shaderTakesFrames;
        choice.frameDrawn(byShader, byShader ? shaderMs : quadsMs);
    }
}

TEST(DrawingChoiceTest, TheFasterWayIsKeptUntilBothAreTimedAgain) {
    const struct {
        double shaderMs;
        double quadsMs;
        bool shaderChosen;
    } cases[] = {{5.0, 8.0, true}, {12.0, 8.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shaderChosen ? "the shader faster" : "the quads faster");
        DrawingChoice choice;
        run(choice, DrawingChoice::SAMPLES, c.shaderMs, c.quadsMs);
        EXPECT_FALSE(choice.prefersShader()) << "the quads are timed next";
        run(choice, DrawingChoice::SAMPLES, c.shaderMs, c.quadsMs);
        for (int i = 0; i < DrawingChoice::HOLD_FRAMES; ++i) {
            ASSERT_EQ(choice.prefersShader(), c.shaderChosen) << "frame " << i;
            run(choice, 1, c.shaderMs, c.quadsMs);
        }
        EXPECT_TRUE(choice.prefersShader()) << "timed again, the shader first";
    }
}

TEST(DrawingChoiceTest, AFewSlowFramesDoNotDecide) {
    DrawingChoice choice;
    // The first frames with the shader make its glyph tiles: slow, but the
    // median of the frames timed decides.
    run(choice, 2, 40.0, 8.0);
    run(choice, DrawingChoice::SAMPLES - 2, 5.0, 8.0);
    run(choice, DrawingChoice::SAMPLES, 5.0, 8.0);
    EXPECT_TRUE(choice.prefersShader());
}

TEST(DrawingChoiceTest, FramesTheShaderCannotTakeAreLeftToTheQuadsForAWhile) {
    DrawingChoice choice;
    run(choice, DrawingChoice::MISSES, 5.0, 8.0, false);
    EXPECT_FALSE(choice.prefersShader());
    run(choice, DrawingChoice::HOLD_FRAMES - 1, 5.0, 8.0, false);
    EXPECT_FALSE(choice.prefersShader());
    run(choice, 1, 5.0, 8.0, false);
    EXPECT_TRUE(choice.prefersShader()) << "tried again after the hold";
}

TEST(DrawingChoiceTest, ARestartTimesBothWaysAgain) {
    DrawingChoice choice;
    run(choice, 2 * DrawingChoice::SAMPLES, 12.0, 8.0);
    ASSERT_FALSE(choice.prefersShader());
    choice.restart();
    EXPECT_TRUE(choice.prefersShader());
    run(choice, 2 * DrawingChoice::SAMPLES, 5.0, 8.0);
    EXPECT_TRUE(choice.prefersShader());
}

} // namespace
