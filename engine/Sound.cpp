#include "engine/Sound.h"

#include <SFML/Audio.hpp>
#include <utility>

namespace bv {

Sound::Sound() : soundBuffer(std::make_unique<sf::SoundBuffer>()), label("UndefinedSound") {}

Sound::~Sound() {
    // The playable sound reads the buffer's samples: it goes first.
    sound.reset();
    soundBuffer.reset();
}

int Sound::loadSound(std::string filename) {
    sound.reset();
    soundBuffer.reset();
    soundBuffer = std::make_unique<sf::SoundBuffer>();
    if (!soundBuffer->loadFromFile(filename)) {
        return -1;
    }
    sound = std::make_unique<sf::Sound>(*soundBuffer);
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
        sound->setLoop(loop);
        sound->play();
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

sf::Sound Sound::getSound() const {
    if (sound) {
        return *sound;
    }
    return sf::Sound();
}

} // namespace bv
