/*
 * Holds a rectangle of characters as one string, row after row, and draws it through the display
 * manager one character at a time. The setters do not check the string against the width and
 * height, so draw guards against a short one itself.
 */
#include "engine/Frame.h"

#include <utility>

#include "engine/DisplayManager.h"

namespace bv {

Frame::Frame() : width(0), height(0), frameString() {}

Frame::Frame(int width, int height, std::string frameString)
    : width(width), height(height), frameString(std::move(frameString)) {}

void Frame::setWidth(int newWidth) {
    width = newWidth;
}

int Frame::getWidth() const {
    return width;
}

void Frame::setHeight(int newHeight) {
    height = newHeight;
}

int Frame::getHeight() const {
    return height;
}

void Frame::setString(std::string newString) {
    frameString = std::move(newString);
}

std::string Frame::getString() const {
    return frameString;
}

int Frame::draw(Vector position, Color color, char transparency) const {
    if (frameString.empty()) {
        return -1;
    }
    const DisplayManager& display = DisplayManager::getInstance();
    // Integer division picks the centre cell: width 5 at x 10 covers 8 to 12, while width 4 covers
    // 8 to 11, one more column left of the position than right.
    const float left = position.getX() - static_cast<float>(width / 2);
    const float top = position.getY() - static_cast<float>(height / 2);
    // A string shorter than width x height (never made by the loader) simply
    // ends the drawing early instead of reading past its end.
    const std::size_t length = frameString.size();
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // In a frame 4 wide, row 2, column 1 is character 2 * 4 + 1 = 9.
            const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(column);
            if (at >= length) {
                return 0;
            }
            const char ch = frameString[at];
            if (transparency != 0 && ch == transparency) {
                continue;
            }
            display.drawCh(Vector(left + static_cast<float>(column), top + static_cast<float>(row)),
                           ch, color);
        }
    }
    return 0;
}

} // namespace bv
