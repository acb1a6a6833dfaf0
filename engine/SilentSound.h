#pragma once
#include "engine/PlatformSound.h"

namespace bv {

// A sound or music track on a platform without an audio device (headless,
// a terminal): it loads when its file can be read, and playing it does
// nothing. Platform::makeSound and makeMusic give these unless a platform
// has sound of its own.
class SilentSound : public PlatformSound {
public:
    bool load(const std::string& path) override;
    void play(bool loop) override;
    void stop() override;
    void pause() override;
};

} // namespace bv
