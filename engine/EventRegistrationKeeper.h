#pragma once
#include <string>

#include "engine/ObjectList.h"

namespace bv {

class Event;

// The objects registered for one event type.
class EventRegistrationKeeper {
public:
    EventRegistrationKeeper();
    explicit EventRegistrationKeeper(std::string eventId);

    int registerInterest(Object* object);
    int unregisterInterest(Object* object);
    int sendEvent(const Event* event);
    std::string getEventId() const;
    // Compares without copying the id (dispatch looks keepers up every event).
    bool hasEventId(const std::string& id) const;
    void setEventId(std::string eventId);
    void clearRegistration();
    int getRegistrationCount() const;
    bool isEmpty() const;
    ObjectList getRegisteredObjects() const;

private:
    std::string eventId;
    ObjectList registered;
};

} // namespace bv
