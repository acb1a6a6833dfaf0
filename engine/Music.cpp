#include "engine/Music.h"

#include <SFML/Audio.hpp>
#include <utility>

namespace bv {

Music::Music() : label("undefinedMusic") {}

Music::~Music() = default;

int Music::loadMusic(std::string filename) {
    music.reset();
    music = std::make_unique<sf::Music>();
    // A stream that failed to open stays in place and simply plays nothing.
    return music->openFromFile(filename) ? 0 : -1;
}

void Music::setLabel(std::string newLabel) {
    label = std::move(newLabel);
}
std::string Music::getLabel() const {
    return label;
}

void Music::play(bool loop) {
    // A stream that never opened has no channels; playing it would only
    // make the library complain.
    if (music && music->getChannelCount() > 0) {
        music->setLoop(loop);
        music->play();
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

sf::Music* Music::getMusic() const {
    return music.get();
}

} // namespace bv
