/*
 * Writes two small WAV tones and one text file, then loads them through bv::Sound and bv::Music
 * directly and through the ResourceManager singleton. The checks rest on return codes, 0 for done
 * and -1 for refused, and on looking resources up by label. The manager is shared state, so the
 * fixture shuts it down after each test and labels and counts start afresh in the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Music.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

// Appends the lowest byte first, whatever the byte order of the machine: 8000 is 0x1F40, so four
// bytes give 40 1F 00 00. At most 4 bytes may be asked for, since a shift by 32 or more is
// undefined for a 32-bit value.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A short mono 16-bit PCM tone, written by the test itself.
void writeWav(const std::string& path, int samples, double frequency) {
    // At 8000 samples a second, 800 samples last 0.1 s and 1600 last 0.2 s.
    const std::uint32_t rate = 8000;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples) * 2;
    std::string wav = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // chunk header make 36. With 800 samples the field holds 1636 and the whole file is 1644
    // bytes.
    putLittleEndian(wav, 36 + dataBytes, 4);
    // The trailing space belongs to the chunk name, which must be four characters long.
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4); // format chunk size
    putLittleEndian(wav, 1, 2);  // PCM
    putLittleEndian(wav, 1, 2);  // mono
    putLittleEndian(wav, rate, 4);
    putLittleEndian(wav, rate * 2, 4); // bytes per second
    putLittleEndian(wav, 2, 2);        // block align
    putLittleEndian(wav, 16, 2);       // bits per sample
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    for (int i = 0; i < samples; ++i) {
        // The product is a double before the division by rate, so no fraction is lost. The peak of
        // 8000 stays well inside the 16-bit range, which keeps the cast below valid.
        const double value = 8000.0 * std::sin(2.0 * M_PI * frequency * i / rate);
        // Going through int16_t keeps the sign in two's complement: -2 becomes 0xFFFFFFFE and its
        // low two bytes, FE FF, are written.
        putLittleEndian(wav, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)), 2);
    }
    presentation::writeFile(path, wav);
}

const std::string BEEP = "audio-beep.wav";
const std::string BOOP = "audio-boop.wav";
const std::string NOT_AUDIO = "audio-not.wav";

class AudioTest : public ::testing::Test {
protected:
    // In the test's own folder: ctest runs the suite's tests side by side.
    void SetUp() override {
        writeWav(BEEP, 800, 440);
        writeWav(BOOP, 1600, 880);
        presentation::writeFile(NOT_AUDIO, "this is text, not sound\n");
    }

    // Runs after a failed ASSERT too, so a test that stops halfway leaves no labels behind.
    void TearDown() override { resources().shutDown(); }

    static bv::ResourceManager& resources() { return bv::ResourceManager::getInstance(); }
};

// Walks one Sound through empty, failed, loaded and reloaded states; play, pause and stop must be
// harmless in each.
TEST_F(AudioTest, SoundPlaysOnlyWhenLoaded) {
    bv::Sound sound;
    EXPECT_EQ(sound.getLabel(), "UndefinedSound");
    sound.play(false); // nothing loaded: nothing happens
    sound.pause();
    sound.stop();
    EXPECT_EQ(sound.loadSound(NOT_AUDIO), -1);
    sound.play(true);
    EXPECT_EQ(sound.loadSound(BEEP), 0);
    sound.play(false);
    sound.pause();
    sound.stop();
    // Reloading replaces the effect; a failed reload leaves nothing to play.
    EXPECT_EQ(sound.loadSound(BOOP), 0);
    sound.play(true);
    EXPECT_EQ(sound.loadSound("audio-missing.wav"), -1);
    sound.play(false);
    sound.setLabel("beep");
    EXPECT_EQ(sound.getLabel(), "beep");
}

// Unlike a Sound, a Music hands out its stream: null before the first load attempt, present after
// it even when that attempt failed.
TEST_F(AudioTest, MusicPlaysOnlyWhenOpened) {
    bv::Music music;
    EXPECT_EQ(music.getLabel(), "undefinedMusic");
    EXPECT_EQ(music.getMusic(), nullptr);
    music.play(true);
    music.stop();
    EXPECT_EQ(music.loadMusic(NOT_AUDIO), -1);
    EXPECT_NE(music.getMusic(), nullptr); // the unopened stream stays, silent
    music.play(true);
    EXPECT_EQ(music.loadMusic(BEEP), 0);
    music.play(true);
    music.pause();
    music.stop();
}

// Fills the sound table to the limit, then frees one place to tell the two reasons for a refusal
// apart.
TEST_F(AudioTest, FiftySoundsAtMostAndLabelsAreUnique) {
    for (int i = 0; i < bv::MAX_SOUNDS; ++i) {
        ASSERT_EQ(resources().loadSound(BEEP, "s" + std::to_string(i)), 0) << i;
    }
    EXPECT_EQ(resources().loadSound(BEEP, "one more"), -1);
    EXPECT_EQ(resources().getSound("one more"), nullptr);
    // With one place free again, the refusal of "s7" below can only come from the label, not from
    // a full table.
    EXPECT_EQ(resources().unloadSound("s0"), 0);
    EXPECT_EQ(resources().getSound("s0"), nullptr);
    EXPECT_EQ(resources().loadSound(BEEP, "s7"), -1); // label in use
    EXPECT_EQ(resources().loadSound(BEEP, "one more"), 0);
    // Starts at 1 because "s0" was unloaded; the others must have kept their own labels through
    // the removal.
    for (int i = 1; i < bv::MAX_SOUNDS; ++i) {
        const bv::Sound* sound = resources().getSound("s" + std::to_string(i));
        ASSERT_NE(sound, nullptr) << i;
        EXPECT_EQ(sound->getLabel(), "s" + std::to_string(i));
    }
}

TEST_F(AudioTest, FiftyTracksAtMost) {
    for (int i = 0; i < bv::MAX_MUSIC; ++i) {
        ASSERT_EQ(resources().loadMusic(BEEP, "m" + std::to_string(i)), 0) << i;
    }
    EXPECT_EQ(resources().loadMusic(BEEP, "one more"), -1);
    // This label exists only if MAX_MUSIC is at least 50, as the loop names the tracks from "m0"
    // up.
    EXPECT_EQ(resources().unloadMusic("m49"), 0);
    EXPECT_EQ(resources().loadMusic(BEEP, "one more"), 0);
    EXPECT_EQ(resources().loadMusic(BEEP, "m3"), -1);
}

// A failed load must not use up its label, so one label serves for every attempt here.
TEST_F(AudioTest, FailedLoadsRegisterNothing) {
    EXPECT_EQ(resources().loadSound(NOT_AUDIO, "bad"), -1);
    EXPECT_EQ(resources().loadSound("audio-missing.wav", "bad"), -1);
    EXPECT_EQ(resources().getSound("bad"), nullptr);
    EXPECT_EQ(resources().loadMusic(NOT_AUDIO, "bad"), -1);
    EXPECT_EQ(resources().getMusic("bad"), nullptr);
    // The label is still free afterwards.
    EXPECT_EQ(resources().loadSound(BEEP, "bad"), 0);
    // The same label is taken by a sound already, and music accepts it all the same.
    EXPECT_EQ(resources().loadMusic(BEEP, "bad"), 0);
}

TEST_F(AudioTest, UnloadingWhatIsNotThere) {
    EXPECT_EQ(resources().unloadSound("none"), -1); // nothing loaded at all
    EXPECT_EQ(resources().unloadMusic("none"), -1);
    EXPECT_EQ(resources().getMusic("outside"), nullptr);
    ASSERT_EQ(resources().loadSound(BEEP, "beep"), 0);
    ASSERT_EQ(resources().loadMusic(BEEP, "tune"), 0);
    EXPECT_EQ(resources().unloadSound("tune"), -1); // sounds and music are kept apart
    EXPECT_EQ(resources().unloadMusic("beep"), -1);
    // The crossed unloads above were refused, so both resources must still be there under their
    // labels.
    EXPECT_EQ(resources().getSound("beep")->getLabel(), "beep");
    EXPECT_EQ(resources().getMusic("tune")->getLabel(), "tune");
}

// Shuts down while a sound and a track have been set playing, then again with nothing left to
// destroy.
TEST_F(AudioTest, ShutDownTwiceDestroysEachOnce) {
    ASSERT_EQ(resources().loadSound(BEEP, "beep"), 0);
    ASSERT_EQ(resources().loadMusic(BEEP, "tune"), 0);
    ASSERT_EQ(resources().loadMusic(BOOP, "other tune"), 0);
    resources().getMusic("tune")->play(true);
    resources().getSound("beep")->play(true);
    resources().shutDown();
    EXPECT_EQ(resources().getSound("beep"), nullptr);
    EXPECT_EQ(resources().getMusic("tune"), nullptr);
    EXPECT_EQ(resources().getMusic("other tune"), nullptr);
    resources().shutDown();
    // After the shutdown an unload is refused like that of an unknown label, though loading works
    // again straight away.
    EXPECT_EQ(resources().unloadSound("beep"), -1);
    // The counts went back to zero: the full fifty fit again.
    for (int i = 0; i < bv::MAX_SOUNDS; ++i) {
        ASSERT_EQ(resources().loadSound(BEEP, "s" + std::to_string(i)), 0) << i;
    }
}

} // namespace
