#include "game/HighScoresAside.h"

#include "engine/LogManager.h"
#include "game/HighScores.h"

namespace {

const std::string BACKUP_SUFFIX = ".testbackup";
const std::string NONE_SUFFIX = ".testnone";

// The table this process holds aside, "" when none.
std::string& asideHere() {
    static std::string path;
    return path;
}

} // namespace

void HighScoresAside::putBackLeftOver() {
    const HighScoreFile file(highScoreFilePath());
    if (!file.siblingExists(BACKUP_SUFFIX) && !file.siblingExists(NONE_SUFFIX)) {
        return;
    }
    HighScoreLock lock;
    // Held by a self-test that runs now: what it holds aside is no leftover.
    if (lock.acquire(file.getLockPath(), HIGH_SCORE_LOCK_WAIT_MILLISECONDS)) {
        putBackLeftOverLocked(file);
    }
}

void HighScoresAside::putBackLeftOverLocked(const HighScoreFile& file) {
    if (asideHere() == file.getPath()) {
        return;
    }
    std::string why;
    bool putBack = false;
    if (file.siblingExists(BACKUP_SUFFIX)) {
        putBack = file.moveBackFrom(BACKUP_SUFFIX, why);
    } else if (file.siblingExists(NONE_SUFFIX)) {
        // The player had no table: the checks' one goes.
        putBack = file.remove(why);
        if (putBack) {
            file.removeSibling(NONE_SUFFIX);
        }
    } else {
        return;
    }
    bv::LogManager& log = bv::LogManager::getInstance();
    if (putBack) {
        log.writeLog("high scores: put back the table an interrupted self-test had set aside");
    } else {
        log.writeLog("high scores: could not put back the table an interrupted self-test had set "
                     "aside: %s",
                     why.c_str());
    }
}

HighScoresAside::HighScoresAside() : file(highScoreFilePath()) {
    if (!lock.acquire(file.getLockPath(), HIGH_SCORE_LOCK_WAIT_MILLISECONDS)) {
        error = lock.getError();
        return;
    }
    putBackLeftOverLocked(file);
    // Without a table, a mark says so, so that a leftover of the checks is
    // known as one. Whatever stands at the table's path is moved as it is.
    const bool aside = file.siblingExists("") ? file.moveTo(BACKUP_SUFFIX, error)
                                              : file.createSibling(NONE_SUFFIX, error);
    if (!aside) {
        lock.release();
        return;
    }
    asideHere() = file.getPath();
    held = true;
}

HighScoresAside::~HighScoresAside() {
    if (!held) {
        return;
    }
    std::string why;
    file.remove(why);
    if (file.siblingExists(BACKUP_SUFFIX)) {
        file.moveBackFrom(BACKUP_SUFFIX, why);
    }
    file.removeSibling(NONE_SUFFIX);
    asideHere().clear();
    lock.release();
}

bool HighScoresAside::isHeld() const {
    return held;
}

const std::string& HighScoresAside::getError() const {
    return error;
}
