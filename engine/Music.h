#pragma once
#include <memory>
#include <string>

#include "engine/PlatformSound.h"

namespace sf {
class Music;
} // namespace sf

namespace bv {

// One music track, streamed from its file by the platform while it plays
// (the headless platform accepts it and never plays it).
class Music {
public:
    Music();
    ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Opens the file, looked up as every data file is (FileLocations); 0, or
    // -1 when it cannot be opened as music (the track then plays nothing).
    int loadMusic(std::string filename);
    void setLabel(std::string label);
    std::string getLabel() const;
    void play(bool loop);
    void stop();
    void pause();
    // The desktop platform's music stream; null before a load and on other
    // platforms. Desktop builds only.
    sf::Music* getMusic() const;
    // The platform's track; null before a load.
    PlatformSound* getPlatformMusic() const;

private:
    std::unique_ptr<PlatformSound> music;
    std::string label;
};

} // namespace bv
