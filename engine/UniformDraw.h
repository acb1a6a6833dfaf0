#pragma once
#include <cstdint>
#include <random>

namespace bv {

// Uniform integer draws from a 32-bit Mersenne Twister that give the same
// numbers from the same engine state on every platform the engine builds
// for. std::uniform_int_distribution is free to draw differently from one
// standard library to the next (the desktop's and the browser's do), which
// would plan another forest from the same seed in a browser; these follow
// one algorithm everywhere: the one the desktop's standard library uses, so
// a seed keeps giving the maps it always gave there.

// A number from `low` to `high`, both included; `low` when the range is
// empty (high < low).
int drawUniform(std::mt19937& engine, int low, int high);
// The same over unsigned 64-bit numbers.
std::uint64_t drawUniform(std::mt19937& engine, std::uint64_t low, std::uint64_t high);

} // namespace bv
