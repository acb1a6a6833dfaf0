#pragma once
#include <string>

// An advisory lock that serialises saves of the high-score table between
// copies of the game started in the same folder. It is held on a file of its
// own that is never replaced: a lock on the table itself would be lost at the
// first save's rename. Readers take no lock; they see the old or the new
// table because a save renames a whole file into place.
//
// Only this class knows how the platform locks files (flock here); a
// platform without it provides its own HighScoreLock.cpp.
//
// A thread that holds the lock may take it again (for a save made while it
// holds the table aside, say): the lock is let go when the last of its
// holders releases it. Other threads and other processes wait as usual.
// How long a save waits for another copy of the game to finish its own. A save
// takes milliseconds; a holder that keeps the lock this long is stuck.
constexpr int HIGH_SCORE_LOCK_WAIT_MILLISECONDS = 2000;

class HighScoreLock {
public:
    HighScoreLock() = default;
    // Releases the lock when it is held.
    ~HighScoreLock();
    HighScoreLock(const HighScoreLock&) = delete;
    HighScoreLock& operator=(const HighScoreLock&) = delete;

    // Takes the lock on the file at `path`, creating the file if need be, and
    // waits at most `waitMilliseconds` for another holder to let go. Returns
    // true when the lock is held; false, with the reason in getError(), when
    // the file cannot be opened or the wait ran out.
    bool acquire(const std::string& path, int waitMilliseconds);
    // Lets go of the lock; nothing happens when it is not held.
    void release();
    bool isHeld() const;
    // Why the last acquire() failed ("" after one that succeeded).
    const std::string& getError() const;

private:
    bool openLockFile(const std::string& path, int& descriptor);
    bool takeAgain(const std::string& path);

    // The lock file's path while held, "" otherwise.
    std::string heldPath;
    std::string error;
};
