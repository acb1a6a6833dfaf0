#include "engine/WindowFit.h"

#include <algorithm>
#include <numeric>

namespace bv {

PixelRect fitWindowToDesktop(int desktopWidth, int desktopHeight, int pictureWidth,
                             int pictureHeight) {
    PixelRect window{0, 0, pictureWidth, pictureHeight};
    if (desktopWidth <= 0 || desktopHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return window;
    }
    const int roomWidth = desktopWidth - DESKTOP_MARGIN_HORIZONTAL;
    const int roomHeight = desktopHeight - DESKTOP_MARGIN_VERTICAL;
    const int multiple = std::min(roomWidth / pictureWidth, roomHeight / pictureHeight);
    if (multiple >= 1) {
        // A whole multiple keeps the picture's exact shape and shows the text
        // at a whole multiple of the size the cell font was made for.
        window.width = pictureWidth * multiple;
        window.height = pictureHeight * multiple;
    } else {
        // Whole multiples of the reduced shape keep the window exactly the
        // picture's shape, so the picture fills it with no bars at all.
        const int common = std::gcd(pictureWidth, pictureHeight);
        const int unitWidth = pictureWidth / common;
        const int unitHeight = pictureHeight / common;
        const int steps = std::max(1, std::min(roomWidth / unitWidth, roomHeight / unitHeight));
        window.width = unitWidth * steps;
        window.height = unitHeight * steps;
    }
    return centreOnDesktop(desktopWidth, desktopHeight, window.width, window.height);
}

PixelRect centreOnDesktop(int desktopWidth, int desktopHeight, int width, int height) {
    return PixelRect{std::max(0, (desktopWidth - width) / 2),
                     std::max(0, (desktopHeight - height) / 2), width, height};
}

PixelRect letterboxViewport(int windowWidth, int windowHeight, int pictureWidth,
                            int pictureHeight) {
    const int width = std::max(0, windowWidth);
    const int height = std::max(0, windowHeight);
    PixelRect area{0, 0, width, height};
    if (width == 0 || height == 0 || pictureWidth <= 0 || pictureHeight <= 0) {
        return area;
    }
    // Shapes compared by cross-multiplying, in 64 bits, so no rounding can
    // pick the wrong long side.
    const long long wide = static_cast<long long>(width) * pictureHeight;
    const long long tall = static_cast<long long>(height) * pictureWidth;
    if (wide >= tall) {
        // The exact width is at most the window's, so rounding it to the
        // nearest pixel never overshoots.
        area.width = static_cast<int>((tall + pictureHeight / 2) / pictureHeight);
    } else {
        area.height = static_cast<int>((wide + pictureWidth / 2) / pictureWidth);
    }
    area.left = (width - area.width) / 2;
    area.top = (height - area.height) / 2;
    return area;
}

} // namespace bv
