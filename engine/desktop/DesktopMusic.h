#pragma once
#include <SFML/Audio/Music.hpp>
#include <memory>

#include "engine/PlatformSound.h"

namespace bv {

// A music track streamed from its file by SFML while it plays.
class DesktopMusic : public PlatformSound {
public:
    bool load(const std::string& path) override;
    void play(bool loop) override;
    void stop() override;
    void pause() override;

    // The stream; null until a file was asked for.
    sf::Music* getSfmlMusic() const;

private:
    std::unique_ptr<sf::Music> music;
};

} // namespace bv
