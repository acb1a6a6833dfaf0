#pragma once
#include <cstdint>

namespace bv {

// Every enumeration here has a fixed int type: callers may hand in any value
// (values outside a table draw or lay out as the documented fallback), and
// only a fixed type makes every int a valid value of the enumeration.
enum Color : int {
    UNDEFINED_COLOR = -1,
    BLACK = 0,
    RED,
    GREEN,
    YELLOW,
    ORANGE,
    BROWN,
    BLUE,
    PURPLE,
    MAGENTA,
    CYAN,
    WHITE,
    CUSTOM_COLOR,
};

enum Justification : int { LEFT_JUSTIFIED = 0, CENTER_JUSTIFIED = 1, RIGHT_JUSTIFIED = 2 };

enum HeightAllignment : int { TOP_ALIGNED = 0, MIDDLE_ALIGNED = 1, BOTTOM_ALIGNED = 2 };

enum channelToExtract : int {
    RED_CHANNEL = 0,
    GREEN_CHANNEL = 1,
    BLUE_CHANNEL = 2,
    ALPHA_CHANNEL = 3
};

// A packed colour 0xRRGGBBAA (red in the top byte, alpha in the lowest), as
// the display and the platforms pass colours, taken apart into its bytes.
struct ColorBytes {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

constexpr ColorBytes unpackColor(unsigned int packed) {
    return ColorBytes{static_cast<std::uint8_t>(packed >> 24),
                      static_cast<std::uint8_t>(packed >> 16),
                      static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)};
}

} // namespace bv
