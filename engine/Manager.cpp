/*
 * Holds the type name and started flag that the managers share, and passes events on to the event
 * manager.
 */
#include "engine/Manager.h"

#include <utility>

#include "engine/EventManager.h"

namespace bv {

Manager::Manager() : type(), started(false) {}

Manager::~Manager() = default;

int Manager::startUp() {
    // A second start-up without a shut-down between them fails and leaves the manager started.
    if (started) {
        return -1;
    }
    started = true;
    return 0;
}

void Manager::shutDown() {
    started = false;
}

void Manager::setType(std::string newType) {
    type = std::move(newType);
}

std::string Manager::getType() const {
    return type;
}

bool Manager::isStarted() const {
    return started;
}

int Manager::onEvent(const Event* event) const {
    return EventManager::getInstance().sendEvent(event);
}

} // namespace bv
