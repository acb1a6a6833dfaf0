#pragma once

namespace bv {

// Room a shrunk window leaves on the desktop for what the desktop draws
// around it: a title bar and a top or bottom panel (about 40 and 56 pixels
// on common desktops) above and below, window borders and a side dock
// beside it. A desktop with this much room to spare gets the full-size
// window; a smaller one gets a smaller window of the same shape.
inline constexpr int DESKTOP_MARGIN_HORIZONTAL = 64;
inline constexpr int DESKTOP_MARGIN_VERTICAL = 96;

// A rectangle in whole pixels: a window on the desktop, or the part of a
// window that the picture fills.
struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The window for a picture of pictureWidth x pictureHeight pixels on a
// desktop of desktopWidth x desktopHeight: the largest whole multiple of the
// picture (once, twice, three times ...) that fits with the margins above to
// spare (2944 x 1920 on 3840 x 2160, 1472 x 960 on 1920 x 1080); on a desktop
// too small for even the picture, the largest whole multiple of the picture's
// reduced shape (23:15 for 1472 x 960) that fits, and never smaller than that
// shape itself. The window is centred on the desktop, at
// no negative position, whatever its size. An unknown desktop (a size of 0
// or less) gives the picture's size at the desktop's origin.
PixelRect fitWindowToDesktop(int desktopWidth, int desktopHeight, int pictureWidth,
                             int pictureHeight);

// A window of width x height centred on a desktop of desktopWidth x
// desktopHeight, at no negative position (its top-left corner on the
// desktop's when it is larger than the desktop).
PixelRect centreOnDesktop(int desktopWidth, int desktopHeight, int width, int height);

// The part of a windowWidth x windowHeight window that a picture of
// pictureWidth x pictureHeight fills when it is scaled evenly to fit: the
// window's full width or height, the other side rounded to the nearest pixel,
// centred, so the rest of the long side shows as bars on both ends. A window
// or picture without area gives the whole window (sizes below 0 count as 0).
PixelRect letterboxViewport(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

} // namespace bv
