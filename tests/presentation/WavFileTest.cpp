// The WAV reader a platform without a decoder of its own plays from (the
// browser): the game's own sounds, the formats it takes, and files it must
// refuse with a reason instead of reading past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/WavFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low 16 bits with the lower byte first, the byte order of WAV files, and drops higher
// bits: 22050, which is 0x5622, becomes 0x22, 0x56.
void put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

// The low half goes first, so the whole number is little-endian too: 44100 becomes 0x44, 0xAC, 0,
// 0.
void put32(Bytes& bytes, std::uint32_t value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// Reads exactly four characters and no terminator, so a shorter tag must be filled up with spaces,
// as in "fmt ".
void putTag(Bytes& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<unsigned char>(tag[i]));
    }
}

// The stated size is separate from the body so that a test can make the two disagree. No padding
// is added after an odd-sized body; the caller appends it where the test needs it.
void putChunk(Bytes& bytes, const char* tag, const Bytes& body, std::uint32_t statedSize) {
    putTag(bytes, tag);
    put32(bytes, statedSize);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

Bytes formatBody(int format, int channels, int rate, int bits) {
    Bytes body;
    put16(body, static_cast<std::uint32_t>(format));
    put16(body, static_cast<std::uint32_t>(channels));
    put32(body, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample frame. For two channels of 8 bits at 22050 Hz these
    // are 44100 and 2.
    put32(body, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(body, static_cast<std::uint32_t>(channels * bits / 8));
    put16(body, static_cast<std::uint32_t>(bits));
    return body;
}

// A whole file: header, then the chunks as given.
Bytes wav(const Bytes& chunks) {
    Bytes bytes;
    putTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field but counts the four bytes of "WAVE",
    // hence the 4.
    put32(bytes, static_cast<std::uint32_t>(4 + chunks.size()));
    putTag(bytes, "WAVE");
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// A chunk whose stated size is true, for the cases where the fault lies elsewhere.
Bytes chunk(const char* tag, const Bytes& body) {
    Bytes bytes;
    putChunk(bytes, tag, body, static_cast<std::uint32_t>(body.size()));
    return bytes;
}

// The left side is taken by value, so the named chunks that several cases share stay unchanged
// when files are joined from them.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(WavFile, ReadsTheGamesOwnSounds) {
    for (const char* name : {"move", "getseed", "nextlevel", "death", "outside"}) {
        bv::WavFile sound;
        std::string error;
        // The path is relative, so the test must run from the folder that holds Resources.
        ASSERT_TRUE(sound.load(std::string("Resources/Sounds/") + name + ".wav", error))
            << name << ": " << error;
        EXPECT_EQ(sound.getChannels(), 1) << name;
        EXPECT_EQ(sound.getSampleRate(), 44100) << name;
        EXPECT_EQ(sound.getBitsPerSample(), 16) << name;
        EXPECT_GT(sound.getSamples().size(), 1000u) << name;
        // Samples are held as bytes, and a 16-bit mono sample takes two, so an odd count would
        // mean half a sample.
        EXPECT_EQ(sound.getSamples().size() % 2, 0u) << name;
    }
}

TEST(WavFile, TakesPcmOfOneOrTwoChannelsSkippingOtherChunks) {
    // Stereo 8-bit after an odd-sized chunk, which is padded to an even size;
    // a last sample frame cut short is dropped.
    const Bytes odd = {'x', 'y', 'z'};
    Bytes padded;
    putChunk(padded, "LIST", odd, 3);
    // The padding byte is not part of the stated size of 3. A reader that moved on by 3 alone
    // would take this zero for the start of the next tag and miss the format.
    padded.push_back(0);
    // A frame here is one byte for each of two channels, so the five data bytes hold two frames,
    // and the 50 left over has no partner.
    const Bytes file = wav(padded + chunk("fmt ", formatBody(1, 2, 22050, 8)) +
                           chunk("data", Bytes{10, 20, 30, 40, 50}));
    bv::WavFile sound;
    std::string error;
    ASSERT_TRUE(sound.parse(file, error)) << error;
    EXPECT_EQ(sound.getChannels(), 2);
    EXPECT_EQ(sound.getSampleRate(), 22050);
    EXPECT_EQ(sound.getBitsPerSample(), 8);
    EXPECT_EQ(sound.getSamples(), (Bytes{10, 20, 30, 40}));
    // Releasing gives up the sample bytes only; the format must still be readable afterwards.
    sound.releaseSamples();
    EXPECT_TRUE(sound.getSamples().empty());
    EXPECT_EQ(sound.getChannels(), 2);
}

TEST(WavFile, RefusesWhatItCannotPlayWithAReason) {
    const Bytes mono16 = chunk("fmt ", formatBody(1, 1, 44100, 16));
    const Bytes samples = chunk("data", Bytes{1, 2, 3, 4});
    // The header promises 1000 bytes where only two follow.
    Bytes lyingSize;
    putChunk(lyingSize, "data", Bytes{1, 2}, 1000);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    // Each reason is a part of the expected message, not the whole. The short format chunk holds
    // format 1 and one channel but ends before the sample rate, so it must be refused and not read
    // on into the next chunk. Three stray bytes cannot make a chunk header, which takes eight, so
    // that file counts as one that ends without samples.
    const Case cases[] = {
        {"empty", Bytes{}, "not a WAV file"},
        {"another format", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAV"},
        {"floating point", wav(chunk("fmt ", formatBody(3, 1, 44100, 32)) + samples),
         "not whole-number PCM"},
        {"24 bits", wav(chunk("fmt ", formatBody(1, 1, 44100, 24)) + samples), "24 bits"},
        {"six channels", wav(chunk("fmt ", formatBody(1, 6, 44100, 16)) + samples), "6 channels"},
        {"no sample rate", wav(chunk("fmt ", formatBody(1, 1, 0, 16)) + samples), "0 Hz"},
        {"short format", wav(chunk("fmt ", Bytes{1, 0, 1, 0}) + samples), "not whole-number"},
        {"samples first", wav(samples + mono16), "samples before their format"},
        {"no samples", wav(mono16), "no samples"},
        {"no format", wav(chunk("LIST", Bytes{1, 2})), "no format chunk"},
        {"size past the end", wav(mono16 + lyingSize), "runs past the end"},
        {"cut in a chunk header", wav(mono16 + Bytes{'d', 'a', 't'}), "no samples"},
    };
    for (const Case& c : cases) {
        bv::WavFile sound;
        std::string error;
        EXPECT_FALSE(sound.parse(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A refusal must leave nothing half-read, even where a good format chunk came before the
        // fault, as in the case with the size past the end.
        EXPECT_TRUE(sound.getSamples().empty()) << c.what;
        EXPECT_EQ(sound.getChannels(), 0) << c.what;
    }
}

TEST(WavFile, AFileThatIsNotThereIsNamed) {
    bv::WavFile sound;
    std::string error;
    EXPECT_FALSE(sound.load("Resources/Sounds/missing.wav", error));
    EXPECT_EQ(error, "cannot open Resources/Sounds/missing.wav");
}

} // namespace
