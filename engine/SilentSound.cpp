#include "engine/SilentSound.h"

#include <fstream>

namespace bv {

bool SilentSound::load(const std::string& path) {
    // A missing or unreadable file fails as it would with a sound device, so
    // a game's asset errors show without one too.
    std::ifstream file(path, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

void SilentSound::play(bool /*loop*/) {}

void SilentSound::stop() {}

void SilentSound::pause() {}

} // namespace bv
