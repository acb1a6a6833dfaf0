#include "engine/UniformDraw.h"

namespace bv {

namespace {

// The engine's values span exactly 32 bits.
constexpr std::uint64_t ENGINE_RANGE = 0xFFFFFFFFu;

std::uint64_t nextValue(std::mt19937& engine) {
    return static_cast<std::uint64_t>(engine()) & ENGINE_RANGE;
}

// A value below `range` (1 .. 2^32 - 1) by multiplying and keeping the high
// word, redrawing the few low words that would favour some values (Lemire's
// nearly divisionless method).
std::uint64_t drawBelow(std::mt19937& engine, std::uint32_t range) {
    std::uint64_t product = nextValue(engine) * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
        while (low < threshold) {
            product = nextValue(engine) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return product >> 32;
}

// A value from 0 to `span`, both included.
std::uint64_t drawUpTo(std::mt19937& engine, std::uint64_t span) {
    if (span < ENGINE_RANGE) {
        return drawBelow(engine, static_cast<std::uint32_t>(span + 1));
    }
    if (span == ENGINE_RANGE) {
        return nextValue(engine);
    }
    // Wider than one draw: a high part in steps of 2^32 and a low part from
    // one draw, again until the sum lands in range without wrapping.
    constexpr std::uint64_t STEP = ENGINE_RANGE + 1;
    std::uint64_t result = 0;
    std::uint64_t high = 0;
    do {
        high = STEP * drawUpTo(engine, span / STEP);
        result = high + nextValue(engine);
    } while (result > span || result < high);
    return result;
}

} // namespace

std::uint64_t drawUniform(std::mt19937& engine, std::uint64_t low, std::uint64_t high) {
    if (high < low) {
        return low;
    }
    return low + drawUpTo(engine, high - low);
}

int drawUniform(std::mt19937& engine, int low, int high) {
    if (high < low) {
        return low;
    }
    // Worked in 64 bits, as wide as the largest int span, then back.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) -
                                                 static_cast<std::int64_t>(low));
    return static_cast<int>(static_cast<std::int64_t>(low) +
                            static_cast<std::int64_t>(drawUpTo(engine, span)));
}

} // namespace bv
