#pragma once
#include <string>

#include "engine/Color.h"

namespace bv {

// How a terminal is told a cell's colours: the nearest of the 256 colours
// every colour terminal has since xterm, or 24-bit colour where the
// terminal says it has it.
class TerminalPalette {
public:
    enum class Depth { COLORS_256, DIRECT };

    explicit TerminalPalette(Depth depth = Depth::COLORS_256);
    Depth getDepth() const;

    // The depth a terminal has: DIRECT when COLORTERM is "truecolor" or
    // "24bit" (`colorTerm`, null when unset), or when its terminfo entry says
    // so (`terminfoDirect`: the RGB flag, or 2^24 colours); 256 otherwise.
    static Depth depthOf(const char* colorTerm, bool terminfoDirect);
    // The index (16 .. 255) of the nearest of the 256 colours: of the 6 x 6 x
    // 6 cube or the 24 greys, not the first 16, which each terminal's theme
    // shows its own way.
    static int nearestOf256(ColorBytes color);

    // Appends the sequence that sets the foreground, the background, or both
    // (packed 0xRRGGBBAA; alpha is not shown: a terminal has none).
    void appendColors(std::string& out, unsigned int foreground, unsigned int background,
                      bool setForeground, bool setBackground) const;

private:
    void appendColor(std::string& out, unsigned int color, bool foreground) const;

    Depth depth;
};

} // namespace bv
