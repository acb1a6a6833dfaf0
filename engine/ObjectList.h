#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace bv {

class Object;

// A list of object pointers (not owned) with constant-time membership.
// Removal moves the last entry into the freed slot.
class ObjectList {
public:
    ObjectList();
    ObjectList(const ObjectList& other) = default;
    ObjectList& operator=(const ObjectList& other) = default;

    int insert(Object* object);
    int remove(Object* object);
    void clear();
    int getCount() const;
    bool isEmpty() const;
    // Whether the object is in the list; never reads the object itself, so it
    // is safe to ask about a pointer that may already have been deleted.
    bool contains(const Object* object) const;
    bool isFull() const;
    // Throws std::out_of_range("Invalid index!") outside 0 .. count - 1.
    Object* operator[](int index);
    Object* operator[](int index) const;

    int objectsOfTypeCount(std::string type) const;
    ObjectList objectsOfType(std::string type);
    int objectsOfAltitudeCount(unsigned int altitude) const;
    ObjectList objectsOfAltitude(unsigned int altitude);
    std::vector<ObjectList> objectsByAltitude();

private:
    int count;
    std::vector<Object*> list;
    // Membership with each pointer's slot in `list`, so removal needs no search.
    std::unordered_map<Object*, int> members;
};

} // namespace bv
