/*
 * Keeps a set of object pointers in two forms: an array for walking by index, and a map from each
 * pointer to its slot in that array. Insert, remove and clear change both together with the count,
 * so they must stay in step. The list does not own its objects, and removing or clearing deletes
 * none of them.
 */
#include "engine/ObjectList.h"

#include <stdexcept>

#include "engine/Object.h"

namespace bv {

namespace {

constexpr unsigned int MAX_ALTITUDE = 4;

} // namespace

ObjectList::ObjectList() : count(0), list(), members() {}

int ObjectList::insert(Object* object) {
    // Emplace changes nothing when the pointer is already a key, so one call both refuses a
    // duplicate and records the slot. The count is still the old size here, which is the index
    // push_back fills next.
    if (object == nullptr || !members.emplace(object, count).second) {
        return -1;
    }
    list.push_back(object);
    ++count;
    return 0;
}

int ObjectList::remove(Object* object) {
    if (object == nullptr || count == 0) {
        return -1;
    }
    const auto found = members.find(object);
    if (found == members.end()) {
        return -1;
    }
    // Unordered removal: the last entry fills the hole, so walkers that
    // re-read the count each step never run past the end.
    const int slot = found->second;
    members.erase(found);
    Object* last = list.back();
    list.pop_back();
    --count;
    // The count is already reduced, so it equals the last entry's old index. Removing A from A, B,
    // C gives slot 0 and count 2, and C moves to the front. When the last entry itself is removed
    // there is no hole, and filling one would write past the end and put the object back in the
    // map.
    if (slot != count) {
        list[static_cast<std::size_t>(slot)] = last;
        members[last] = slot;
    }
    return 0;
}

void ObjectList::clear() {
    list.clear();
    members.clear();
    count = 0;
}

int ObjectList::getCount() const {
    return count;
}

bool ObjectList::isEmpty() const {
    return count == 0;
}

bool ObjectList::contains(const Object* object) const {
    return members.find(const_cast<Object*>(object)) != members.end();
}

bool ObjectList::isFull() const {
    return false;
}

Object* ObjectList::operator[](int index) {
    // The cast selects the const overload, which does the range check; without it this would call
    // itself forever.
    return static_cast<const ObjectList&>(*this)[index];
}

Object* ObjectList::operator[](int index) const {
    if (index < 0 || index >= count) {
        throw std::out_of_range("Invalid index!");
    }
    return list[static_cast<std::size_t>(index)];
}

int ObjectList::objectsOfTypeCount(std::string type) const {
    int found = 0;
    for (const Object* object : list) {
        if (object->getType() == type) {
            ++found;
        }
    }
    return found;
}

ObjectList ObjectList::objectsOfType(std::string type) {
    ObjectList result;
    for (Object* object : list) {
        if (object->getType() == type) {
            result.insert(object);
        }
    }
    return result;
}

int ObjectList::objectsOfAltitudeCount(unsigned int altitude) const {
    // The -1 tells a bad altitude from an empty one, which counts 0.
    if (altitude > MAX_ALTITUDE) {
        return -1;
    }
    int found = 0;
    for (const Object* object : list) {
        if (object->getAltitude() == static_cast<int>(altitude)) {
            ++found;
        }
    }
    return found;
}

ObjectList ObjectList::objectsOfAltitude(unsigned int altitude) {
    ObjectList result;
    if (altitude > MAX_ALTITUDE) {
        return result;
    }
    for (Object* object : list) {
        if (object->getAltitude() == static_cast<int>(altitude)) {
            result.insert(object);
        }
    }
    return result;
}

std::vector<ObjectList> ObjectList::objectsByAltitude() {
    // One list per altitude, indexed by it, filled in a single pass over the objects.
    std::vector<ObjectList> layers(MAX_ALTITUDE + 1);
    for (Object* object : list) {
        const int altitude = object->getAltitude();
        if (altitude >= 0 && altitude <= static_cast<int>(MAX_ALTITUDE)) {
            layers[static_cast<std::size_t>(altitude)].insert(object);
        }
    }
    return layers;
}

} // namespace bv
