#pragma once
#include "engine/Object.h"
#include "engine/Vector.h"

namespace pellun {

// A forest tile: hard, so it stops whatever moves into it, and deadly to the owl.
class Tree : public bv::Object {
public:
    Tree();
    explicit Tree(bv::Vector position);
    ~Tree() override;
};

} // namespace pellun
