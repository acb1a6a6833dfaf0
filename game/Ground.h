#pragma once
#include "engine/Object.h"

namespace pellun {

// Open ground: invisible and spectral, so it is never drawn and never collides.
class Ground : public bv::Object {
public:
    Ground();
    ~Ground() override;
};

} // namespace pellun
