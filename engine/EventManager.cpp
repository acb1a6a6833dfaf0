#include "engine/EventManager.h"

namespace bv {

EventManager& EventManager::getInstance() {
    static EventManager em;
    return em;
}

EventManager::EventManager() : keepers() {
    setType("EventManager");
}

int EventManager::startUp() {
    return Manager::startUp();
}

void EventManager::shutDown() {
    keepers.clear();
    Manager::shutDown();
}

int EventManager::addEventType(std::string) {
    return -1;
}
int EventManager::removeEventType(std::string) {
    return -1;
}
int EventManager::clearEvents() {
    return -1;
}
int EventManager::registerEvent(Object*, std::string) {
    return -1;
}
int EventManager::unregisterEvent(Object*, std::string) {
    return -1;
}
int EventManager::removeObjectFromAll(Object*) {
    return -1;
}
int EventManager::sendEvent(const Event*) {
    return -1;
}
EventRegistrationKeeper* EventManager::getEventRegistrationKeeperForEventType(std::string) {
    return nullptr;
}
std::vector<std::string> EventManager::getRegisteredEventTypes() const {
    return {};
}
int EventManager::getRegisteredEventCount() const {
    return -1;
}
bool EventManager::hasRegisteredEvents() const {
    return true;
}
ObjectList EventManager::getRegisteredObjectsList() const {
    return ObjectList();
}
int EventManager::getregistedObjectsCount() const {
    return -1;
}
bool EventManager::hasregisteredObjects() const {
    return false;
}

} // namespace bv
