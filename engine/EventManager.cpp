/*
 * Routes each event to the objects registered for its type string. Registration finds the keeper
 * for a type, or creates it, and adds the object there; sending looks the keeper up by the event's
 * type and lets it dispatch. Lookup is a linear search through the shared deque of keepers, which
 * holds at most one per type because both ways of adding check first. Apart from startUp and
 * shutDown, the calls need a started manager and otherwise answer with a failure value or an empty
 * result.
 */
#include "engine/EventManager.h"

#include <utility>

#include "engine/Event.h"

namespace bv {

EventManager& EventManager::getInstance() {
    static EventManager em;
    return em;
}

EventManager::EventManager() : keepers() {
    setType("EventManager");
}

int EventManager::startUp() {
    if (isStarted()) {
        return -1;
    }
    removeAllKeepers();
    return Manager::startUp();
}

void EventManager::shutDown() {
    removeAllKeepers();
    Manager::shutDown();
}

// Registrations are cleared before the keepers are dropped because a running dispatch may still
// share ownership of one; emptying the deque alone would not stop it. Works whether or not the
// manager is started, as startUp needs.
void EventManager::removeAllKeepers() {
    for (const std::shared_ptr<EventRegistrationKeeper>& keeper : keepers) {
        keeper->clearRegistration();
    }
    keepers.clear();
}

// The pointer is borrowed: it may dangle once the type is removed or the keepers are cleared.
EventRegistrationKeeper* EventManager::getEventRegistrationKeeperForEventType(std::string type) {
    if (!isStarted()) {
        return nullptr;
    }
    for (const std::shared_ptr<EventRegistrationKeeper>& keeper : keepers) {
        if (keeper->hasEventId(type)) {
            return keeper.get();
        }
    }
    return nullptr;
}

int EventManager::addEventType(std::string type) {
    if (!isStarted() || getEventRegistrationKeeperForEventType(type) != nullptr) {
        return -1;
    }
    keepers.push_back(std::make_shared<EventRegistrationKeeper>(std::move(type)));
    return 0;
}

int EventManager::removeEventType(std::string type) {
    if (!isStarted() || keepers.empty()) {
        return -1;
    }
    bool removed = false;
    // From the back, so the keeper moved into a freed place was already
    // checked. Moving the last keeper's pointer, not a copy of the keeper,
    // keeps a dispatch of that keeper running on the keeper itself.
    for (std::size_t i = keepers.size(); i-- > 0;) {
        if (!keepers[i]->hasEventId(type)) {
            continue;
        }
        // Its registrations end now; a dispatch of it still running reaches
        // nobody more and holds the keeper until it is over.
        keepers[i]->clearRegistration();
        // The last keeper fills the gap, so order is not kept: removing index 1 of four puts the
        // keeper from index 3 there.
        if (i != keepers.size() - 1) {
            keepers[i] = std::move(keepers.back());
        }
        keepers.pop_back();
        removed = true;
    }
    return removed ? 0 : -1;
}

int EventManager::clearEvents() {
    if (!isStarted()) {
        return -1;
    }
    removeAllKeepers();
    return 0;
}

int EventManager::registerEvent(Object* object, std::string type) {
    // A null object changes nothing, not even by creating an empty keeper.
    if (!isStarted() || object == nullptr) {
        return -1;
    }
    EventRegistrationKeeper* keeper = getEventRegistrationKeeperForEventType(type);
    if (keeper == nullptr) {
        // The lookup above took its own copy of the string, so it can still be moved from here.
        keeper =
            keepers.emplace_back(std::make_shared<EventRegistrationKeeper>(std::move(type))).get();
    }
    return keeper->registerInterest(object);
}

int EventManager::unregisterEvent(Object* object, std::string type) {
    if (!isStarted()) {
        return -1;
    }
    EventRegistrationKeeper* keeper = getEventRegistrationKeeperForEventType(std::move(type));
    if (keeper == nullptr) {
        return -1;
    }
    return keeper->unregisterInterest(object);
}

// Returns how many types the object was registered for, 0 when there were none. Keepers left
// without objects stay in the deque.
int EventManager::removeObjectFromAll(Object* object) {
    if (!isStarted()) {
        return -1;
    }
    int removedFrom = 0;
    for (const std::shared_ptr<EventRegistrationKeeper>& keeper : keepers) {
        if (keeper->unregisterInterest(object) == 0) {
            ++removedFrom;
        }
    }
    return removedFrom;
}

int EventManager::sendEvent(const Event* event) {
    if (!isStarted() || event == nullptr) {
        return -1;
    }
    EventRegistrationKeeper* keeper = getEventRegistrationKeeperForEventType(event->getType());
    if (keeper == nullptr) {
        return -1;
    }
    // A raw pointer is enough, since the dispatch itself holds the keeper even if a handler
    // removes the type.
    return keeper->sendEvent(event);
}

std::vector<std::string> EventManager::getRegisteredEventTypes() const {
    std::vector<std::string> types;
    if (!isStarted()) {
        return types;
    }
    types.reserve(keepers.size());
    for (const std::shared_ptr<EventRegistrationKeeper>& keeper : keepers) {
        types.push_back(keeper->getEventId());
    }
    return types;
}

// Counts types, including those whose objects have all unregistered, because only removing or
// clearing types drops a keeper.
int EventManager::getRegisteredEventCount() const {
    return isStarted() ? static_cast<int>(keepers.size()) : -1;
}

bool EventManager::hasRegisteredEvents() const {
    return !isStarted() || !keepers.empty();
}

ObjectList EventManager::getRegisteredObjectsList() const {
    ObjectList all;
    if (!isStarted()) {
        return all;
    }
    for (const std::shared_ptr<EventRegistrationKeeper>& keeper : keepers) {
        const ObjectList registered = keeper->getRegisteredObjects();
        for (int i = 0; i < registered.getCount(); ++i) {
            all.insert(registered[i]); // repeats are refused, so each object appears once
        }
    }
    return all;
}

// Builds the whole merged list on each call; an object registered for three types counts once.
int EventManager::getregistedObjectsCount() const {
    return isStarted() ? getRegisteredObjectsList().getCount() : -1;
}

bool EventManager::hasregisteredObjects() const {
    return isStarted() && !getRegisteredObjectsList().isEmpty();
}

} // namespace bv
