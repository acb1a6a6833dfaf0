#pragma once
#include <string>

#include "engine/PlatformSound.h"
#include "engine/WavFile.h"

namespace bv {

// A sound effect or a music track played through OpenAL, which the browser
// plays with Web Audio. Music is decoded whole like an effect: the browser
// has it in memory anyway.
//
// A page may make sound only after the player has pressed a key or clicked,
// and an audio device opened earlier stays mute and makes the browser
// complain. So sounds keep their samples until startAudio, which the
// platform calls at the first press; what was played before then is not
// heard.
class BrowserSound : public PlatformSound {
public:
    BrowserSound();
    ~BrowserSound() override;

    bool load(const std::string& path) override;
    void play(bool loop) override;
    void stop() override;
    void pause() override;

    // Opens the audio device, once, and hands it every sound loaded so far;
    // sounds loaded later go to it at once. Call it from a key or mouse
    // handler of the page (a user gesture).
    static void startAudio();
    // Quiets every sound while the game is paused, and lets them go on
    // after; nothing before startAudio.
    static void pauseAudio(bool paused);

private:
    // Gives the samples to the audio device: a buffer and a source to play it.
    void upload();
    void release();

    WavFile wav;
    bool loaded;
    unsigned int buffer;
    unsigned int source;
};

} // namespace bv
