#pragma once
#include "engine/Vector.h"

namespace bv {

// Axis-aligned rectangle: a top-left corner and its extents in cells.
class Box {
public:
    // Defined here, as Vector's accessors are: boxes are built and compared
    // for every object a move or a draw looks at.
    Box() = default;
    Box(Vector corner, float horizontal, float vertical)
        : corner(corner), horizontal(horizontal), vertical(vertical) {}

    void setCorner(Vector newCorner) { corner = newCorner; }
    Vector getCorner() const { return corner; }
    void setHorizontal(float newHorizontal) { horizontal = newHorizontal; }
    float getHorizontal() const { return horizontal; }
    void setVertical(float newVertical) { vertical = newVertical; }
    float getVertical() const { return vertical; }

private:
    Vector corner;
    float horizontal = 0.0f;
    float vertical = 0.0f;
};

} // namespace bv
