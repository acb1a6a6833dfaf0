/*
 * Keeps WAV sounds as OpenAL buffers and sources on one device and context that all of them share.
 * A sound reaches OpenAL by one of two paths: load uploads at once when the context exists,
 * otherwise startAudio walks the list of live sounds and uploads the loaded ones. A nonzero source
 * marks a sound as uploaded, and playback calls do nothing without it.
 */
#include "engine/browser/BrowserSound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cstdio>
#include <vector>

// emscripten's OpenAL pauses and resumes its Web Audio context (the
// ALC_SOFT_pause_device extension, which its headers do not declare).
extern "C" {
void emscripten_alcDevicePauseSOFT(ALCdevice* device);
void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
}

namespace bv {

namespace {

ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
// Every sound alive, so startAudio can hand over those loaded before it.
std::vector<BrowserSound*>& liveSounds() {
    // Built on first use, inside the first sound's constructor, so it also outlives sounds with
    // static lifetime.
    static std::vector<BrowserSound*> sounds;
    return sounds;
}

bool audioStarted() {
    return context != nullptr;
}

// Any channel count but 2 counts as mono, and any depth but 16 bits as 8.
ALenum formatOf(const WavFile& wav) {
    if (wav.getChannels() == 2) {
        return wav.getBitsPerSample() == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    }
    return wav.getBitsPerSample() == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

} // namespace

BrowserSound::BrowserSound() : loaded(false), buffer(0), source(0) {
    liveSounds().push_back(this);
}

BrowserSound::~BrowserSound() {
    release();
    auto& sounds = liveSounds();
    // A pointer left here would have startAudio upload a destroyed sound.
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

void BrowserSound::startAudio() {
    if (audioStarted()) {
        return;
    }
    device = alcOpenDevice(nullptr);
    context = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        // No Web Audio here: the game goes on silently, as with no sound card.
        std::fputs("brevane: no audio device; playing without sound\n", stdout);
        if (device != nullptr) {
            alcCloseDevice(device);
        }
        // With both null again, a later call tries anew.
        device = nullptr;
        context = nullptr;
        return;
    }
    for (BrowserSound* sound : liveSounds()) {
        sound->upload();
    }
}

void BrowserSound::pauseAudio(bool paused) {
    if (!audioStarted()) {
        return;
    }
    if (paused) {
        emscripten_alcDevicePauseSOFT(device);
    } else {
        emscripten_alcDeviceResumeSOFT(device);
    }
}

bool BrowserSound::load(const std::string& path) {
    // Zeroes the source, without which upload would skip the new samples; a failed load thus
    // leaves the sound empty.
    release();
    std::string error;
    if (!wav.load(path, error)) {
        return false;
    }
    loaded = true;
    upload();
    return true;
}

void BrowserSound::upload() {
    // The samples are given up after the first upload, so a second must not run.
    if (!loaded || !audioStarted() || source != 0) {
        return;
    }
    const std::vector<unsigned char>& samples = wav.getSamples();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, formatOf(wav), samples.data(), static_cast<ALsizei>(samples.size()),
                 wav.getSampleRate());
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Web Audio holds its own copy now.
    wav.releaseSamples();
}

void BrowserSound::release() {
    if (source != 0) {
        alSourceStop(source);
        // The source goes first: OpenAL will not delete a buffer still attached to one.
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
    }
    source = 0;
    buffer = 0;
    loaded = false;
    wav = WavFile();
}

void BrowserSound::play(bool loop) {
    if (source != 0) {
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Resumes a paused source, but starts a stopped or playing one from the beginning.
        alSourcePlay(source);
    }
}

void BrowserSound::stop() {
    if (source != 0) {
        alSourceStop(source);
    }
}

void BrowserSound::pause() {
    if (source != 0) {
        alSourcePause(source);
    }
}

} // namespace bv
