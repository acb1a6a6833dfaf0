#pragma once
#include <string>

namespace bv {

inline const std::string UNDEFINED_EVENT = "bv::undefined";

// Base of every event; the type string selects who receives it.
class Event {
public:
    Event();
    virtual ~Event();
    void setType(std::string type);
    std::string getType() const;

private:
    std::string type;
};

} // namespace bv
