/*
 * Describes one collision as an event that a sender can fill at construction or through the
 * setters.
 */
#pragma once
#include "engine/Event.h"
#include "engine/Vector.h"

namespace bv {

inline const std::string COLLISION_EVENT = "bv::collision";

class Object;

// object1 moved into object2 at `position`.
class EventCollision : public Event {
public:
    EventCollision();
    EventCollision(Object* object1, Object* object2, Vector position);
    void setObject1(Object* object);
    Object* getObject1() const;
    void setObject2(Object* object);
    Object* getObject2() const;
    void setPosition(Vector position);
    Vector getPosition() const;

private:
    Vector position;
    // Neither object is owned, and both are null after default construction.
    Object* object1;
    Object* object2;
};

} // namespace bv
