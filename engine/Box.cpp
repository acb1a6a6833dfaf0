#include "engine/Box.h"

namespace bv {

Box::Box() : corner(), horizontal(0.0f), vertical(0.0f) {}

Box::Box(Vector corner, float horizontal, float vertical)
    : corner(corner), horizontal(horizontal), vertical(vertical) {}

void Box::setCorner(Vector newCorner) {
    corner = newCorner;
}

Vector Box::getCorner() const {
    return corner;
}

void Box::setHorizontal(float newHorizontal) {
    horizontal = newHorizontal;
}

float Box::getHorizontal() const {
    return horizontal;
}

void Box::setVertical(float newVertical) {
    vertical = newVertical;
}

float Box::getVertical() const {
    return vertical;
}

} // namespace bv
