/*
 * Declares the event that carries a map generation's result: either objects with two times, or an
 * error flag with messages.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/ObjectList.h"

namespace pellun {

// Being inline, it is one shared string however many sources include this header.
inline const std::string GEN_DONE_EVENT = "pellun::mapGenDone";

// Announces a finished map (its objects, the owl last) or a failed attempt.
class EventMapGenDone : public bv::Event {
public:
    EventMapGenDone();
    EventMapGenDone(bv::ObjectList mapObjects, unsigned long long genTime,
                    unsigned long long buildTime);
    explicit EventMapGenDone(std::vector<std::string> errorMessage);

    // Returns a copy of the list, but its entries are pointers, so they name the same objects.
    bv::ObjectList getMapObjects() const;
    void setMapObjects(bv::ObjectList mapObjects);
    unsigned long long getGenTime() const;
    void setGenTime(unsigned long long genTime);
    unsigned long long getBuildTime() const;
    void setBuildTime(unsigned long long buildTime);
    // Read this before the objects: the setters do not keep flag, messages and objects in step.
    bool getError() const;
    void setError(bool error);
    std::vector<std::string> getErrorMessage() const;
    void setErrorMessage(std::vector<std::string> errorMessage);

private:
    bv::ObjectList mapObjects;
    unsigned long long genTime;
    unsigned long long buildTime;
    bool error;
    std::vector<std::string> errorMessage;
};

} // namespace pellun
