#pragma once
#include "engine/Vector.h"

namespace pellun {

// Two tile coordinates found together by a search. A default pair (both
// zero) is what a failed search hands back.
class CoordinatePair {
public:
    CoordinatePair();
    CoordinatePair(bv::Vector point0, bv::Vector point1);

    bv::Vector getPoint0() const;
    bv::Vector getPoint1() const;
    void setPoint0(bv::Vector point);
    void setPoint1(bv::Vector point);

private:
    bv::Vector point0;
    bv::Vector point1;
};

} // namespace pellun
