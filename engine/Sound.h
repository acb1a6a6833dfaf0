#pragma once
#include <memory>
#include <string>

#include "engine/PlatformSound.h"

namespace sf {
class Sound;
} // namespace sf

namespace bv {

// One sound effect, decoded into memory by the platform (the headless
// platform accepts it and never plays it).
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Loads the file, looked up as every data file is (FileLocations); 0, or
    // -1 when it cannot be read as a sound (the sound then plays nothing).
    int loadSound(std::string filename);
    void setLabel(std::string label);
    std::string getLabel() const;
    void play(bool loop);
    void stop();
    void pause();
    // A copy of the desktop platform's playable sound; an empty one before a
    // load and on other platforms. Desktop builds only.
    sf::Sound getSound() const;
    // The platform's sound; null before a successful load.
    PlatformSound* getPlatformSound() const;

private:
    std::unique_ptr<PlatformSound> sound;
    std::string label;
};

} // namespace bv
