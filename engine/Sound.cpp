#include "engine/Sound.h"

#include <utility>

#include "engine/FileLocations.h"
#include "engine/Platform.h"

namespace bv {

Sound::Sound() : label("UndefinedSound") {}

Sound::~Sound() = default;

int Sound::loadSound(std::string filename) {
    sound.reset();
    std::unique_ptr<PlatformSound> loaded = currentPlatform().makeSound();
    if (!loaded->load(FileLocations::getInstance().findDataFile(filename))) {
        return -1;
    }
    sound = std::move(loaded);
    return 0;
}

void Sound::setLabel(std::string newLabel) {
    label = std::move(newLabel);
}
std::string Sound::getLabel() const {
    return label;
}

void Sound::play(bool loop) {
    if (sound) {
        sound->play(loop);
    }
}

void Sound::stop() {
    if (sound) {
        sound->stop();
    }
}

void Sound::pause() {
    if (sound) {
        sound->pause();
    }
}

PlatformSound* Sound::getPlatformSound() const {
    return sound.get();
}

} // namespace bv
