/*
 * Keeps a sprite's frames in the order they were added, up to a limit fixed at construction, and
 * draws one of them by index. SpriteFile builds a sprite by passing the file's frame count as that
 * limit, setting the properties, then adding the frames. The width and height are stored as given
 * and not compared with the frames.
 */
#include "engine/Sprite.h"

#include <utility>

#include "engine/DisplayManager.h"

namespace bv {

// The limit is 0 here, so addFrame refuses every frame.
Sprite::Sprite() : Sprite(0) {}

Sprite::Sprite(int maxFrames)
    : width(0), height(0), maxFrameCount(maxFrames), frameCount(0), color(UNDEFINED_COLOR),
      slowdown(0), frames(), label(), transparency(0), customColor(0) {}

void Sprite::setWidth(int newWidth) {
    width = newWidth;
}

int Sprite::getWidth() const {
    return width;
}

void Sprite::setHeight(int newHeight) {
    height = newHeight;
}

int Sprite::getHeight() const {
    return height;
}

void Sprite::setColor(Color newColor) {
    color = newColor;
}

Color Sprite::getColor() const {
    return color;
}

int Sprite::getFrameCount() const {
    return frameCount;
}

// With a limit of 2, the third call returns -1 and leaves the frames as they were.
int Sprite::addFrame(Frame frame) {
    if (frameCount >= maxFrameCount) {
        return -1;
    }
    frames.push_back(std::move(frame));
    ++frameCount;
    return 0;
}

// Gives a copy, so changing it leaves the sprite alone; an index outside 0 to frameCount - 1 gives
// a default Frame.
Frame Sprite::getFrame(int index) const {
    if (index < 0 || index >= frameCount) {
        return Frame();
    }
    return frames[static_cast<std::size_t>(index)];
}

void Sprite::setLabel(std::string newLabel) {
    label = std::move(newLabel);
}

std::string Sprite::getLabel() const {
    return label;
}

void Sprite::setSlowdown(int newSlowdown) {
    slowdown = newSlowdown;
}

int Sprite::getSlowdown() const {
    return slowdown;
}

void Sprite::setTransparency(char newTransparency) {
    transparency = newTransparency;
}

char Sprite::getTransparency() const {
    return transparency;
}

void Sprite::setCustomColor(unsigned int newCustomColor) {
    customColor = newCustomColor;
}

unsigned int Sprite::getCustomColor() const {
    return customColor;
}

int Sprite::draw(int frameNumber, Vector position) const {
    if (frameNumber < 0 || frameNumber >= frameCount) {
        return -1;
    }
    const Frame& frame = frames[static_cast<std::size_t>(frameNumber)];
    if (color != CUSTOM_COLOR) {
        return frame.draw(position, color, transparency);
    }
    // The display has one custom colour slot; borrow it for this frame only.
    DisplayManager& display = DisplayManager::getInstance();
    // Read before it is overwritten, and put back before returning, so a draw that reports failure
    // restores the slot too.
    const unsigned int previous = display.getCustomColor();
    display.setCustomColor(customColor);
    const int result = frame.draw(position, color, transparency);
    display.setCustomColor(previous);
    return result;
}

} // namespace bv
