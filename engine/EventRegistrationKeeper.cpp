#include "engine/EventRegistrationKeeper.h"

#include <utility>

#include "engine/Object.h"

namespace bv {

EventRegistrationKeeper::EventRegistrationKeeper() : eventId("Undefined_Event"), registered() {}

EventRegistrationKeeper::EventRegistrationKeeper(std::string eventId)
    : eventId(std::move(eventId)), registered() {}

int EventRegistrationKeeper::registerInterest(Object* object) {
    return registered.insert(object);
}

int EventRegistrationKeeper::unregisterInterest(Object* object) {
    return registered.remove(object);
}

int EventRegistrationKeeper::sendEvent(const Event* event) {
    int sum = 0;
    // The count is read again every step: objects registered by a handler
    // get this same event, and removals never push the index out of range.
    for (int i = 0; i < registered.getCount(); ++i) {
        sum += registered[i]->eventHandler(event);
    }
    return sum;
}

std::string EventRegistrationKeeper::getEventId() const {
    return eventId;
}

bool EventRegistrationKeeper::hasEventId(const std::string& id) const {
    return eventId == id;
}

void EventRegistrationKeeper::setEventId(std::string newEventId) {
    eventId = std::move(newEventId);
}

void EventRegistrationKeeper::clearRegistration() {
    registered.clear();
}

int EventRegistrationKeeper::getRegistrationCount() const {
    return registered.getCount();
}

bool EventRegistrationKeeper::isEmpty() const {
    return registered.isEmpty();
}

ObjectList EventRegistrationKeeper::getRegisteredObjects() const {
    return registered;
}

} // namespace bv
