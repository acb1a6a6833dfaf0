#pragma once
#include <cstddef>
#include <string>

// The high-score table's file and the files beside it: its lock file
// ("<table>.lock") and the temporary files of saves ("<table>.tmp.<unique>").
// All three names come from the table's path, so moving the table moves them
// with it. Only this class and HighScoreLock touch the file system, so that
// a platform with other storage replaces these two alone.
class HighScoreFile {
public:
    enum ReadResult {
        MISSING,    // there is no table yet
        READ,       // the text holds the table, or its first `limit` bytes
        UNREADABLE, // something that cannot or must not be read stands there
    };

    explicit HighScoreFile(std::string path);

    const std::string& getPath() const;
    std::string getLockPath() const;

    // Reads the table's text without ever blocking and without reading more
    // than `limit` bytes: anything that is not a regular file (a FIFO, a
    // device, a folder, a link to one of those) is UNREADABLE, checked before
    // it is opened and again on the opened file. When the file goes on past
    // the limit, `text` ends with the last whole line within it. On
    // UNREADABLE, `why` says what stands there.
    ReadResult read(std::size_t limit, std::string& text, std::string& why) const;

    // Writes `text` to a temporary file of this save's own beside the table,
    // flushes it to the disk and renames it over the table, so that a reader
    // always finds the old or the new table, whole. Returns false with the
    // reason in `why` when any step fails; the temporary file is then gone and
    // the old table untouched.
    bool replace(const std::string& text, std::string& why) const;

    // Deletes temporary files that saves killed half way left behind. Call it
    // only while holding the table's lock: then no save is under way.
    void removeStaleTemporaries() const;

private:
    std::string folder() const;
    std::string fileName() const;
    int createTemporary(std::string& name, std::string& why) const;

    std::string path;
};
