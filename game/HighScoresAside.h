#pragma once
#include <string>

#include "game/HighScoreFile.h"
#include "game/HighScoreLock.h"

// The player's high-score table held aside while the self-test's checks
// write tables of their own in its place ("<table>.testbackup", or an
// empty "<table>.testnone" when the player had none). The table's lock is
// held all the while, so a save by another copy of the game waits and
// fails ("score not saved") instead of going into the checks' table; the
// checks' own saves, made on the thread that holds it, go through.
//
// A self-test killed in between leaves the table aside. Every start (the
// game's and the self-test's) and every save puts it back before reading
// the table, so the checks' rows never show as the player's and no run is
// saved into them.
class HighScoresAside {
public:
    // Puts back a table an interrupted self-test left aside, dropping the
    // checks' table in its place. Waits for the lock as a save does; does
    // nothing while another self-test holds the table aside.
    static void putBackLeftOver();
    // The same, for a caller that holds the table's lock; nothing while this
    // process holds the table aside itself.
    static void putBackLeftOverLocked(const HighScoreFile& file);

    // Takes the lock (waiting as a save does), puts back a leftover and
    // sets the table aside; isHeld() says whether it did.
    HighScoresAside();
    // Puts the table back as it was, byte for byte, and lets the lock go.
    ~HighScoresAside();
    HighScoresAside(const HighScoresAside&) = delete;
    HighScoresAside& operator=(const HighScoresAside&) = delete;

    bool isHeld() const;
    // Why the table could not be set aside ("" when it was).
    const std::string& getError() const;

private:
    HighScoreFile file;
    HighScoreLock lock;
    bool held = false;
    std::string error;
};
