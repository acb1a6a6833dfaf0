#include "engine/Sound.h"

#include <utility>

#include "engine/DataFile.h"
#include "engine/FileLocations.h"
#include "engine/Platform.h"
#include "engine/WavFile.h"

namespace bv {

Sound::Sound() : label("UndefinedSound") {}

Sound::~Sound() = default;

int Sound::loadSound(std::string filename) {
    sound.reset();
    // The platform's audio library opens the file itself: what stands there
    // is looked at first, so a FIFO or a device never blocks it.
    const std::string path = FileLocations::getInstance().findDataFile(filename);
    std::string why;
    if (DataFile::inspect(path, MAX_SOUND_FILE_BYTES, why) != DataFile::OPEN) {
        return -1;
    }
    std::unique_ptr<PlatformSound> loaded = currentPlatform().makeSound();
    if (!loaded->load(path)) {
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
