/*
 * Turns packed cell colours into the SGR escape sequences that select them. depthOf picks the
 * depth once from what the terminal claims; appendColors then wraps the parameters that
 * appendColor writes, either raw 24-bit components or the index nearestOf256 finds. Text is
 * appended to the caller's string, and the palette keeps no record of the colours last set.
 */
#include "engine/terminal/TerminalPalette.h"

#include <cstring>

namespace bv {

namespace {

// The levels of xterm's 6 x 6 x 6 colour cube (indices 16 .. 231) and its
// 24 greys (232 .. 255: 8, 18, ... 238).
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};
constexpr int CUBE_START = 16;
constexpr int GREY_START = 232;

// Returns an index into CUBE_LEVELS, not a level. The strict comparison keeps the lower level on a
// tie: 115 lies 20 from both 95 and 135 and gives 1.
int nearestCubeLevel(int value) {
    int best = 0;
    for (int level = 1; level < 6; ++level) {
        if (std::abs(CUBE_LEVELS[level] - value) < std::abs(CUBE_LEVELS[best] - value)) {
            best = level;
        }
    }
    return best;
}

int squaredDistance(int r, int g, int b, ColorBytes color) {
    const int dr = r - color.r;
    const int dg = g - color.g;
    const int db = b - color.b;
    return dr * dr + dg * dg + db * db;
}

void appendNumber(std::string& out, unsigned int value) {
    char digits[12];
    int length = 0;
    // Digits come out lowest first and are copied back in reverse; testing after the division lets
    // 0 still write one digit.
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) {
        out += digits[--length];
    }
}

} // namespace

TerminalPalette::TerminalPalette(Depth paletteDepth) : depth(paletteDepth) {}

TerminalPalette::Depth TerminalPalette::getDepth() const {
    return depth;
}

TerminalPalette::Depth TerminalPalette::depthOf(const char* colorTerm, bool terminfoDirect) {
    if (terminfoDirect) {
        return Depth::DIRECT;
    }
    // The match is exact and case-sensitive; any other value falls through to 256 colours.
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
        return Depth::DIRECT;
    }
    return Depth::COLORS_256;
}

int TerminalPalette::nearestOf256(ColorBytes color) {
    const int r = nearestCubeLevel(color.r);
    const int g = nearestCubeLevel(color.g);
    const int b = nearestCubeLevel(color.b);
    const int cube = CUBE_START + 36 * r + 6 * g + b;
    const int cubeDistance = squaredDistance(CUBE_LEVELS[r], CUBE_LEVELS[g], CUBE_LEVELS[b], color);
    // The grey nearest the colour's mean, which may lie nearer than the cube.
    const int mean = (color.r + color.g + color.b) / 3;
    // Rounds to the nearest step of 10 from 8: a mean of 128 gives 125 / 10 = 12, level 128. Means
    // near 255 give 25, hence the clamp to 23.
    int grey = (mean - 8 + 5) / 10;
    grey = grey < 0 ? 0 : (grey > 23 ? 23 : grey);
    const int level = 8 + 10 * grey;
    // On a tie the cube wins. For 128, 128, 128 the cube offers 135 at distance 147 and the grey
    // is exact, so the result is 244.
    return squaredDistance(level, level, level, color) < cubeDistance ? GREY_START + grey : cube;
}

void TerminalPalette::appendColor(std::string& out, unsigned int color, bool foreground) const {
    out += foreground ? "38;" : "48;";
    const ColorBytes bytes = unpackColor(color);
    if (depth == Depth::DIRECT) {
        out += "2;";
        appendNumber(out, bytes.r);
        out += ';';
        appendNumber(out, bytes.g);
        out += ';';
        appendNumber(out, bytes.b);
    } else {
        out += "5;";
        appendNumber(out, static_cast<unsigned int>(nearestOf256(bytes)));
    }
}

void TerminalPalette::appendColors(std::string& out, unsigned int foreground,
                                   unsigned int background, bool setForeground,
                                   bool setBackground) const {
    // An introducer and final m with no parameters would reset every attribute, so nothing is
    // written.
    if (!setForeground && !setBackground) {
        return;
    }
    out += "\x1b[";
    if (setForeground) {
        appendColor(out, foreground, true);
    }
    if (setBackground) {
        if (setForeground) {
            out += ';';
        }
        appendColor(out, background, false);
    }
    out += 'm';
}

} // namespace bv
