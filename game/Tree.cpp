/*
 * Sets up a forest tile; both constructors match, except that one takes a position.
 */
#include "game/Tree.h"

namespace pellun {

Tree::Tree() {
    setType("Tree");
    setSolidness(bv::HARD);
    setSprite("tree");
}

Tree::Tree(bv::Vector position) {
    setType("Tree");
    setPosition(position);
    setSolidness(bv::HARD);
    setSprite("tree");
}

Tree::~Tree() {}

} // namespace pellun
