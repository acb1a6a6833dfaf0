/*
 * Keeps two vectors by value and returns copies, so changing a vector from a getter does not alter
 * the pair until a setter stores it back.
 */
#include "mapgen/CoordinatePair.h"

namespace pellun {

CoordinatePair::CoordinatePair() : point0(0.0f, 0.0f), point1(0.0f, 0.0f) {}

CoordinatePair::CoordinatePair(bv::Vector first, bv::Vector second)
    : point0(first), point1(second) {}

bv::Vector CoordinatePair::getPoint0() const {
    return point0;
}
bv::Vector CoordinatePair::getPoint1() const {
    return point1;
}
void CoordinatePair::setPoint0(bv::Vector point) {
    point0 = point;
}
void CoordinatePair::setPoint1(bv::Vector point) {
    point1 = point;
}

} // namespace pellun
