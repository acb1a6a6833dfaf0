#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include "engine/DataFile.h"

// The high-score table's file and the files beside it: its lock file
// ("<table>.lock"), the temporary files of saves ("<table>.tmp.<unique>"),
// the copy kept of a table that held lines no row can be made of
// ("<table>.bad"), and what the self-test puts aside ("<table>.testbackup").
// All of them are named from the table's path, so moving the table moves
// them with it. Only this class and HighScoreLock touch the file system, so
// that a platform with other storage replaces these two alone.
class HighScoreFile {
public:
    enum ReadResult {
        MISSING,    // there is no table yet
        READ,       // the table was read
        UNREADABLE, // something that cannot or must not be read stands there
    };

    // One line of the file, in file order, without its line feed. A line
    // longer than the reader's limit comes as `tooLong` with `line` empty: it
    // is skipped without ever being held in memory.
    using LineHandler = std::function<void(const std::string& line, bool tooLong)>;

    explicit HighScoreFile(std::string path);

    const std::string& getPath() const;
    std::string getLockPath() const;
    // Where keepAsBad keeps a table.
    std::string getBadPath() const;
    // The table's path with `suffix` added.
    std::string siblingPath(const std::string& suffix) const;

    // Looks at the table without opening it: READ with its stamp in `stamp`
    // (equal stamps are the same file with the same contents), MISSING, or
    // UNREADABLE with the reason in `why`.
    ReadResult look(bv::DataFile::Stamp& stamp, std::string& why) const;
    // Reads the table line by line, handing each to `onLine`, without ever
    // blocking and without holding more than `maxLine` bytes of a line:
    // anything that is not a regular file (a FIFO, a device, a folder, a link
    // to one of those) is UNREADABLE, checked before it is opened and again
    // on the opened file, and no more is read than the file held when it was
    // opened. On READ `stamp` is the file's as it was read; on UNREADABLE
    // `why` says what stands there (lines handed on before a read error are
    // to be forgotten).
    ReadResult readLines(std::size_t maxLine, const LineHandler& onLine, bv::DataFile::Stamp& stamp,
                         std::string& why) const;

    // Writes `text` to a temporary file of this save's own beside the table,
    // flushes it to the disk and renames it over the table, so that a reader
    // always finds the old or the new table, whole. Returns false with the
    // reason in `why` when any step fails; the temporary file is then gone and
    // the old table untouched.
    bool replace(const std::string& text, std::string& why) const;
    // Deletes the table; true when it is gone (or was never there).
    bool remove(std::string& why) const;
    // Keeps the table as it stands as "<table>.bad", in place of an older
    // one, for a save about to replace a table that held lines no row could
    // be made of. The table itself is untouched. False with the reason in
    // `why` when no copy could be made.
    bool keepAsBad(std::string& why) const;

    // The self-test's moves: whether "<table><suffix>" exists (the table
    // itself for ""), whatever it is; renames the table to it, or it back
    // over the table (true when nothing was there to rename); makes it as an
    // empty file; deletes it.
    bool siblingExists(const std::string& suffix) const;
    bool moveTo(const std::string& suffix, std::string& why) const;
    bool moveBackFrom(const std::string& suffix, std::string& why) const;
    bool createSibling(const std::string& suffix, std::string& why) const;
    void removeSibling(const std::string& suffix) const;

    // Deletes temporary files that saves killed half way left behind. Call it
    // only while holding the table's lock: then no save is under way.
    void removeStaleTemporaries() const;

private:
    std::string folder() const;
    std::string fileName() const;
    int createTemporary(std::string& name, std::string& why) const;
    bool copyInto(const std::string& name, std::string& why) const;

    std::string path;
};
