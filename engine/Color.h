#pragma once

namespace bv {

enum Color {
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

enum Justification { LEFT_JUSTIFIED = 0, CENTER_JUSTIFIED = 1, RIGHT_JUSTIFIED = 2 };

enum HeightAllignment { TOP_ALIGNED = 0, MIDDLE_ALIGNED = 1, BOTTOM_ALIGNED = 2 };

enum channelToExtract { RED_CHANNEL = 0, GREEN_CHANNEL = 1, BLUE_CHANNEL = 2, ALPHA_CHANNEL = 3 };

} // namespace bv
