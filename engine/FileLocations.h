#pragma once
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/Platform.h"

namespace bv {

// The cell font every engine program reads. A folder that holds it is a run
// folder: a game's build puts the font there beside the game's other data.
inline const std::string CELL_FONT_FILE = "bv-font.ttf";

// What a written file is to the player, which decides where it goes when the
// game runs from an installed copy: SAVE for what the player keeps (a game's
// high scores), STATE for what the program keeps for itself (the log).
enum class WriteKind { SAVE, STATE };

// Where the engine reads a game's data files (the cell font, sprites,
// sounds) and where it writes the files it keeps (the log, a game's saves).
// Every lookup of a file by the engine, and by a game that wants to find its
// files the same way, goes through here.
//
// Data, file by file: a name that exists relative to the working directory
// is used as it is, so a game started in its run folder reads everything
// there. Otherwise the file beside the running executable, so a game started
// from another folder still finds what its build put beside it. Otherwise
// the file in <executable folder>/../share/games/<application name>/, where
// `cmake --install` puts the data of an installed game, wherever the prefix:
// apart from the player's own files in $XDG_DATA_HOME/<application name>/,
// also when the prefix is ~/.local.
//
// Writing: the working directory, so a game started in its run folder keeps
// its files there. When the working directory is not a run folder and the
// data is the installed copy (nothing beside the executable), saves go to
// $XDG_DATA_HOME/<application name>/ and the log to
// $XDG_STATE_HOME/<application name>/ (~/.local/share and ~/.local/state
// when those are unset), made with mode 0700 when missing. A folder set with
// setWriteFolder wins over all of this.
class FileLocations {
public:
    static FileLocations& getInstance();
    // Locations for a program whose executable is in `executableFolder`
    // ("" for none). getInstance() is the running program's own; a tool or a
    // test can make one for another layout.
    explicit FileLocations(std::string executableFolder);
    FileLocations(const FileLocations&) = delete;
    FileLocations& operator=(const FileLocations&) = delete;

    // The name of the installed data folder (share/games/<name>/) and of the
    // player's folders; "brevane" unless a game sets its own. 0, or -1 (and
    // no change) for a name that is empty, ".", ".." or has a '/'.
    int setApplicationName(const std::string& name);
    std::string getApplicationName() const;

    // The path to read a data file from: `name` itself when it is absolute
    // or exists relative to the working directory; else the same relative
    // name beside the executable, else in the installed data folder, when it
    // exists there; else `name` unchanged, so the caller's error names the
    // file it asked for.
    std::string findDataFile(const std::string& name) const;
    // The folder the cell font is read from: "" for the working directory,
    // else the executable's folder or the installed data folder (with a
    // trailing '/'); "" too when there is none anywhere.
    std::string getDataFolder() const;
    // True when the working directory is not a run folder and the data comes
    // from the installed data folder: saves and the log then go to the
    // player's folders.
    bool isUsingInstalledData() const;

    // The path to write a file of the given kind to (see the class comment),
    // making the player's folder when it is missing (also when it was made
    // before and removed since). When that folder cannot be
    // made, or HOME is unset with no XDG variable to stand in, the file goes
    // to the working directory and standard error says so, once per file.
    // An absolute `name` is returned as it is.
    std::string writableFile(const std::string& name, WriteKind kind = WriteKind::SAVE) const;
    // The folder writableFile would use for that kind, with nothing made or
    // reported: "" for the working directory.
    std::string getWriteFolderFor(WriteKind kind) const;
    // Writes of every kind go to `folder` from now on ("." for the working
    // directory whatever the data, "" to choose as described above). A
    // setting: it holds until changed.
    void setWriteFolder(std::string folder);
    std::string getWriteFolder() const;

    // The folder of the running executable, with a trailing '/'; "" when
    // the system does not say.
    std::string getExecutableFolder() const;
    // <executable folder>/../share/games/<application name>/, with the "bin/"
    // step taken off; "" without an executable folder.
    std::string getInstalledDataFolder() const;
    // Makes what was written to the open file `descriptor` survive a crash
    // of the machine, as the platform keeps files (Platform::flushFile).
    bool flushFile(int descriptor);
    // Around a change to files that other copies of the program running at
    // the same time share (a save of a game's table): the platform's common
    // lock with the files brought in afresh, and the files stored before it
    // goes; see Platform::beginSharedChange. A browser's tabs share its
    // storage this way; on the desktop both answer true at once, copies
    // there lock the files themselves and a closed file is already on disk.
    // The end also keeps the log, where the platform stores it.
    bool beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                           std::string& error);
    bool endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                         std::string& error);
    // The same without waiting, a step at a time, for a game that keeps its
    // frames going while the storage works: see Platform::startSharedChange.
    int startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds);
    int startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds);
    Platform::SharedStep getSharedStep(int step, std::string& error);
    Platform::SharedStep finishSharedStep(int step, std::string& error);

private:
    std::string chooseWriteFolder(WriteKind kind, std::string& missing) const;
    std::string fallBack(const std::string& name, const std::string& why) const;
    void findInstalledData();

    mutable std::mutex lock;
    std::string applicationName;
    std::string writeFolder;
    std::string executableFolder;
    std::string installedDataFolder;
    // Whether the cell font is beside the executable and in the installed
    // data folder; neither moves while the program runs, so each is looked
    // at once rather than on every write.
    bool executableHasData = false;
    bool installedHasData = false;
    // The player's folders made (looked at again at each use, and made again
    // when gone), and those that could not be made, so a file used every
    // frame costs no more than a look at a folder.
    mutable std::string madeFolders[2];
    mutable std::string failedFolders[2];
    mutable std::set<std::string> reported;
};

} // namespace bv
