#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/EventRegistrationKeeper.h"
#include "engine/Manager.h"

namespace bv {

// Keeps one registration list per event type and dispatches events to it.
//
// Every call may be made from inside an event handler, also while an event of
// the same type is being dispatched: registering and unregistering objects,
// removing types, clearing every type, even shutting the manager down. Objects
// unregistered during a dispatch get no further call of it, objects still
// registered get the event exactly once, and a type removed during its own
// dispatch reaches nobody more.
class EventManager : public Manager {
public:
    static EventManager& getInstance();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    int startUp() override;
    void shutDown() override;

    int addEventType(std::string type);
    int removeEventType(std::string type);
    int clearEvents();
    int registerEvent(Object* object, std::string type);
    int unregisterEvent(Object* object, std::string type);
    int removeObjectFromAll(Object* object);
    int sendEvent(const Event* event);
    EventRegistrationKeeper* getEventRegistrationKeeperForEventType(std::string type);
    std::vector<std::string> getRegisteredEventTypes() const;
    int getRegisteredEventCount() const;
    bool hasRegisteredEvents() const;
    ObjectList getRegisteredObjectsList() const;
    int getregistedObjectsCount() const;
    bool hasregisteredObjects() const;

private:
    EventManager();
    // Removes every keeper, as removeEventType does for one.
    void removeAllKeepers();

    // Each keeper is allocated on its own, so it stays where it is while
    // others are added or removed, and a running dispatch shares ownership of
    // its keeper until it ends.
    std::deque<std::shared_ptr<EventRegistrationKeeper>> keepers;
};

} // namespace bv
