#pragma once
#include "engine/Box.h"
#include "engine/Vector.h"

namespace bv {

class Object;

// True when the two cells touch or coincide.
bool positionsIntersect(Vector p1, Vector p2);
// The object's box moved to its position (or to `where`).
Box getWorldBox(const Object* object);
Box getWorldBox(const Object* object, Vector where);
// Open-rectangle overlap: shared edges or corners do not count.
bool boxIntersectsBox(Box a, Box b);

} // namespace bv
