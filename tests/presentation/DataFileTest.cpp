// No data file hangs the game: what stands at the path of a sprite, a sound,
// a music track or the cell font is looked at before it is opened, and no
// read goes past what a real file of its kind can hold. Each load runs in a
// child process, so that one that blocks (a FIFO) or never ends (a link to
// /dev/zero) fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/DataFile.h"
#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "tests/common/ChildProcess.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

namespace fs = std::filesystem;
using bv::DataFile;

const fs::path SANDBOX = "data-files";

// Something at `path` that is no file to read.
struct Hostile {
    const char* what;
    const char* name;
    std::function<void(const fs::path&)> make;
};

const Hostile HOSTILE[] = {
    {"a FIFO", "fifo", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    {"a link to /dev/zero", "zero",
     [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
    {"a folder", "folder", [](const fs::path& path) { fs::create_directory(path); }},
};

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(SANDBOX);
        fs::create_directories(SANDBOX);
    }
    void TearDown() override { fs::remove_all(SANDBOX); }
};

TEST_F(DataFileTest, OnlyRegularFilesOfTheirKindsSizeAreRead) {
    const fs::path file = SANDBOX / "file";
    presentation::writeFile(file, "twelve bytes");
    std::string bytes;
    std::string error;
    EXPECT_EQ(DataFile::readAll(file, 12, bytes, error), DataFile::OPEN) << error;
    EXPECT_EQ(bytes, "twelve bytes");
    EXPECT_EQ(DataFile::readAll(file, 11, bytes, error), DataFile::REFUSED);
    EXPECT_EQ(bytes, "");
    EXPECT_NE(error.find("is 12 bytes, more than the 11"), std::string::npos) << error;
    EXPECT_EQ(DataFile::readAll(SANDBOX / "missing", 100, bytes, error), DataFile::MISSING);

    for (const Hostile& hostile : HOSTILE) {
        SCOPED_TRACE(hostile.what);
        const fs::path path = SANDBOX / hostile.name;
        hostile.make(path);
        const std::optional<std::string> state = inChildProcess([&path] {
            std::string read;
            std::string why;
            return std::to_string(DataFile::readAll(path, 1 << 20, read, why)) + " " + why;
        });
        ASSERT_TRUE(state.has_value()) << "the read did not end";
        EXPECT_EQ(state->substr(0, 1), std::to_string(DataFile::REFUSED)) << *state;
        EXPECT_NE(state->find("not a regular file"), std::string::npos) << *state;
    }
}

// Loads a sprite, a sound and a music track from `path`: the results, "-1
// -1 -1" when all three are refused.
std::string loadEverything(const fs::path& path) {
    bv::LogManager::getInstance().startUp(false);
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    resources.startUp();
    const int sprite = resources.loadSprite(path, "sprite");
    const int sound = resources.loadSound(path, "sound");
    const int music = resources.loadMusic(path, "music");
    resources.shutDown();
    bv::LogManager::getInstance().shutDown();
    return std::to_string(sprite) + " " + std::to_string(sound) + " " + std::to_string(music);
}

TEST_F(DataFileTest, SpritesSoundsAndMusicThatAreNoFilesAreRefusedAtOnce) {
    for (const Hostile& hostile : HOSTILE) {
        SCOPED_TRACE(hostile.what);
        const fs::path path = SANDBOX / hostile.name;
        hostile.make(path);
        EXPECT_EQ(inChildProcess([&path] { return loadEverything(path); }),
                  std::optional<std::string>("-1 -1 -1"))
            << "(nullopt: a load did not end)";
    }
}

// The sprite loader says what stood there, then refuses the file as one it
// cannot load; a sprite file larger than any sprite is refused unread.
TEST_F(DataFileTest, TheSpriteLoaderSaysWhatStoodThere) {
    const fs::path folder = SANDBOX / "folder.sprite";
    fs::create_directory(folder);
    const fs::path huge = SANDBOX / "huge.sprite";
    presentation::writeFile(huge, "1\n1\n1\n0\nred\nx\n");
    fs::resize_file(huge, 17 * 1024 * 1024);
    ASSERT_EQ(bv::LogManager::getInstance().startUp(false), 0);
    bv::LogManager::getInstance().setFlush(true);
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    ASSERT_EQ(resources.startUp(), 0);
    EXPECT_EQ(resources.loadSprite(folder, "folder"), -1);
    EXPECT_EQ(presentation::lastLogEntry(),
              "loading: folder from: " + folder.string() + "\n" + folder.string() +
                  " is a folder, not a regular file\nload error: asset file could not be loaded!");
    EXPECT_EQ(resources.loadSprite(huge, "huge"), -1);
    EXPECT_NE(presentation::lastLogEntry().find("huge.sprite is 17825792 bytes, more than the"),
              std::string::npos)
        << presentation::lastLogEntry();
    resources.shutDown();
    bv::LogManager::getInstance().shutDown();
}

// A cell font that is no file stops the display's start-up with the reason,
// where the desktop's font library would wait on it for good.
TEST_F(DataFileTest, ACellFontThatIsNoFileStopsTheStartUpWithTheReason) {
    for (const Hostile& hostile : HOSTILE) {
        SCOPED_TRACE(hostile.what);
        fs::remove_all(SANDBOX);
        fs::create_directories(SANDBOX);
        hostile.make(SANDBOX / bv::CELL_FONT_FILE);
        const std::optional<std::string> failure = inChildProcess(
            [] {
                fs::current_path(SANDBOX);
                bv::GameManager& game = bv::GameManager::getInstance();
                game.setPlatform(bv::PlatformType::DESKTOP);
                const int result = game.startUp(false);
                const std::string reason = game.getFailedManager();
                game.shutDown();
                return std::to_string(result) + " " + reason;
            },
            30);
        ASSERT_TRUE(failure.has_value()) << "the start-up did not end";
        EXPECT_EQ(failure->substr(0, 3), "-1 ") << *failure;
        EXPECT_NE(failure->find("cannot use the font file: bv-font.ttf is"), std::string::npos)
            << *failure;
    }
}

} // namespace
