#pragma once
#include <string>

namespace bv {

// Where the engine reads a game's data files (the cell font, sprites,
// sounds) and where it writes the files it keeps (the log, a game's saves).
// Every lookup of a file by the engine, and by a game that wants to find its
// files the same way, goes through here.
//
// Data: a name that exists relative to the working directory is used as it
// is, so a game started in its run folder reads everything there. Otherwise
// the file beside the running executable is used when it is there, so a game
// started from another folder still finds what its build put beside it.
//
// Writing: the working directory, unless a folder is set for writing.
class FileLocations {
public:
    static FileLocations& getInstance();
    FileLocations(const FileLocations&) = delete;
    FileLocations& operator=(const FileLocations&) = delete;

    // The path to read a data file from: `name` itself when it is absolute
    // or exists relative to the working directory; else the same relative
    // name beside the executable when that exists; else `name` unchanged, so
    // the caller's error names the file it asked for.
    std::string findDataFile(const std::string& name) const;
    // The path to write a file of the game's to: `name` in the folder set
    // with setWriteFolder, or in the working directory.
    std::string writableFile(const std::string& name) const;
    // Writes go to `folder` from now on ("" for the working directory). A
    // setting: it holds until changed.
    void setWriteFolder(std::string folder);
    std::string getWriteFolder() const;
    // The folder of the running executable, with a trailing '/'; "" when
    // the system does not say.
    std::string getExecutableFolder() const;
    // Called after writing a file the game keeps (a save): returns once the
    // files written are kept for good, true when they are, false when the
    // platform could not keep them (report the save as failed). A browser
    // keeps files in its own storage, which this brings up to date; on the
    // desktop a closed file is already on disk.
    bool commitWrites();

private:
    FileLocations();
    std::string writeFolder;
    std::string executableFolder;
};

} // namespace bv
