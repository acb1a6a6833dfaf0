#pragma once
#include <string>

#include "engine/Box.h"
#include "engine/Vector.h"

namespace bv {

class Sprite;

// Per-object playback state of a shared sprite.
class Animation {
public:
    Animation();

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const;
    void setName(std::string name);
    std::string getName() const;
    void setIndex(int index);
    int getIndex() const;
    // -1 freezes the animation on its frame.
    void setSlowdownCount(int count);
    int getSlowdownCount() const;
    int draw(Vector position);
    Box getBox() const;

private:
    Sprite* sprite;
    std::string name;
    int index;
    int slowdownCount;
};

} // namespace bv
