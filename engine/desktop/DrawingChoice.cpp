/*
 * Runs a three-phase cycle: time shader frames, time quad frames, then hold the winner. The caller
 * asks prefersShader before drawing and reports each frame to frameDrawn, whose counts move the
 * phases on.
 */
#include "engine/desktop/DrawingChoice.h"

#include <algorithm>

namespace bv {

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Needs at least one value. Of 8 sorted times it averages indexes 3 and 4, so a single slow
    // frame barely matters.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

DrawingChoice::DrawingChoice()
    : phase(Phase::TIMING_SHADER), misses(0), framesLeft(0), shaderChosen(false) {}

bool DrawingChoice::prefersShader() const {
    switch (phase) {
    case Phase::TIMING_SHADER:
        return true;
    case Phase::TIMING_QUADS:
        return false;
    case Phase::HOLDING:
        break;
    }
    return shaderChosen;
}

void DrawingChoice::frameDrawn(bool byShader, double milliseconds) {
    switch (phase) {
    case Phase::TIMING_SHADER:
        if (byShader) {
            shaderTimes.push_back(milliseconds);
        } else {
            // Misses add up without having to be consecutive: the 30th before the eighth shader
            // time hands the hold to the quads.
            ++misses;
        }
        if (static_cast<int>(shaderTimes.size()) == SAMPLES) {
            phase = Phase::TIMING_QUADS;
        } else if (misses == MISSES) {
            shaderChosen = false;
            framesLeft = HOLD_FRAMES;
            phase = Phase::HOLDING;
        }
        return;
    case Phase::TIMING_QUADS:
        quadTimes.push_back(milliseconds);
        if (static_cast<int>(quadTimes.size()) == SAMPLES) {
            // Equal medians go to the quads.
            shaderChosen = median(shaderTimes) < median(quadTimes);
            framesLeft = HOLD_FRAMES;
            phase = Phase::HOLDING;
        }
        return;
    case Phase::HOLDING:
        // Held frames are only counted, their times ignored; the 900th restarts the timing.
        if (--framesLeft <= 0) {
            restart();
        }
        return;
    }
}

void DrawingChoice::restart() {
    phase = Phase::TIMING_SHADER;
    shaderTimes.clear();
    quadTimes.clear();
    misses = 0;
    framesLeft = 0;
}

} // namespace bv
