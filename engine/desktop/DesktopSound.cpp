/*
 * Plays one sound effect through SFML. A successful load builds the playable sound on a freshly
 * filled buffer; without one, play, stop and pause do nothing.
 */
#include "engine/desktop/DesktopSound.h"

namespace bv {

DesktopSound::DesktopSound() : soundBuffer(std::make_unique<sf::SoundBuffer>()) {}

DesktopSound::~DesktopSound() {
    // The playable sound reads the buffer's samples: it goes first.
    sound.reset();
    soundBuffer.reset();
}

bool DesktopSound::load(const std::string& path) {
    // The old sound goes before the buffer it reads is replaced, so a failed load leaves nothing
    // to play.
    sound.reset();
    soundBuffer = std::make_unique<sf::SoundBuffer>();
    if (!soundBuffer->loadFromFile(path)) {
        return false;
    }
    sound = std::make_unique<sf::Sound>(*soundBuffer);
    return true;
}

void DesktopSound::play(bool loop) {
    if (sound) {
        sound->setLoop(loop);
        sound->play();
    }
}

void DesktopSound::stop() {
    if (sound) {
        sound->stop();
    }
}

void DesktopSound::pause() {
    if (sound) {
        sound->pause();
    }
}

const sf::Sound* DesktopSound::getSfmlSound() const {
    return sound.get();
}

} // namespace bv
