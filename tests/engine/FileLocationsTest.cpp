/*
 * Checks where a game's data is read from and where its log and saves are written, using real
 * folders in a scratch tree. The fixture builds the tree, moves into its working folder and sets
 * the environment; a test then puts files in chosen places and compares the paths a FileLocations
 * answers. A bare relative name as the answer means the working directory. Since the working
 * directory and the environment belong to the whole process, the fixture puts both back, and these
 * tests must not share a process with others running at the same time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileLocations.h"

namespace {

namespace fs = std::filesystem;
using bv::FileLocations;
using bv::WriteKind;

// Relative, so it can be put under each candidate folder and is itself the expected answer when
// the working directory wins.
const std::string SPRITE = "Resources/Sprites/hero.sprite";

void touch(const fs::path& file) {
    // An ofstream does not make missing folders, so the parents have to exist before the file is
    // opened.
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

unsigned modeOf(const fs::path& path) {
    // Zeroed, so that a path that does not exist reads as mode 0 and fails the comparison instead
    // of giving a random value.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// One environment variable, put back as it was when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(const char* variable) : name(variable) {
        if (const char* value = std::getenv(variable)) {
            // Copied into a string, because a later setenv may invalidate the pointer that getenv
            // returned.
            saved = value;
        }
    }
    ~SavedVariable() {
        // An empty optional means the variable was not set at all, and it is then removed rather
        // than left with an empty value.
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    // Only the pointer is kept, so the name passed in must outlive this object; the fixture passes
    // string literals.
    const char* name;
    std::optional<std::string> saved;
};

// A scratch tree standing for the places a game's files can be: an
// installed prefix (prefix/bin/ the executable's folder, prefix/share/games/<app>/
// its data), a run folder, a plain working folder and the player's home.
// Each test starts in the plain working folder with HOME pointing at the
// scratch home and no XDG variables set.
class FileLocationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brevane-locations-XXXXXX").string();
        // mkdtemp writes the real name over the six X characters, which is why the pattern is a
        // changeable string and is read again on the next line.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = fs::path(pattern);
        bin = root / "prefix/bin";
        share = root / "prefix/share/games/brevane";
        runFolder = root / "run";
        work = root / "work";
        home = root / "home";
        // The share and run folders are left out on purpose: they come into being only when a test
        // puts files there.
        for (const fs::path& folder : {bin, work, home}) {
            fs::create_directories(folder);
        }
        previous = fs::current_path();
        fs::current_path(work);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_STATE_HOME");
    }
    void TearDown() override {
        // Leaves the tree before it is deleted, so the process does not stay in a folder that no
        // longer exists.
        fs::current_path(previous);
        fs::remove_all(root);
    }

    // The game's data (the cell font and a sprite) in `folder`.
    static void putData(const fs::path& folder) {
        touch(folder / bv::CELL_FONT_FILE);
        touch(folder / SPRITE);
    }

    std::string savesFolder() const { return (home / ".local/share/brevane").string() + "/"; }
    std::string stateFolder() const { return (home / ".local/state/brevane").string() + "/"; }

    fs::path root, bin, share, runFolder, work, home, previous;
    // Built with the fixture object, before SetUp changes the variables, and destroyed after
    // TearDown, so they hold and restore the values from outside the test.
    SavedVariable savedHome{"HOME"}, savedData{"XDG_DATA_HOME"}, savedState{"XDG_STATE_HOME"};
};

TEST_F(FileLocationsTest, DataIsReadFromTheWorkingDirectoryThenBesideTheExecutableThenShare) {
    const std::string beside = bin.string() + "/" + SPRITE;
    const std::string installed = share.string() + "/" + SPRITE;
    struct Case {
        bool inWork, inBin, inShare;
        std::string expected;
    } cases[] = {
        {true, true, true, SPRITE},  {false, true, true, beside},   {false, false, true, installed},
        {true, false, true, SPRITE}, {false, false, false, SPRITE},
    };
    for (const Case& c : cases) {
        for (const fs::path& folder : {work, bin, share}) {
            // Clears what the case before left behind, otherwise a sprite from an earlier row
            // could win.
            fs::remove_all(folder / "Resources");
        }
        if (c.inWork) {
            touch(work / SPRITE);
        }
        if (c.inBin) {
            touch(bin / SPRITE);
        }
        if (c.inShare) {
            touch(share / SPRITE);
        }
        const FileLocations locations(bin.string());
        SCOPED_TRACE(::testing::Message()
                     << "work " << c.inWork << " bin " << c.inBin << " share " << c.inShare);
        EXPECT_EQ(locations.findDataFile(SPRITE), c.expected);
    }
    const FileLocations locations(bin.string());
    EXPECT_EQ(locations.findDataFile("/no/such/file"), "/no/such/file") << "absolute: as given";
    // The folder is derived from the executable's: prefix/bin leads to
    // prefix/share/games/brevane/. The last case left no sprite there, so the answer does not
    // depend on finding one.
    EXPECT_EQ(locations.getInstalledDataFolder(),
              (root / "prefix/share/games/brevane").string() + "/");
}

// Where the log (state) and the high-score table (saves) go, by where the
// cell font is found: only an installed copy, with no run folder in the
// working directory, writes to the player's folders.
TEST_F(FileLocationsTest, WritesGoToThePlayersFoldersOnlyWhenTheDataIsTheInstalledCopy) {
    struct Case {
        const char* layout;
        // The first three say where the font is put; the last is the expected answer. The second
        // row shows that a font beside the executable beats the installed one.
        bool fontInWork, fontInBin, fontInShare, installed;
    } cases[] = {
        {"started in a run folder, game also installed", true, false, true, false},
        {"a run folder started from elsewhere", false, true, true, false},
        {"installed, started from another folder", false, false, true, true},
        {"no data anywhere", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        for (const fs::path& folder : {work, bin, share}) {
            // Removing a file that is not there is no error, so this also works in the first
            // round.
            fs::remove(folder / bv::CELL_FONT_FILE);
        }
        if (c.fontInWork) {
            touch(work / bv::CELL_FONT_FILE);
        }
        if (c.fontInBin) {
            touch(bin / bv::CELL_FONT_FILE);
        }
        if (c.fontInShare) {
            touch(share / bv::CELL_FONT_FILE);
        }
        const FileLocations locations(bin.string());
        EXPECT_EQ(locations.isUsingInstalledData(), c.installed);
        EXPECT_EQ(locations.writableFile("highscores.csv", WriteKind::SAVE),
                  c.installed ? savesFolder() + "highscores.csv" : "highscores.csv");
        EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
                  c.installed ? stateFolder() + "brevane.log" : "brevane.log");
    }
}

TEST_F(FileLocationsTest, PlayersFoldersAreMadePrivateAndFollowTheXdgVariables) {
    putData(share);
    const FileLocations locations(bin.string());
    EXPECT_EQ(locations.getWriteFolderFor(WriteKind::SAVE), savesFolder());
    EXPECT_FALSE(fs::exists(home / ".local")) << "asking where is not writing";

    // Without a kind the file counts as a save. This call, unlike the question above, also makes
    // the folder.
    EXPECT_EQ(locations.writableFile("highscores.csv"), savesFolder() + "highscores.csv");
    // Each level that had to be made is private, not only the innermost one.
    for (const char* made : {".local", ".local/share", ".local/share/brevane"}) {
        EXPECT_EQ(modeOf(home / made), 0700u) << made;
    }
    EXPECT_FALSE(fs::exists(home / ".local/state")) << "only the folder asked for is made";

    // Absolute XDG folders are used, an existing one keeps its mode; a
    // relative one is not valid and HOME's default stands.
    const fs::path data = root / "xdg-data";
    fs::create_directories(data);
    // Set explicitly, because the process's umask could give the new folder another mode. 0755
    // differs from the 0700 of folders made by the code, so a changed mode would show.
    fs::permissions(data, fs::perms(0755));
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(locations.writableFile("highscores.csv"), (data / "brevane/highscores.csv").string());
    EXPECT_EQ(modeOf(data), 0755u);
    EXPECT_EQ(modeOf(data / "brevane"), 0700u);
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
              stateFolder() + "brevane.log");
    EXPECT_TRUE(fs::is_directory(stateFolder()));
}

// Installed into ~/.local, the game's data and the player's files are in
// folders of their own: the table a player already has in
// ~/.local/share/brevane/ is the one read and written, and nothing of the
// installed data is in that folder.
TEST_F(FileLocationsTest, InstalledIntoTheHomeFolderTheDataStaysApartFromThePlayersFiles) {
    const fs::path localBin = home / ".local/bin";
    fs::create_directories(localBin);
    putData(home / ".local/share/games/brevane");
    fs::create_directories(savesFolder());
    {
        // The inner scope closes the stream, so the table is on disk before it is read back below.
        std::ofstream table(savesFolder() + "highscores.csv");
        table << "name,seeds,levels,time\nABC,9,2,30.00\n";
    }
    const FileLocations locations(localBin.string());
    EXPECT_TRUE(locations.isUsingInstalledData());
    EXPECT_EQ(locations.getDataFolder(), (home / ".local/share/games/brevane").string() + "/");
    EXPECT_EQ(locations.writableFile("highscores.csv"), savesFolder() + "highscores.csv");
    std::ifstream table(savesFolder() + "highscores.csv");
    std::string header, row;
    EXPECT_TRUE(std::getline(table, header) && std::getline(table, row));
    EXPECT_EQ(row, "ABC,9,2,30.00") << "the player's table is where it was";
    EXPECT_FALSE(fs::exists(fs::path(savesFolder()) / bv::CELL_FONT_FILE));
}

// A player's folder removed while the game runs is made again at the next
// write, not remembered as made: every later save would fail otherwise.
TEST_F(FileLocationsTest, APlayersFolderRemovedWhileTheGameRunsIsMadeAgain) {
    putData(share);
    const FileLocations locations(bin.string());
    // The first round makes the folders and then deletes them; the second must make them again
    // through the same object.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(locations.writableFile("highscores.csv"), savesFolder() + "highscores.csv");
        EXPECT_TRUE(fs::is_directory(savesFolder()));
        EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
                  stateFolder() + "brevane.log");
        EXPECT_TRUE(fs::is_directory(stateFolder()));
        fs::remove_all(home / ".local");
    }
}

TEST_F(FileLocationsTest, TheWorkingDirectoryIsLookedAtOnEveryWrite) {
    putData(share);
    putData(runFolder);
    // One object serves the whole test, so a result remembered from the first working directory
    // would show up as a wrong path after the change.
    const FileLocations locations(bin.string());
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
              stateFolder() + "brevane.log");
    fs::current_path(runFolder);
    // The run folder holds the cell font, so it wins over the installed copy and the log stays
    // beside the game.
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE), "brevane.log");
    EXPECT_EQ(locations.findDataFile(SPRITE), SPRITE);
    fs::current_path(work);
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
              stateFolder() + "brevane.log");
}

TEST_F(FileLocationsTest, AWriteFolderSetByTheProgramWins) {
    putData(share);
    FileLocations locations(bin.string());
    // The folder and the file name are joined with a slash, giving "./brevane.log". The setting
    // holds for both kinds of file, logs and saves.
    locations.setWriteFolder(".");
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE), "./brevane.log");
    EXPECT_EQ(locations.writableFile("highscores.csv"), "./highscores.csv");
    locations.setWriteFolder("/saves");
    EXPECT_EQ(locations.writableFile("highscores.csv"), "/saves/highscores.csv");
    EXPECT_EQ(locations.getWriteFolderFor(WriteKind::STATE), "/saves");
    locations.setWriteFolder("");
    EXPECT_EQ(locations.writableFile("highscores.csv"), savesFolder() + "highscores.csv");
    // An absolute path is answered as given, whichever write folder applies.
    EXPECT_EQ(locations.writableFile("/tmp/elsewhere.log", WriteKind::STATE), "/tmp/elsewhere.log");
}

// With nowhere proper to write, the file goes to the working directory and
// standard error says why, once per file however often it is asked for.
TEST_F(FileLocationsTest, NowhereToWriteFallsBackToTheWorkingDirectoryAndSaysSo) {
    putData(share);
    // A plain file where a folder is needed: making brevane/ under it fails with "Not a
    // directory", even for a user with every permission.
    touch(root / "a-file");
    struct Case {
        const char* setting;
        // An optional without a value means that the variable is unset for the case.
        std::optional<std::string> home, state;
        std::string said;
    } cases[] = {
        {"no HOME", std::nullopt, std::nullopt, "neither XDG_STATE_HOME nor HOME is set"},
        {"relative HOME", "home", std::nullopt, "neither XDG_STATE_HOME nor HOME is set"},
        {"state folder under a file", home.string(), (root / "a-file").string(),
         "cannot make the folder " + (root / "a-file/brevane/").string() + " (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        c.home ? ::setenv("HOME", c.home->c_str(), 1) : ::unsetenv("HOME");
        c.state ? ::setenv("XDG_STATE_HOME", c.state->c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
        // A new object for each case, since the notice comes once per file name and the cases all
        // ask for the same name.
        const FileLocations locations(bin.string());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE), "brevane.log");
        EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE), "brevane.log");
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The whole captured text is compared, so a second notice from the second call would fail
        // the test.
        EXPECT_EQ(said, "brevane: " + c.said + ": writing brevane.log in the working directory\n");
    }
}

TEST_F(FileLocationsTest, TheApplicationNameNamesTheInstalledDataAndThePlayersFolders) {
    putData(root / "prefix/share/games/owlgame");
    FileLocations locations(bin.string());
    EXPECT_EQ(locations.getApplicationName(), "brevane");
    // The data lies under another name's folder, so with the default name it is not found and the
    // sprite's path comes back as given.
    EXPECT_FALSE(locations.isUsingInstalledData());
    EXPECT_EQ(locations.findDataFile(SPRITE), SPRITE);

    // The same object must look for its data again under the new name; an answer kept from before
    // would still say that nothing is installed.
    EXPECT_EQ(locations.setApplicationName("owlgame"), 0);
    EXPECT_TRUE(locations.isUsingInstalledData());
    EXPECT_EQ(locations.getDataFolder(), (root / "prefix/share/games/owlgame").string() + "/");
    EXPECT_EQ(locations.findDataFile(SPRITE),
              (root / "prefix/share/games/owlgame" / SPRITE).string());
    // Only the folder follows the application name; the file name stays the one asked for.
    EXPECT_EQ(locations.writableFile("brevane.log", WriteKind::STATE),
              (home / ".local/state/owlgame/brevane.log").string());

    // The name becomes one folder below others, so parts that would lead elsewhere are refused:
    // ".." climbs up and "a/b" is two levels. A refusal leaves the name set before in force.
    for (const char* refused : {"", ".", "..", "a/b"}) {
        EXPECT_EQ(locations.setApplicationName(refused), -1) << '"' << refused << '"';
    }
    EXPECT_EQ(locations.getApplicationName(), "owlgame");
}

TEST_F(FileLocationsTest, AGameInstalledBeforeItsDataMovedIsStillFound) {
    // An install of the old layout: share/<name>/ and no share/games/<name>/.
    putData(root / "prefix/share/brevane");
    FileLocations old(bin.string());
    EXPECT_TRUE(old.isUsingInstalledData());
    EXPECT_EQ(old.getDataFolder(), (root / "prefix/share/brevane").string() + "/");
    // Both: the new layout wins.
    putData(share);
    // A second object, made once both layouts exist; the first was made when there was only the
    // old one.
    FileLocations both(bin.string());
    EXPECT_EQ(both.getDataFolder(), share.string() + "/");
}

TEST_F(FileLocationsTest, TheDataFolderIsWhereTheCellFontIsFound) {
    putData(share);
    const FileLocations locations(bin.string());
    EXPECT_EQ(locations.getDataFolder(), share.string() + "/");
    putData(bin);
    // The font beside the executable now comes before the installed one, as seen by an object made
    // after it was put there.
    EXPECT_EQ(FileLocations(bin.string()).getDataFolder(), bin.string() + "/");
    putData(work);
    // The object made before the working folder had a font now answers for it, so the working
    // directory is looked at again when the folder is asked for.
    EXPECT_EQ(locations.getDataFolder(), "");
    EXPECT_EQ(FileLocations("").getExecutableFolder(), "");
}

} // namespace
