#pragma once
#include <memory>
#include <string>

namespace sf {
class Sound;
class SoundBuffer;
} // namespace sf

namespace bv {

// One sound effect, decoded into memory.
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    int loadSound(std::string filename);
    void setLabel(std::string label);
    std::string getLabel() const;
    void play(bool loop);
    void stop();
    void pause();
    sf::Sound getSound() const;

private:
    // The playable sound refers to the buffer's samples, so it is declared
    // after the buffer and destroyed before it.
    std::unique_ptr<sf::SoundBuffer> soundBuffer;
    std::unique_ptr<sf::Sound> sound;
    std::string label;
};

} // namespace bv
