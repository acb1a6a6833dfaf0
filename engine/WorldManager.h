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
    // Takes the object out of the world (it is no longer moved, drawn or
    // found); 0, or -1 for null or an object not in the world. An object
    // marked for deletion stays marked: the next update deletes it all the
    // same.
    int removeObject(Object* object);
    ObjectList getAllObjects() const;
    // Whether the object is in the world; the pointer is only compared, never
    // followed, so a deleted object simply answers false. False when stopped.
    bool isInWorld(const Object* object) const;
    int AllObjectsCount() const;
    ObjectList objectsOfType(std::string type);
    int objectsOfTypeCount(std::string type) const;
    // Marks the object for deletion at the start of the next update. From now
    // on it is out of play: it gets no more events through the event manager
    // (it is still drawn and can still be met by moving objects until it is
    // deleted). 0, or -1 for null or an object already marked.
    int markForDelete(Object* object);
    // Deletes the marked objects, each exactly once whatever their destructors
    // delete or mark, then moves every object that has a velocity.
    void update();
    int moveObject(Object* object, Vector where);
    ObjectList getCollisions(const Object* object, Vector where);
    void draw();
    int frustromCheck(Object* object);
    int massFrustromCheck();
    int setWorldBox(Box box);
    Box getWorldSpaceBox() const;

private:
    // An object's destructor tells the world it is gone.
    friend class Object;

    WorldManager();
    // Forgets a destroyed object: out of the world, and unmarked, so that
    // no update deletes it again.
    void forgetObject(Object* object);
    void deleteMarkedObjects();
    // Hands collision events to every candidate; false once the move is blocked.
    bool handOutCollisions(Object* mover, const ObjectList& candidates, Vector at);
    // Walks a solid mover to `where` in whole-cell steps; false when blocked.
    bool walk(Object* mover, Vector where);
    void sendOutEvents(Object* mover, Vector where);

    ObjectList objects;
    // Objects marked and not yet destroyed, in the world or taken out of it:
    // an object destroyed by any means leaves this list as it goes.
    ObjectList deletions;
    Box worldBox;
};

} // namespace bv
