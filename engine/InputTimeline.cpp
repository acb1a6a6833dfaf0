/*
 * Keeps two maps from a step number to a list of events, one for the frame's input step and one
 * for the moment before its step. The add calls append to a frame's list; the take calls hand the
 * whole list over and drop its entry, so events come out once. Events on a frame that is passed
 * without a take stay until clear, which leaves the window controls and stop key as they were set.
 */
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

void InputTimeline::addBeforeStep(unsigned long long frame, const PlatformEvent& event) {
    beforeStep[frame].push_back(event);
}

std::vector<PlatformEvent> InputTimeline::takeFrom(Frames& from, unsigned long long frame) {
    const auto found = from.find(frame);
    if (found == from.end()) {
        return {};
    }
    // Moved out before the erase, which destroys the map's own list and ends the iterator's
    // validity.
    std::vector<PlatformEvent> events = std::move(found->second);
    from.erase(found);
    return events;
}

std::vector<PlatformEvent> InputTimeline::take(unsigned long long frame) {
    return takeFrom(frames, frame);
}

std::vector<PlatformEvent> InputTimeline::takeBeforeStep(unsigned long long frame) {
    return takeFrom(beforeStep, frame);
}

std::size_t InputTimeline::countFrom(unsigned long long frame) const {
    std::size_t count = 0;
    for (const Frames* from : {&frames, &beforeStep}) {
        // Frames are sorted, so with one event each on frames 3, 5 and 9, counting from 5 gives 2.
        for (auto it = from->lower_bound(frame); it != from->end(); ++it) {
            count += it->second.size();
        }
    }
    return count;
}

void InputTimeline::clear() {
    frames.clear();
    beforeStep.clear();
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
