#pragma once
#include <deque>
#include <string>
#include <vector>

#include "engine/EventRegistrationKeeper.h"
#include "engine/Manager.h"

namespace bv {

// Keeps one registration list per event type and dispatches events to it.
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
    // A deque never moves its elements when appending at the end, so a
    // dispatch in progress keeps a valid keeper while handlers register
    // objects for new event types.
    std::deque<EventRegistrationKeeper> keepers;
};

} // namespace bv
