/*
 * Builds the event in three forms: empty, finished map, or failure. Each constructor sets the same
 * type, so a handler matches on that first and then asks getError() which outcome it holds.
 */
#include "mapgen/EventMapGenDone.h"

#include <utility>

namespace pellun {

// The message list starts with one entry although error is false, so a non-empty list does not
// mean failure.
EventMapGenDone::EventMapGenDone()
    : genTime(0), buildTime(0), error(false), errorMessage{"no error"} {
    setType(GEN_DONE_EVENT);
}

EventMapGenDone::EventMapGenDone(bv::ObjectList objects, unsigned long long gen,
                                 unsigned long long build)
    : mapObjects(std::move(objects)), genTime(gen), buildTime(build), error(false) {
    setType(GEN_DONE_EVENT);
}

// A failure carries no objects and zero times.
EventMapGenDone::EventMapGenDone(std::vector<std::string> messages)
    : genTime(0), buildTime(0), error(true), errorMessage(std::move(messages)) {
    setType(GEN_DONE_EVENT);
}

bv::ObjectList EventMapGenDone::getMapObjects() const { return mapObjects; }
void EventMapGenDone::setMapObjects(bv::ObjectList objects) { mapObjects = std::move(objects); }
unsigned long long EventMapGenDone::getGenTime() const { return genTime; }
void EventMapGenDone::setGenTime(unsigned long long time) { genTime = time; }
unsigned long long EventMapGenDone::getBuildTime() const { return buildTime; }
void EventMapGenDone::setBuildTime(unsigned long long time) { buildTime = time; }
bool EventMapGenDone::getError() const { return error; }
// Changes the flag alone; the messages stay as they were until setErrorMessage() replaces them.
void EventMapGenDone::setError(bool isError) { error = isError; }
std::vector<std::string> EventMapGenDone::getErrorMessage() const { return errorMessage; }
void EventMapGenDone::setErrorMessage(std::vector<std::string> messages) {
    errorMessage = std::move(messages);
}

} // namespace pellun
