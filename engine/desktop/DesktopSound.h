#pragma once
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <memory>

#include "engine/PlatformSound.h"

namespace bv {

// A sound effect decoded into an SFML sound buffer.
class DesktopSound : public PlatformSound {
public:
    DesktopSound();
    ~DesktopSound() override;

    bool load(const std::string& path) override;
    void play(bool loop) override;
    void stop() override;
    void pause() override;

    // The playable sound; null until a file has loaded.
    const sf::Sound* getSfmlSound() const;

private:
    // The playable sound refers to the buffer's samples, so it is declared
    // after the buffer and destroyed before it.
    std::unique_ptr<sf::SoundBuffer> soundBuffer;
    std::unique_ptr<sf::Sound> sound;
};

} // namespace bv
