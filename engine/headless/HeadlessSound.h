#pragma once
#include "engine/PlatformSound.h"

namespace bv {

// A sound or music track on a machine without an audio device: it loads
// when its file can be read, and playing it does nothing.
class HeadlessSound : public PlatformSound {
public:
    bool load(const std::string& path) override;
    void play(bool loop) override;
    void stop() override;
    void pause() override;
};

} // namespace bv
