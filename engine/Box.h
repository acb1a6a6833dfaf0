#pragma once
#include "engine/Vector.h"

namespace bv {

// Axis-aligned rectangle: a top-left corner and its extents in cells.
class Box {
public:
    Box();
    Box(Vector corner, float horizontal, float vertical);

    void setCorner(Vector corner);
    Vector getCorner() const;
    void setHorizontal(float horizontal);
    float getHorizontal() const;
    void setVertical(float vertical);
    float getVertical() const;

private:
    Vector corner;
    float horizontal;
    float vertical;
};

} // namespace bv
