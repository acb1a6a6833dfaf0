/*
 * Holds the type string that EventManager::sendEvent matches against its keepers to pick the
 * receivers.
 */
#include "engine/Event.h"

#include <utility>

namespace bv {

Event::Event() : type(UNDEFINED_EVENT) {}

Event::~Event() = default;

void Event::setType(std::string newType) {
    type = std::move(newType);
}

std::string Event::getType() const {
    return type;
}

} // namespace bv
