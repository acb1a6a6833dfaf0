#pragma once

namespace bv {

// A count that moves on whenever something a collision depends on changes:
// an object's position, box or solidness, or which objects are in the world.
// A walk that has worked out what lies ahead of its mover knows the answer
// still holds, after handlers it cannot see into have run, while the count
// stands.
unsigned long long worldRevision();
void advanceWorldRevision();

} // namespace bv
