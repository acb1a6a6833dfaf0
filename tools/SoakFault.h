#pragma once
#include <string>

// A fault the soak saw in the game: thrown where it is seen, and reported by
// the soak's main with the seed, the run and the map it happened on.
struct SoakFault {
    std::string message;
};

[[noreturn]] inline void soakFault(const std::string& what) {
    throw SoakFault{what};
}
