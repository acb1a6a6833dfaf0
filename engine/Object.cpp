/*
 * Gives a world object its state and default behaviour, from registration with the world manager
 * to removal from the event and world managers on destruction. Changes of position, solidness, box
 * or animation also advance the world revision; changes of visibility, altitude or motion do not.
 * Motion is kept as a direction and a separate speed, which the velocity calls split and join.
 */
#include "engine/Object.h"

#include <utility>

#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "engine/WorldRevision.h"

namespace bv {

Object::Object()
    : id(0), type(UNDEFINED_OBJECT), position(), visible(true), altitude(2), direction(),
      speed(0.0f), solidness(SOFT), noSoft(false), animation(), box(), cameraAffected(true) {
    // Ids stay unique across engine restarts, so the counter is never reset.
    static unsigned long long nextObjectId = 0;
    id = nextObjectId++;
    // A derived class's part is not built yet at this point, so a virtual call on the object
    // during registration would reach this class's version.
    WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
    EventManager::getInstance().removeObjectFromAll(this);
    WorldManager::getInstance().forgetObject(this);
}

int Object::eventHandler(const Event* /*event*/) {
    return 0;
}

int Object::draw() {
    if (!visible) {
        return 0;
    }
    // A result of 0 from the animation ends the drawing; any other falls through to the
    // placeholder.
    if (animation.draw(position) == 0) {
        return 0;
    }
    // No drawable frame: show a placeholder so a forgotten sprite is obvious.
    return DisplayManager::getInstance().drawString(position, "<UO>", CENTER_JUSTIFIED,
                                                    UNDEFINED_COLOR, TOP_ALIGNED);
}

void Object::setId(unsigned long long newId) {
    id = newId;
}

unsigned long long Object::getId() const {
    return id;
}

void Object::setType(std::string newType) {
    type = std::move(newType);
}

const std::string& Object::getType() const {
    return type;
}

void Object::setPosition(Vector newPosition) {
    position = newPosition;
    advanceWorldRevision();
}

void Object::setVisible(bool newVisible) {
    visible = newVisible;
}

bool Object::getVisible() const {
    return visible;
}

int Object::setAltitude(unsigned int newAltitude) {
    // The parameter is unsigned, so a negative argument such as -1 wraps to a huge number and is
    // refused here too.
    if (newAltitude > 4) {
        return -1;
    }
    altitude = static_cast<int>(newAltitude);
    return 0;
}

int Object::getAltitude() const {
    return altitude;
}

void Object::setSpeed(float newSpeed) {
    speed = newSpeed;
}

float Object::getSpeed() const {
    return speed;
}

void Object::setDirection(Vector newDirection) {
    newDirection.normalize();
    direction = newDirection;
}

Vector Object::getDirection() const {
    return direction;
}

void Object::setVelocity(Vector velocity) {
    // The magnitude is read before normalizing discards it: (3, 4) gives speed 5 and direction
    // (0.6, 0.8).
    speed = velocity.getMagnitude();
    velocity.normalize();
    direction = velocity;
}

Vector Object::getVelocity() const {
    Vector velocity = direction;
    velocity.scale(speed);
    return velocity;
}

// Looks one step ahead without moving the object: from (10, 5), direction (1, 0) and speed 2 give
// (12, 5).
Vector Object::predictPosition() {
    return Vector(position.getX() + direction.getX() * speed,
                  position.getY() + direction.getY() * speed);
}

bool Object::isSolid() const {
    return solidness == HARD || solidness == SOFT;
}

int Object::setSolidness(Solidness newSolidness) {
    if (newSolidness != HARD && newSolidness != SOFT && newSolidness != SPECTRAL) {
        return -1;
    }
    solidness = newSolidness;
    advanceWorldRevision();
    return 0;
}

Solidness Object::getSolidness() const {
    return solidness;
}

void Object::setNoSoft(bool newNoSoft) {
    noSoft = newNoSoft;
}

bool Object::getNoSoft() const {
    return noSoft;
}

int Object::setSprite(std::string label) {
    Sprite* sprite = ResourceManager::getInstance().getSprite(std::move(label));
    // An unknown label leaves the old animation and box in place.
    if (sprite == nullptr) {
        return -1;
    }
    Animation fresh;
    fresh.setSprite(sprite);
    setAnimation(fresh);
    return 0;
}

void Object::setAnimation(Animation newAnimation) {
    animation = std::move(newAnimation);
    // Replaces any box set earlier, so a custom box has to be set after the sprite or animation.
    box = animation.getBox();
    advanceWorldRevision();
}

Animation Object::getAnimation() const {
    return animation;
}

void Object::setBox(Box newBox) {
    box = newBox;
    advanceWorldRevision();
}

void Object::setCameraAffected(bool affected) {
    cameraAffected = affected;
}

bool Object::getCameraAffected() const {
    return cameraAffected;
}

} // namespace bv
