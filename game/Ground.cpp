/*
 * Sets up a map object that neither shows nor collides.
 */
#include "game/Ground.h"

namespace pellun {

Ground::Ground() {
    setType("Ground");
    setSolidness(bv::SPECTRAL);
    setVisible(false);
}

Ground::~Ground() {}

} // namespace pellun
