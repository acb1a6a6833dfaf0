#pragma once
#include <string>

#include "engine/Box.h"
#include "engine/Manager.h"
#include "engine/ObjectList.h"
#include "engine/Vector.h"

namespace bv {

class Object;

// Owns every game object; moves them with collisions and draws them by altitude.
class WorldManager : public Manager {
public:
    static WorldManager& getInstance();
    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;

    int startUp() override;
    void shutDown() override;

    int insertObject(Object* object);
    int removeObject(Object* object);
    ObjectList getAllObjects() const;
    int AllObjectsCount() const;
    ObjectList objectsOfType(std::string type);
    int objectsOfTypeCount(std::string type) const;
    int markForDelete(Object* object);
    void update();
    int moveObject(Object* object, Vector where);
    ObjectList getCollisions(const Object* object, Vector where);
    void draw();
    int frustromCheck(Object* object);
    int massFrustromCheck();
    int setWorldBox(Box box);
    Box getWorldSpaceBox() const;

private:
    WorldManager();
    // Hands collision events to every candidate; false once the move is blocked.
    bool handOutCollisions(Object* mover, const ObjectList& candidates, Vector at);
    void sendOutEvents(Object* mover, Vector where);

    ObjectList objects;
    ObjectList deletions;
    Box worldBox;
    // True while update() deletes the marked objects, whose list must then stay put.
    bool deletingMarked;
};

} // namespace bv
