/*
 * Stateless geometry helpers: an object's box is shifted into world coordinates, where boxes can
 * be compared for overlap.
 */
#include "engine/utility.h"

#include <cmath>

#include "engine/Object.h"

namespace bv {

// A difference of exactly 1 passes on each axis, so (3, 3) meets (4, 4) diagonally.
bool positionsIntersect(Vector p1, Vector p2) {
    return std::fabs(p1.getX() - p2.getX()) <= 1.0f && std::fabs(p1.getY() - p2.getY()) <= 1.0f;
}

// A missing object has no extent: its box is the empty default box.
Box getWorldBox(const Object* object) {
    if (object == nullptr) {
        return Box();
    }
    return getWorldBox(object, object->getPosition());
}

Box getWorldBox(const Object* object, Vector where) {
    if (object == nullptr) {
        return Box();
    }
    // The box's corner is an offset, shifted on a copy: (-1, -1) at (20, 30) becomes (19, 29).
    Box box = object->getBox();
    Vector corner = box.getCorner();
    corner.setXY(corner.getX() + where.getX(), corner.getY() + where.getY());
    box.setCorner(corner);
    return box;
}

bool boxIntersectsBox(Box a, Box b) {
    const float ax = a.getCorner().getX();
    const float ay = a.getCorner().getY();
    const float bx = b.getCorner().getX();
    const float by = b.getCorner().getY();
    // Spans 0 to 2 and 2 to 4 fail, since 2 > 2 is false.
    return ax < bx + b.getHorizontal() && ax + a.getHorizontal() > bx &&
           ay < by + b.getVertical() && ay + a.getVertical() > by;
}

} // namespace bv
