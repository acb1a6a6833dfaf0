#pragma once
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/Event.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventMouse.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/TimerEvent.h"

namespace presentation {

inline bv::DisplayManager& display() {
    return bv::DisplayManager::getInstance();
}

// Writes `content` byte for byte (NUL bytes and carriage returns included).
inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text of the newest entry in the open log: everything after the entry's
// "<log number: ...> " prefix, without the newline that closes the entry.
inline std::string lastLogEntry() {
    const std::string log = readFile(bv::LogManager::getInstance().getLogPath());
    const std::size_t start = log.rfind("<log number: ");
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t text = log.find("> ", start);
    if (text == std::string::npos) {
        return "";
    }
    std::string entry = log.substr(text + 2);
    if (!entry.empty() && entry.back() == '\n') {
        entry.pop_back();
    }
    return entry;
}

inline int logEntryCount() {
    const std::string log = readFile(bv::LogManager::getInstance().getLogPath());
    int count = 0;
    for (std::size_t at = log.find("<log number: "); at != std::string::npos;
         at = log.find("<log number: ", at + 1)) {
        ++count;
    }
    return count;
}

// What a test object heard, in arrival order.
struct Heard {
    std::string type;
    int action = -2;
    int code = -2; // key or mouse button
    bv::Vector position;
    std::string timerName;
    unsigned long long timerElapsed = 0;
};

// An object that records the events of the types it registers for. Owned by
// the world manager like every object.
class Recorder : public bv::Object {
public:
    explicit Recorder(const std::vector<std::string>& types) {
        for (const std::string& type : types) {
            bv::EventManager::getInstance().registerEvent(this, type);
        }
    }

    int eventHandler(const bv::Event* event) override {
        Heard heard;
        heard.type = event->getType();
        if (const auto* key = dynamic_cast<const bv::EventKeyboard*>(event)) {
            heard.action = key->getKeyboardAction();
            heard.code = key->getKey();
        } else if (const auto* mouse = dynamic_cast<const bv::EventMouse*>(event)) {
            heard.action = mouse->getMouseAction();
            heard.code = mouse->getMouseButton();
            heard.position = mouse->getMousePosition();
        } else if (const auto* timer = dynamic_cast<const bv::TimerEvent*>(event)) {
            heard.timerName = timer->getTimerName();
            heard.timerElapsed = timer->getTimerElapsed();
        }
        events.push_back(heard);
        if (onEvent) {
            // The callback may end the engine and with it this object: run a
            // copy, and touch nothing of ours afterwards.
            const std::function<void(const Heard&)> callback = onEvent;
            callback(heard);
        }
        return 1;
    }

    std::vector<Heard> events;
    // Runs inside the handler, for tests that change things mid-dispatch.
    std::function<void(const Heard&)> onEvent;
};

} // namespace presentation
