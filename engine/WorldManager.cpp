#include "engine/WorldManager.h"

#include "engine/Object.h"

namespace bv {

WorldManager& WorldManager::getInstance() {
    static WorldManager worldWrangler;
    return worldWrangler;
}

WorldManager::WorldManager() : objects(), deletions(), worldBox(Vector(0, 0), 500, 500) {
    setType("WorldManager");
}

int WorldManager::startUp() {
    return Manager::startUp();
}
void WorldManager::shutDown() {
    Manager::shutDown();
}
int WorldManager::insertObject(Object*) {
    return -1;
}
int WorldManager::removeObject(Object*) {
    return -1;
}
ObjectList WorldManager::getAllObjects() const {
    return ObjectList();
}
int WorldManager::AllObjectsCount() const {
    return -1;
}
ObjectList WorldManager::objectsOfType(std::string) {
    return ObjectList();
}
int WorldManager::objectsOfTypeCount(std::string) const {
    return -1;
}
int WorldManager::markForDelete(Object*) {
    return -1;
}
void WorldManager::update() {}
int WorldManager::moveObject(Object*, Vector) {
    return -1;
}
ObjectList WorldManager::getCollisions(const Object*, Vector) {
    return ObjectList();
}
void WorldManager::draw() {}
int WorldManager::frustromCheck(Object*) {
    return 0;
}
int WorldManager::massFrustromCheck() {
    return -1;
}
int WorldManager::setWorldBox(Box) {
    return -1;
}
Box WorldManager::getWorldSpaceBox() const {
    return Box();
}
bool WorldManager::handOutCollisions(Object*, const ObjectList&, Vector) {
    return false;
}
void WorldManager::sendOutEvents(Object*, Vector) {}

} // namespace bv
