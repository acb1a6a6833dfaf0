/*
 * Plays a sprite for one object: the frame index and slowdown counter live here, while the frame
 * count, slowdown and size come from the sprite, which is held by plain pointer and not deleted
 * here. Each draw shows the current frame first and only then moves the counters on.
 */
#include "engine/Animation.h"

#include <utility>

#include "engine/Sprite.h"

namespace bv {

Animation::Animation() : sprite(nullptr), name("undefined_anim"), index(0), slowdownCount(0) {}

void Animation::setSprite(Sprite* newSprite) {
    sprite = newSprite;
    index = 0;
}

Sprite* Animation::getSprite() const {
    return sprite;
}

void Animation::setName(std::string newName) {
    name = std::move(newName);
}

std::string Animation::getName() const {
    return name;
}

void Animation::setIndex(int newIndex) {
    index = newIndex;
    if (sprite != nullptr && index > sprite->getFrameCount()) {
        index = sprite->getFrameCount();
    }
}

int Animation::getIndex() const {
    return index;
}

void Animation::setSlowdownCount(int count) {
    slowdownCount = count;
}

int Animation::getSlowdownCount() const {
    return slowdownCount;
}

int Animation::draw(Vector position) {
    if (sprite == nullptr) {
        return -1;
    }
    const int result = sprite->draw(index, position);
    if (slowdownCount == -1) {
        return result;
    }
    ++slowdownCount;
    // Starting from 0 with a sprite slowdown of 3, the third draw moves to the next frame; a
    // slowdown of 1 or less does so at every draw.
    if (slowdownCount < sprite->getSlowdown()) {
        return result;
    }
    ++index;
    slowdownCount = 0;
    if (index >= sprite->getFrameCount()) {
        index = 0;
    }
    return result;
}

Box Animation::getBox() const {
    if (sprite == nullptr) {
        return Box(Vector(-0.5f, -0.5f), 0.99f, 0.99f);
    }
    const int width = sprite->getWidth();
    const int height = sprite->getHeight();
    // Integer halving keeps the corner on whole cells: 5 by 3 gives (-2, -1).
    return Box(Vector(static_cast<float>(-(width / 2)), static_cast<float>(-(height / 2))),
               static_cast<float>(width), static_cast<float>(height));
}

} // namespace bv
