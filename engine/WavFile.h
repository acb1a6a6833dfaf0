#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bv {

// No sound effect of a game comes near this (a minute of CD-quality stereo
// is 10 MB); a larger file is not one and is refused before it is read into
// memory.
inline constexpr std::uintmax_t MAX_SOUND_FILE_BYTES = 64 * 1024 * 1024;

// The samples of a WAV file of whole-number PCM (8 or 16 bits, one or two
// channels), for a platform whose audio takes raw samples (the browser's
// OpenAL). The desktop's audio library reads its files itself.
class WavFile {
public:
    // Reads the file at `path`: true, or false with the reason in `error`
    // (naming the file) and nothing kept.
    bool load(const std::string& path, std::string& error);
    // The same for a file's bytes already in memory; the reason does not
    // name a file.
    bool parse(const std::vector<unsigned char>& bytes, std::string& error);

    int getChannels() const;
    int getSampleRate() const;
    int getBitsPerSample() const;
    // The samples as the file holds them: interleaved by channel, 16-bit
    // ones little-endian, 8-bit ones unsigned.
    const std::vector<unsigned char>& getSamples() const;
    // Lets go of the samples (a platform that has handed them on keeps only
    // the format).
    void releaseSamples();

private:
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<unsigned char> samples;
};

} // namespace bv
