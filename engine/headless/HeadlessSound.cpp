#include "engine/headless/HeadlessSound.h"

#include <fstream>

namespace bv {

bool HeadlessSound::load(const std::string& path) {
    // A missing or unreadable file fails as it would with a sound device, so
    // a game's asset errors show headless too.
    std::ifstream file(path, std::ios::binary);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}

void HeadlessSound::play(bool /*loop*/) {}

void HeadlessSound::stop() {}

void HeadlessSound::pause() {}

} // namespace bv
