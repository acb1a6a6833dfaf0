#pragma once
#include <cstdint>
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
    // Takes the object out of the world without deleting it: nothing moves,
    // draws, meets or finds it any more, but it keeps its event
    // registrations, and whoever removed it now owns it (insertObject puts it
    // back). An object marked for deletion stays marked: the next update
    // deletes it all the same. 0, or -1 for null, an object not in the
    // world, or when stopped.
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
    // Whether the object waits to be deleted at the next update: marked with
    // markForDelete, or taken out by clearWorld. The pointer is only
    // compared, never followed. False when stopped.
    bool isMarkedForDelete(const Object* object) const;
    // Ends a scene: every object of the world that is not in `keep` leaves
    // it at once (getAllObjects, objectsOfType, objectsAt, collisions and
    // drawing no longer see it) and hears no more events; each is deleted at
    // the start of the next update, as a marked object is. Safe from any
    // handler, a collision handler's included: the objects of the move in
    // progress live on until that update. Objects made after the call (the
    // next level's) are in the world as usual. Returns how many objects
    // left, or -1 when stopped.
    int clearWorld(const ObjectList& keep = ObjectList());
    // What stands at a position, moving nothing and telling no one: every
    // object whose world box overlaps the one-cell square with its top-left
    // corner at `where` (the cell a 1 x 1 sprite at `where` fills), whatever
    // its solidness, in world order. An object with an empty box counts when
    // its position lies in that square. Empty when stopped.
    ObjectList objectsAt(Vector where) const;
    // Deletes the marked objects, each exactly once whatever their destructors
    // delete or mark, then moves every object that has a velocity.
    void update();
    int moveObject(Object* object, Vector where);
    // What a move of `object` to `where` would meet there, moving nothing and
    // telling no one: the solid objects other than `object` whose world box
    // overlaps its box placed at `where`, in world order (its own solidness
    // does not matter). Empty for null or when stopped.
    ObjectList getCollisions(const Object* object, Vector where);
    void draw();
    int frustromCheck(Object* object);
    int massFrustromCheck();
    int setWorldBox(Box box);
    Box getWorldSpaceBox() const;

    // The world at a glance, for telling whether two runs reached the same
    // state: how many objects it holds, and a hash of each one's type,
    // position, velocity, solidness, altitude, visibility and sprite frame,
    // in the world's order. Nothing (0, and the hash of nothing) when stopped.
    struct Digest {
        std::uint32_t objects = 0;
        std::uint32_t hash = 0;
    };
    Digest digest() const;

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
