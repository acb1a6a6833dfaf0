#pragma once
#include <cstdint>
#include <cstring>
#include <string>

namespace bv {

// A quick running hash of a game's state, word by word, for telling whether
// two runs reached the same state (a replay's checks): the same words in the
// same order give the same value on every platform. Not for security.
class StateHash {
public:
    void add(std::uint64_t word) {
        state = (state ^ word) * 0x9E3779B97F4A7C15ull;
        state ^= state >> 29;
    }
    void addFloat(float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        add(bits);
    }
    void addText(const std::string& text) {
        add(text.size());
        for (unsigned char c : text) {
            add(c);
        }
    }
    // Folded to 32 bits.
    std::uint32_t value() const {
        return static_cast<std::uint32_t>(state ^ (state >> 32));
    }

private:
    std::uint64_t state = 0xCBF29CE484222325ull;
};

} // namespace bv
