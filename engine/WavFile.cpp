/*
 * Reads a WAV file into its format and the raw bytes of its first data chunk. load fetches the
 * file within a size limit and hands the bytes to parse, which checks the RIFF header and then
 * walks the chunks; the format must come before the data, and other chunks are skipped. The small
 * read helpers check no bounds, so parse has to make sure the bytes exist before calling them.
 */
#include "engine/WavFile.h"

#include <cstdint>

#include "engine/DataFile.h"

namespace bv {

namespace {

constexpr int PCM_FORMAT = 1;
constexpr std::size_t RIFF_HEADER_SIZE = 12;
// A four-byte tag followed by a four-byte size.
constexpr std::size_t CHUNK_HEADER_SIZE = 8;
constexpr std::size_t FORMAT_CHUNK_SIZE = 16;

// The low byte comes first: 0x44 0xAC reads as 0xAC44, which is 44100.
std::uint32_t read16(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t read32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// Four characters are compared, so a shorter tag needs its padding, like the space in "fmt ".
bool tagAt(const std::vector<unsigned char>& bytes, std::size_t at, const char* tag) {
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[at + i] != static_cast<unsigned char>(tag[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool WavFile::load(const std::string& path, std::string& error) {
    std::string contents;
    const DataFile::State read = DataFile::readAll(path, MAX_SOUND_FILE_BYTES, contents, error);
    if (read != DataFile::OPEN) {
        // Only a missing file gets its message here; after other failures the error stays as
        // readAll left it.
        if (read == DataFile::MISSING) {
            error = "cannot open " + path;
        }
        return false;
    }
    const std::vector<unsigned char> bytes(contents.begin(), contents.end());
    if (!parse(bytes, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool WavFile::parse(const std::vector<unsigned char>& bytes, std::string& error) {
    *this = WavFile();
    // Resets the object again because the format fields may already be filled when a later check
    // fails.
    auto refuse = [this, &error](const std::string& why) {
        *this = WavFile();
        error = why;
        return false;
    };
    // The size test must come first, since the second tag reaches up to byte 11. The size stated
    // in bytes 4 to 7 is not used.
    if (bytes.size() < RIFF_HEADER_SIZE || !tagAt(bytes, 0, "RIFF") || !tagAt(bytes, 8, "WAVE")) {
        return refuse("not a WAV file (no RIFF WAVE header)");
    }
    bool haveFormat = false;
    std::size_t at = RIFF_HEADER_SIZE;
    // Chunks are walked by their stated sizes, each checked against what is
    // left, so a lying size ends the walk instead of reading past the end.
    while (at <= bytes.size() && bytes.size() - at >= CHUNK_HEADER_SIZE) {
        const std::size_t size = read32(bytes, at + 4);
        const std::size_t body = at + CHUNK_HEADER_SIZE;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            return refuse("a chunk runs past the end of the file");
        }
        if (tagAt(bytes, at, "fmt ")) {
            if (size < FORMAT_CHUNK_SIZE || read16(bytes, body) != PCM_FORMAT) {
                return refuse("not whole-number PCM samples");
            }
            channels = static_cast<int>(read16(bytes, body + 2));
            sampleRate = static_cast<int>(read32(bytes, body + 4));
            bitsPerSample = static_cast<int>(read16(bytes, body + 14));
            haveFormat = true;
        } else if (tagAt(bytes, at, "data")) {
            if (!haveFormat) {
                return refuse("samples before their format");
            }
            // A stated rate of 2^31 or more turns negative in the cast to int and is refused here
            // too. Passing this test also means the frame size below is never zero.
            if ((channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) ||
                sampleRate <= 0) {
                return refuse("samples of " + std::to_string(channels) + " channels, " +
                              std::to_string(bitsPerSample) + " bits at " +
                              std::to_string(sampleRate) +
                              " Hz (this program plays 1 or 2 channels of 8 or 16 bits)");
            }
            // A last sample frame cut short is dropped.
            const std::size_t frame = static_cast<std::size_t>(channels * bitsPerSample / 8);
            // With 2 channels of 16 bits a frame is 4 bytes, so a chunk of 4099 bytes keeps 4096.
            const std::size_t whole = size / frame * frame;
            samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                           bytes.begin() + static_cast<std::ptrdiff_t>(body + whole));
            return true;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    return refuse(haveFormat ? "no samples (no data chunk)" : "no format chunk");
}

int WavFile::getChannels() const {
    return channels;
}

int WavFile::getSampleRate() const {
    return sampleRate;
}

int WavFile::getBitsPerSample() const {
    return bitsPerSample;
}

const std::vector<unsigned char>& WavFile::getSamples() const {
    return samples;
}

void WavFile::releaseSamples() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<unsigned char>().swap(samples);
}

} // namespace bv
