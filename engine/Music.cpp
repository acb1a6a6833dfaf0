#include "engine/Music.h"

#include <utility>

#include "engine/FileLocations.h"
#include "engine/Platform.h"

namespace bv {

Music::Music() : label("undefinedMusic") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
    music.reset();
    music = currentPlatform().makeMusic();
    // A track that failed to open stays in place and simply plays nothing.
    return music->load(FileLocations::getInstance().findDataFile(filename)) ? 0 : -1;
}

void Music::setLabel(std::string newLabel) {
    label = std::move(newLabel);
}
std::string Music::getLabel() const {
    return label;
}

void Music::play(bool loop) {
    if (music) {
        music->play(loop);
    }
}

void Music::stop() {
    if (music) {
        music->stop();
    }
}

void Music::pause() {
    if (music) {
        music->pause();
    }
}

PlatformSound* Music::getPlatformMusic() const {
    return music.get();
}

} // namespace bv
