/*
 * Keeps the objects registered for one event type in a vector, which gives the dispatch order, and
 * in a map from object to slot; registering and removing change both together. While sendEvent
 * walks the vector, removals only empty a slot and set hasGaps, and the end of the outermost walk
 * closes the gaps. The map drops an object at once, so counts and membership are read from it.
 */
#include "engine/EventRegistrationKeeper.h"

#include <utility>

#include "engine/Object.h"

namespace bv {

EventRegistrationKeeper::EventRegistrationKeeper()
    : EventRegistrationKeeper(std::string("Undefined_Event")) {}

EventRegistrationKeeper::EventRegistrationKeeper(std::string eventId)
    : eventId(std::move(eventId)), slots(), slotOf(), dispatching(0), hasGaps(false) {}

int EventRegistrationKeeper::registerInterest(Object* object) {
    // emplace adds nothing for a known object, and the size before the push is the new object's
    // slot.
    if (object == nullptr || !slotOf.emplace(object, slots.size()).second) {
        return -1;
    }
    slots.push_back(object);
    return 0;
}

int EventRegistrationKeeper::unregisterInterest(Object* object) {
    const auto found = object == nullptr ? slotOf.end() : slotOf.find(object);
    if (found == slotOf.end()) {
        return -1;
    }
    const std::size_t slot = found->second;
    slotOf.erase(found);
    if (dispatching > 0) {
        slots[slot] = nullptr;
        hasGaps = true;
        return 0;
    }
    // With A, B, C in slots 0 to 2, removing A pops C and leaves size 2; slot 0 is not 2, so C
    // moves there and the order becomes C, B. Removing C gives slot 2 and size 2: nothing to move.
    Object* last = slots.back();
    slots.pop_back();
    if (slot != slots.size()) {
        slots[slot] = last;
        slotOf[last] = slot;
    }
    return 0;
}

int EventRegistrationKeeper::sendEvent(const Event* event) {
    // A handler may have the event manager drop this keeper; when the manager
    // owns it, holding a reference keeps it alive until the walk is over.
    const std::shared_ptr<EventRegistrationKeeper> keepAlive = weak_from_this().lock();
    struct Walk {
        explicit Walk(EventRegistrationKeeper& keeper) : keeper(keeper) { ++keeper.dispatching; }
        // Counting down in a destructor also covers a handler that throws. walk is declared after
        // keepAlive, so this runs while the keeper still exists.
        ~Walk() {
            if (--keeper.dispatching == 0 && keeper.hasGaps) {
                keeper.closeGaps();
            }
        }
        EventRegistrationKeeper& keeper;
    } walk(*this);

    int sum = 0;
    // The size is read again every step: objects registered by a handler are
    // appended and get this same event. Slots never move during the walk.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Object* object = slots[i];
        if (object != nullptr) {
            sum += object->eventHandler(event);
        }
    }
    return sum;
}

void EventRegistrationKeeper::closeGaps() {
    std::size_t kept = 0;
    for (Object* object : slots) {
        if (object != nullptr) {
            slotOf[object] = kept;
            slots[kept++] = object;
        }
    }
    slots.resize(kept);
    hasGaps = false;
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
    slotOf.clear();
    if (dispatching > 0) {
        // The length stays, so objects registered later in the walk land behind its index and are
        // still reached.
        slots.assign(slots.size(), nullptr);
        hasGaps = true;
    } else {
        slots.clear();
    }
}

int EventRegistrationKeeper::getRegistrationCount() const {
    return static_cast<int>(slotOf.size());
}

bool EventRegistrationKeeper::isEmpty() const {
    return slotOf.empty();
}

ObjectList EventRegistrationKeeper::getRegisteredObjects() const {
    ObjectList registered;
    for (Object* object : slots) {
        if (object != nullptr) {
            registered.insert(object);
        }
    }
    return registered;
}

} // namespace bv
