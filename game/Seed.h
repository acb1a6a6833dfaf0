#pragma once
#include "engine/Object.h"

namespace pellun {

// A seed for the owl to collect. Soft: it reports the collision but never blocks.
class Seed : public bv::Object {
public:
    Seed();
    ~Seed() override;

    // True only on the first call, which also marks the seed for deletion. One hop can
    // deliver the same collision several times, so the caller counts the seed only on true.
    bool collect();

private:
    bool collected;
};

} // namespace pellun
