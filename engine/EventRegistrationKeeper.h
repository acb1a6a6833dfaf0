#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ObjectList.h"

namespace bv {

class Event;
class Object;

// The objects registered for one event type, and the dispatch of an event to
// them.
//
// Handlers may change the registrations while an event is being dispatched:
// register or unregister any object, clear the list, or have the event
// manager drop this keeper altogether. The dispatch stays sound through all of
// it: an object registered during the dispatch gets the event in that same
// dispatch, an object unregistered before its turn does not get it, and every
// object registered throughout gets it exactly once.
class EventRegistrationKeeper : public std::enable_shared_from_this<EventRegistrationKeeper> {
public:
    EventRegistrationKeeper();
    explicit EventRegistrationKeeper(std::string eventId);

    // 0, or -1 for a null or already registered object.
    int registerInterest(Object* object);
    // 0, or -1 for a null or unregistered object.
    int unregisterInterest(Object* object);
    // Calls every registered object's eventHandler in registration order and
    // returns the sum of their answers.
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
    // Drops the empty slots that removals during a dispatch left behind.
    void closeGaps();

    std::string eventId;
    // The registered objects in dispatch order. Outside a dispatch a removal
    // moves the last object into the freed slot; during one it leaves the
    // slot empty (null), so nobody moves under the running walk, and the
    // gaps close when the outermost dispatch ends.
    std::vector<Object*> slots;
    // Each registered object's slot: constant-time membership and removal.
    std::unordered_map<Object*, std::size_t> slotOf;
    // Dispatches of this keeper in progress (a handler may send the same
    // event type again).
    int dispatching;
    bool hasGaps;
};

} // namespace bv
