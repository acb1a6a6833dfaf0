#include "engine/WorldManager.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/CameraManager.h"
#include "engine/CellWalk.h"
#include "engine/DisplayManager.h"
#include "engine/EventCameraOut.h"
#include "engine/EventCollision.h"
#include "engine/EventManager.h"
#include "engine/EventOut.h"
#include "engine/Object.h"
#include "engine/StateHash.h"
#include "engine/WorldRevision.h"
#include "engine/utility.h"

namespace bv {

namespace {

constexpr float WORLD_SIZE = 500.0f;
constexpr std::size_t ALTITUDE_LAYERS = 5;

// Whether meeting `other` stops `mover`; both are solid here.
bool blocks(const Object* mover, const Object* other) {
    const Solidness moverSolidness = mover->getSolidness();
    const Solidness otherSolidness = other->getSolidness();
    if (moverSolidness == HARD && otherSolidness == HARD) {
        return true;
    }
    return mover->getNoSoft() && otherSolidness == SOFT;
}

bool sameBox(const Box& a, const Box& b) {
    return a.getCorner().getX() == b.getCorner().getX() &&
           a.getCorner().getY() == b.getCorner().getY() && a.getHorizontal() == b.getHorizontal() &&
           a.getVertical() == b.getVertical();
}

// The steps of a walk at which the mover meets each object of the world.
// Only those steps are visited, so a far move costs what lies along it, not
// its length. Between two steps that hand out collisions nothing else runs
// and the world stands still; after them anything may have changed, so the
// walk brings the lookahead up to date when the world's revision has moved.
// The steps of an object depend only on its world box and the mover's box,
// so even then an object whose box is as it was keeps its steps and costs a
// comparison.
class Lookahead {
public:
    explicit Lookahead(const CellWalk& path) : path(path) {}

    // The first step from `from` on at which the mover meets something; past
    // the walk's last step when it meets nothing more.
    long long nextMeeting(const ObjectList& objects, const Object* mover, long long from) {
        if (!primed || worldRevision() != seen) {
            update(objects, mover, from);
            seen = worldRevision();
        }
        long long next = path.getSteps() + 1;
        for (const Ahead& object : ahead) {
            const auto [first, last] = object.steps;
            if (first <= last && last >= from) {
                next = std::min(next, std::max(first, from));
            }
        }
        return next;
    }

    // What the mover meets at `step`, in world order, as getCollisions finds
    // it. Valid right after nextMeeting gave that step, before anything runs.
    ObjectList metAt(long long step) const {
        ObjectList met;
        for (const Ahead& object : ahead) {
            if (object.steps.first <= step && step <= object.steps.second) {
                met.insert(object.object);
            }
        }
        return met;
    }

    // The walk's own step of the mover. The mover's position is no part of
    // what lies ahead (the path is), so the step alone leaves the lookahead
    // current; what the handlers did before it still counts.
    void moveMover(Object* mover, Vector cursor) {
        const bool current = primed && worldRevision() == seen;
        mover->setPosition(cursor);
        if (current) {
            seen = worldRevision();
        }
    }

private:
    struct Ahead {
        Object* object;
        Box box;
        bool meetable;
        std::pair<long long, long long> steps;
    };
    static constexpr std::pair<long long, long long> NEVER{1, 0};

    void update(const ObjectList& objects, const Object* mover, long long from) {
        const Box box = mover->getBox();
        const bool moverAsItWas = primed && sameBox(box, moverBox);
        moverBox = box;
        primed = true;
        previous.swap(ahead);
        ahead.clear();
        ahead.reserve(static_cast<std::size_t>(objects.getCount()));
        for (int i = 0; i < objects.getCount(); ++i) {
            Object* other = objects[i];
            const Box world = getWorldBox(other);
            const bool meetable = other != mover && other->isSolid();
            const std::size_t slot = ahead.size();
            if (moverAsItWas && slot < previous.size() && previous[slot].object == other &&
                previous[slot].meetable == meetable && sameBox(previous[slot].box, world)) {
                ahead.push_back(previous[slot]);
            } else {
                ahead.push_back({other, world, meetable,
                                 meetable ? path.stepsMeeting(box, world, from) : NEVER});
            }
        }
    }

    const CellWalk& path;
    bool primed = false;
    unsigned long long seen = 0;
    Box moverBox;
    std::vector<Ahead> ahead;
    std::vector<Ahead> previous;
};

} // namespace

WorldManager& WorldManager::getInstance() {
    static WorldManager worldWrangler;
    return worldWrangler;
}

WorldManager::WorldManager()
    : objects(), deletions(), worldBox(Vector(0.0f, 0.0f), WORLD_SIZE, WORLD_SIZE) {
    setType("WorldManager");
}

int WorldManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    objects.clear();
    deletions.clear();
    advanceWorldRevision();
    // The world box is part of a run: a box a game set last time does not
    // carry over into the next.
    worldBox = Box(Vector(0.0f, 0.0f), WORLD_SIZE, WORLD_SIZE);
    return Manager::startUp();
}

void WorldManager::shutDown() {
    // Each destructor takes its object out of the list (and may delete others,
    // which leave too), so index 0 is always the next one still alive.
    while (!objects.isEmpty()) {
        delete objects[0];
    }
    // Left now are the objects of a cleared scene and any other marked
    // objects taken out of the world, waiting for an update that will not
    // come.
    deleteMarkedObjects();
    objects.clear();
    deletions.clear();
    advanceWorldRevision();
    Manager::shutDown();
}

int WorldManager::insertObject(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    advanceWorldRevision();
    return objects.insert(object);
}

int WorldManager::removeObject(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    advanceWorldRevision();
    return objects.remove(object);
}

void WorldManager::forgetObject(Object* object) {
    if (!isStarted()) {
        return;
    }
    removeObject(object);
    // An object destroyed while marked (deleted directly, or by another
    // object's destructor) must not be deleted again by the update; nor one
    // that clearWorld has already taken out of the world's list.
    deletions.remove(object);
}

WorldManager::Digest WorldManager::digest() const {
    StateHash hash;
    Digest result;
    if (!isStarted()) {
        result.hash = hash.value();
        return result;
    }
    const int count = objects.getCount();
    for (int i = 0; i < count; ++i) {
        const Object* object = objects[i];
        hash.addText(object->getType());
        const Vector position = object->getPosition();
        const Vector velocity = object->getVelocity();
        hash.addFloat(position.getX());
        hash.addFloat(position.getY());
        hash.addFloat(velocity.getX());
        hash.addFloat(velocity.getY());
        hash.add(static_cast<std::uint64_t>(object->getSolidness()));
        hash.add(static_cast<std::uint64_t>(object->getAltitude()));
        hash.add(object->getVisible() ? 1 : 0);
        hash.add(static_cast<std::uint64_t>(object->getAnimation().getIndex()));
    }
    result.objects = static_cast<std::uint32_t>(count);
    result.hash = hash.value();
    return result;
}

ObjectList WorldManager::getAllObjects() const {
    return isStarted() ? objects : ObjectList();
}

bool WorldManager::isInWorld(const Object* object) const {
    return isStarted() && objects.contains(object);
}

int WorldManager::AllObjectsCount() const {
    return isStarted() ? objects.getCount() : -1;
}

ObjectList WorldManager::objectsOfType(std::string type) {
    if (!isStarted()) {
        return ObjectList();
    }
    return objects.objectsOfType(std::move(type));
}

int WorldManager::objectsOfTypeCount(std::string type) const {
    if (!isStarted()) {
        return -1;
    }
    return objects.objectsOfTypeCount(std::move(type));
}

int WorldManager::markForDelete(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    const int result = deletions.insert(object);
    if (result == 0) {
        // A removed object takes no further part in events: an enemy of a
        // level that is going away must not step onto the player, nor a
        // generator that is being removed go on building.
        EventManager::getInstance().removeObjectFromAll(object);
    }
    return result;
}

bool WorldManager::isMarkedForDelete(const Object* object) const {
    return isStarted() && deletions.contains(object);
}

int WorldManager::clearWorld(const ObjectList& keep) {
    if (!isStarted()) {
        return -1;
    }
    // The kept objects stay in their world order (removing the others one by
    // one would move the last into each freed place).
    ObjectList staying;
    ObjectList leaving;
    for (int i = 0; i < objects.getCount(); ++i) {
        Object* object = objects[i];
        (keep.contains(object) ? staying : leaving).insert(object);
    }
    objects = staying;
    advanceWorldRevision();
    EventManager& events = EventManager::getInstance();
    for (int i = 0; i < leaving.getCount(); ++i) {
        // Already marked ones are refused here and deleted all the same.
        deletions.insert(leaving[i]);
        events.removeObjectFromAll(leaving[i]);
    }
    return leaving.getCount();
}

ObjectList WorldManager::objectsAt(Vector where) const {
    ObjectList found;
    if (!isStarted()) {
        return found;
    }
    const Box cell(where, 1.0f, 1.0f);
    const float left = where.getX();
    const float top = where.getY();
    for (int i = 0; i < objects.getCount(); ++i) {
        Object* object = objects[i];
        const Box box = getWorldBox(object);
        bool covers = false;
        if (box.getHorizontal() > 0.0f && box.getVertical() > 0.0f) {
            covers = boxIntersectsBox(cell, box);
        } else {
            // An empty box overlaps nothing, yet its object stands somewhere.
            const Vector at = object->getPosition();
            covers = at.getX() >= left && at.getX() < left + 1.0f && at.getY() >= top &&
                     at.getY() < top + 1.0f;
        }
        if (covers) {
            found.insert(object);
        }
    }
    return found;
}

void WorldManager::deleteMarkedObjects() {
    // Deleted in the order they were marked. A destructor may delete other
    // marked objects (they leave `deletions` as they go) or mark more (they
    // join it, and the next round deletes them), so each round walks a copy
    // and deletes only what is still marked.
    std::vector<Object*> round;
    while (!deletions.isEmpty()) {
        round.clear();
        for (int i = 0; i < deletions.getCount(); ++i) {
            round.push_back(deletions[i]);
        }
        for (Object* object : round) {
            if (deletions.remove(object) == 0) {
                delete object;
            }
        }
    }
}

void WorldManager::update() {
    if (!isStarted()) {
        return;
    }
    deleteMarkedObjects();

    for (int i = 0; i < objects.getCount(); ++i) {
        Object* object = objects[i];
        const Vector predicted = object->predictPosition();
        if (predicted != object->getPosition()) {
            moveObject(object, predicted);
        }
    }
}

ObjectList WorldManager::getCollisions(const Object* object, Vector where) {
    ObjectList collisions;
    if (!isStarted() || object == nullptr) {
        return collisions;
    }
    const Box moverBox = getWorldBox(object, where);
    for (int i = 0; i < objects.getCount(); ++i) {
        Object* other = objects[i];
        if (other == object || !other->isSolid()) {
            continue;
        }
        if (boxIntersectsBox(moverBox, getWorldBox(other))) {
            collisions.insert(other);
        }
    }
    return collisions;
}

bool WorldManager::handOutCollisions(Object* mover, const ObjectList& candidates, Vector at) {
    bool allowed = true;
    for (int i = 0; i < candidates.getCount(); ++i) {
        Object* other = candidates[i];
        const EventCollision collision(mover, other, at);
        mover->eventHandler(&collision);
        other->eventHandler(&collision);
        // Once blocked the move stays blocked, but everyone met still hears of it.
        if (allowed && blocks(mover, other)) {
            allowed = false;
        }
    }
    return allowed;
}

void WorldManager::sendOutEvents(Object* mover, Vector where) {
    if (!boxIntersectsBox(worldBox, getWorldBox(mover, where))) {
        const EventOut out;
        mover->eventHandler(&out);
    }
    if (frustromCheck(mover) == 0) {
        const EventCameraOut cameraOut;
        mover->eventHandler(&cameraOut);
    }
}

bool WorldManager::walk(Object* mover, Vector where) {
    // Whole-cell steps: a fast object cannot jump over a hard one.
    const CellWalk path(mover->getPosition(), where);
    // Looking ahead costs about what testing every object at two steps does,
    // so a hop simply tests its steps.
    const bool everyStep = path.getSteps() <= 2;
    Lookahead lookahead(path);
    for (long long from = 1; from <= path.getSteps();) {
        const long long step = everyStep ? from : lookahead.nextMeeting(objects, mover, from);
        if (step > path.getSteps()) {
            break;
        }
        const Vector cursor = path.getCursor(step);
        from = step + 1;
        const ObjectList met = everyStep ? getCollisions(mover, cursor) : lookahead.metAt(step);
        if (met.isEmpty()) {
            continue;
        }
        if (handOutCollisions(mover, met, cursor)) {
            lookahead.moveMover(mover, cursor);
            continue;
        }
        if (cursor != mover->getPosition()) {
            sendOutEvents(mover, path.getCursor(step - 1));
        }
        return false;
    }
    // A whole-cell walk ends on `where`, so those met there hear of it twice.
    const ObjectList met = getCollisions(mover, where);
    return met.isEmpty() || handOutCollisions(mover, met, where);
}

int WorldManager::moveObject(Object* object, Vector where) {
    if (!isStarted() || object == nullptr) {
        return -1;
    }
    if (object->isSolid() && !walk(object, where)) {
        return -1;
    }
    if (where != object->getPosition()) {
        sendOutEvents(object, where);
    }
    object->setPosition(where);
    return 0;
}

void WorldManager::draw() {
    if (!isStarted()) {
        return;
    }
    // One pass to split by altitude, one to draw; plain vectors avoid building
    // five hashed lists every frame for the same result.
    std::array<std::vector<Object*>, ALTITUDE_LAYERS> layers;
    for (int i = 0; i < objects.getCount(); ++i) {
        Object* object = objects[i];
        const int altitude = object->getAltitude();
        if (altitude >= 0 && altitude < static_cast<int>(ALTITUDE_LAYERS)) {
            layers[static_cast<std::size_t>(altitude)].push_back(object);
        }
    }
    DisplayManager& display = DisplayManager::getInstance();
    for (const std::vector<Object*>& layer : layers) {
        for (Object* object : layer) {
            if (object->getVisible()) {
                display.setApplyCamera(object->getCameraAffected());
                object->draw();
            }
        }
    }
}

int WorldManager::frustromCheck(Object* object) {
    if (!isStarted() || object == nullptr) {
        return 0;
    }
    Box box = getWorldBox(object);
    CameraManager& cameras = CameraManager::getInstance();
    if (!cameras.isEmpty() && object->getCameraAffected()) {
        const Camera* camera = cameras.getCurrentCamera();
        if (camera != nullptr) {
            box.setCorner(box.getCorner() - camera->getCameraPos());
        }
    }
    const DisplayManager& display = DisplayManager::getInstance();
    const Box view(Vector(0.0f, 0.0f), static_cast<float>(display.getHorizontal()),
                   static_cast<float>(display.getVertical()));
    return boxIntersectsBox(box, view) ? 1 : 0;
}

int WorldManager::massFrustromCheck() {
    if (!isStarted()) {
        return -1;
    }
    for (int i = 0; i < objects.getCount(); ++i) {
        Object* object = objects[i];
        if (frustromCheck(object) == 0) {
            const EventCameraOut cameraOut;
            object->eventHandler(&cameraOut);
        }
    }
    return 0;
}

int WorldManager::setWorldBox(Box box) {
    // Written as negated comparisons so NaN extents are refused too.
    if (!isStarted() || !(box.getHorizontal() >= 1.0f) || !(box.getVertical() >= 1.0f)) {
        return -1;
    }
    worldBox = box;
    return 0;
}

Box WorldManager::getWorldSpaceBox() const {
    return isStarted() ? worldBox : Box();
}

} // namespace bv
