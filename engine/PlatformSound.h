#pragma once
#include <string>

namespace bv {

// A sound effect or a music track as a platform plays it (Platform::makeSound
// and makeMusic). bv::Sound and bv::Music hold one each.
class PlatformSound {
public:
    PlatformSound() = default;
    virtual ~PlatformSound() = default;
    PlatformSound(const PlatformSound&) = delete;
    PlatformSound& operator=(const PlatformSound&) = delete;

    // Opens the file (a sound is decoded at once, music is streamed later);
    // false when it cannot be read as audio.
    virtual bool load(const std::string& path) = 0;
    // Plays from the start, or from where it was paused; loops when asked.
    // Does nothing when nothing loaded.
    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
};

} // namespace bv
