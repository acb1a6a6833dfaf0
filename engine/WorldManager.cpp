#include "engine/WorldManager.h"

#include <array>
#include <climits>
#include <vector>

#include "engine/CameraManager.h"
#include "engine/DisplayManager.h"
#include "engine/EventCameraOut.h"
#include "engine/EventCollision.h"
#include "engine/EventManager.h"
#include "engine/EventOut.h"
#include "engine/Object.h"
#include "engine/utility.h"

namespace bv {

namespace {

constexpr float WORLD_SIZE = 500.0f;
constexpr std::size_t ALTITUDE_LAYERS = 5;
constexpr float MAX_STEPS = 2147483520.0f; // the largest float below INT_MAX

// Whether meeting `other` stops `mover`; both are solid here.
bool blocks(const Object* mover, const Object* other) {
    const Solidness moverSolidness = mover->getSolidness();
    const Solidness otherSolidness = other->getSolidness();
    if (moverSolidness == HARD && otherSolidness == HARD) {
        return true;
    }
    return mover->getNoSoft() && otherSolidness == SOFT;
}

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
    objects.clear();
    deletions.clear();
    Manager::shutDown();
}

int WorldManager::insertObject(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    return objects.insert(object);
}

int WorldManager::removeObject(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    const int result = objects.remove(object);
    // An object destroyed while marked (deleted directly, or by another
    // object's destructor) must not be deleted again by the update.
    if (result == 0) {
        deletions.remove(object);
    }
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

int WorldManager::moveObject(Object* object, Vector where) {
    if (!isStarted() || object == nullptr) {
        return -1;
    }
    if (object->isSolid()) {
        // Whole-cell steps: a fast object cannot jump over a hard one.
        Vector cursor = object->getPosition();
        Vector step = where - cursor;
        const float distance = step.getMagnitude();
        // Truncated to whole cells; the cap only keeps the conversion defined.
        const int steps = distance < MAX_STEPS ? static_cast<int>(distance) : INT_MAX;
        step.normalize();
        for (int i = 0; i < steps; ++i) {
            const Vector previous = cursor;
            cursor = cursor + step;
            const ObjectList candidates = getCollisions(object, cursor);
            if (candidates.isEmpty()) {
                continue;
            }
            if (handOutCollisions(object, candidates, cursor)) {
                object->setPosition(cursor);
                continue;
            }
            if (cursor != object->getPosition()) {
                sendOutEvents(object, previous);
            }
            return -1;
        }
        // A whole-cell walk ends on `where`, so those met there hear of it twice.
        const ObjectList candidates = getCollisions(object, where);
        if (!candidates.isEmpty() && !handOutCollisions(object, candidates, where)) {
            return -1;
        }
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
