#pragma once
#include <string>

namespace bv {

class Event;

// Common base of every engine manager.
class Manager {
public:
    Manager();
    virtual ~Manager();
    virtual int startUp();
    virtual void shutDown();

    void setType(std::string type);
    std::string getType() const;
    bool isStarted() const;
    // Hands the event to the event manager's dispatch.
    int onEvent(const Event* event) const;

private:
    std::string type;
    bool started;
};

} // namespace bv
