#include "engine/InputTimeline.h"

#include <utility>

namespace bv {

void InputTimeline::add(unsigned long long frame, const PlatformEvent& event) {
    frames[frame].push_back(event);
}

void InputTimeline::addKeyPress(unsigned long long frame, Keyboard::Key key) {
    PlatformEvent event;
    event.type = PlatformEvent::KEY_PRESSED;
    event.key = key;
    add(frame, event);
}

void InputTimeline::addKeyRelease(unsigned long long frame, Keyboard::Key key) {
    PlatformEvent event;
    event.type = PlatformEvent::KEY_RELEASED;
    event.key = key;
    add(frame, event);
}

std::vector<PlatformEvent> InputTimeline::take(unsigned long long frame) {
    const auto found = frames.find(frame);
    if (found == frames.end()) {
        return {};
    }
    std::vector<PlatformEvent> events = std::move(found->second);
    frames.erase(found);
    return events;
}

std::size_t InputTimeline::countFrom(unsigned long long frame) const {
    std::size_t count = 0;
    for (auto it = frames.lower_bound(frame); it != frames.end(); ++it) {
        count += it->second.size();
    }
    return count;
}

void InputTimeline::clear() {
    frames.clear();
}

void InputTimeline::setWindowControls(bool enabled) {
    windowControls = enabled;
}

bool InputTimeline::getWindowControls() const {
    return windowControls;
}

void InputTimeline::setStopKey(Keyboard::Key key) {
    stopKey = key;
}

Keyboard::Key InputTimeline::getStopKey() const {
    return stopKey;
}

} // namespace bv
