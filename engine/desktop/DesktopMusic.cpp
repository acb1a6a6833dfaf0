#include "engine/desktop/DesktopMusic.h"

namespace bv {

bool DesktopMusic::load(const std::string& path) {
    music = std::make_unique<sf::Music>();
    // A stream that failed to open stays in place and simply plays nothing.
    return music->openFromFile(path);
}

void DesktopMusic::play(bool loop) {
    // A stream that never opened has no channels; playing it would only
    // make the library complain.
    if (music && music->getChannelCount() > 0) {
        music->setLoop(loop);
        music->play();
    }
}

void DesktopMusic::stop() {
    if (music) {
        music->stop();
    }
}

void DesktopMusic::pause() {
    if (music) {
        music->pause();
    }
}

sf::Music* DesktopMusic::getSfmlMusic() const {
    return music.get();
}

} // namespace bv
