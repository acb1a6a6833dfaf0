#include "engine/WorldRevision.h"

namespace bv {

namespace {

// Objects live on the frame's thread only, so a plain count will do.
unsigned long long revision = 0;

} // namespace

unsigned long long worldRevision() {
    return revision;
}

void advanceWorldRevision() {
    ++revision;
}

} // namespace bv
