/*
 * Carries two object pointers and a position under the collision type; the pointers are stored and
 * handed back as given, never dereferenced or deleted here.
 */
#include "engine/EventCollision.h"

namespace bv {

// Delegates so that the type string is set in one place.
EventCollision::EventCollision() : EventCollision(nullptr, nullptr, Vector()) {}

EventCollision::EventCollision(Object* object1, Object* object2, Vector position)
    : position(position), object1(object1), object2(object2) {
    setType(COLLISION_EVENT);
}

void EventCollision::setObject1(Object* object) {
    object1 = object;
}

Object* EventCollision::getObject1() const {
    return object1;
}

void EventCollision::setObject2(Object* object) {
    object2 = object;
}

Object* EventCollision::getObject2() const {
    return object2;
}

void EventCollision::setPosition(Vector newPosition) {
    position = newPosition;
}

Vector EventCollision::getPosition() const {
    return position;
}

} // namespace bv
