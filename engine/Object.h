#pragma once
#include <string>

#include "engine/Animation.h"
#include "engine/Box.h"
#include "engine/Vector.h"

namespace bv {

class Event;

inline const std::string UNDEFINED_OBJECT = "object";

// An int underneath, so that a checked setter may be handed any value.
enum Solidness : int { HARD = 0, SOFT = 1, SPECTRAL = 2 };

// Base of everything in the game world. Objects are created with new, enter
// the world manager in the constructor and are owned (and deleted) by it.
class Object {
public:
    Object();
    virtual ~Object();
    virtual int eventHandler(const Event* event);
    virtual int draw();

    void setId(unsigned long long id);
    unsigned long long getId() const;
    void setType(std::string type);
    // A reference, not a copy: searches of the world by type compare it for
    // every object, many times a frame.
    const std::string& getType() const;
    void setPosition(Vector position);
    Vector getPosition() const { return position; }
    void setVisible(bool visible);
    bool getVisible() const;
    int setAltitude(unsigned int altitude);
    int getAltitude() const;
    void setSpeed(float speed);
    float getSpeed() const;
    void setDirection(Vector direction);
    Vector getDirection() const;
    void setVelocity(Vector velocity);
    Vector getVelocity() const;
    Vector predictPosition();
    bool isSolid() const;
    int setSolidness(Solidness solidness);
    Solidness getSolidness() const;
    void setNoSoft(bool noSoft);
    bool getNoSoft() const;
    int setSprite(std::string label);
    void setAnimation(Animation animation);
    Animation getAnimation() const;
    void setBox(Box box);
    Box getBox() const { return box; }
    void setCameraAffected(bool affected);
    bool getCameraAffected() const;

private:
    unsigned long long id;
    std::string type;
    Vector position;
    bool visible;
    int altitude;
    Vector direction;
    float speed;
    Solidness solidness;
    bool noSoft;
    Animation animation;
    Box box;
    bool cameraAffected;
};

} // namespace bv
