#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One run in the high-score table.
struct ScoreEntry {
    int seeds = 0;
    int levels = 0;
    double time = 0.0;
    std::string name = "---";
};

// What a save did. `place` is what submitHighScore returns: the run's 0-based
// place, or -1 when it was refused or did not make the top ten (then nothing
// was to be written and `failed` is false). `failed` is true when the run
// ranked but the table could not be written: the file does not hold it, and
// the log says why. `entry` is the row as the table holds it once saved (name
// checked, time to two decimals when read back).
struct HighScoreSave {
    int place = -1;
    bool failed = false;
    ScoreEntry entry;
};

inline const std::string NO_HIGH_SCORE_NAME = "---";
inline const std::string HIGH_SCORE_FILE = "highscores.csv";
// The longest line the reader takes for a row: the longest row the game
// writes (a time of 1e308 seconds in "%.2f") is 340 bytes, and a row edited
// by hand has room for spaces besides. A longer line is skipped like any
// line that is no row, without being held in memory, and the rows after it
// are read as usual.
constexpr std::size_t MAX_HIGH_SCORE_ROW_BYTES = 1024;

// Where the table lives; its lock file and the saves' temporary files lie
// beside it under names made from this path.
std::string highScoreFilePath();
// Exactly three characters, each A-Z or 0-9.
bool isValidHighScoreName(const std::string& name);
// The table as read from the file: its first ten rows, line by line,
// skipping lines that are no row, best first; empty when the file is
// missing or unreadable (anything but a regular file), which is logged once
// for each reason. A file larger than any table (64 KB) is read again only
// once it changed (its size, time or identity), so a screen that shows the
// table every frame keeps its frame time.
std::vector<ScoreEntry> loadHighScores();
// The same read from the file itself, past any recording or replay (which
// loadHighScores goes through): for the game's own housekeeping of its files.
std::vector<ScoreEntry> readHighScoresFromFile();
// The 0-based place the run would take, or -1 when refused or outside the top ten.
int rankHighScore(const ScoreEntry& run);
// Inserts the run and saves the table; returns the place, or -1 (nothing written).
// saveHighScore tells besides whether the write failed.
int submitHighScore(const ScoreEntry& run);
// Inserts the run and saves the table as one step that no other copy of the
// game interleaves with (it waits for theirs a bounded time), reading the
// table afresh inside it; see HighScoreSave. A table that held lines no row
// could be made of is kept as "<table>.bad" first. Where the platform keeps
// the table in a storage other copies share (a browser's tabs), the save
// takes their common lock, brings the stored table in, and counts as done
// only once the storage holds the new one, within about five seconds;
// otherwise it fails and the table is left as the storage holds it. A
// recording keeps what the save did, and a replay gives that back without
// writing anything.
HighScoreSave saveHighScore(const ScoreEntry& run);
// The save itself, past any recording or replay.
HighScoreSave saveHighScoreToFile(const ScoreEntry& run);

class HighScoreSaving;

// The same save as saveHighScore for a screen that keeps its frames going
// while the platform's storage works (a browser's; elsewhere the save is
// done at once): made when the save is asked for, and asked takeOutcome() at
// the same point of every frame after, which gives what the save did once it
// is done (on the first call where it was done at once). A recording keeps
// the frame at which that was, and a replay gives it there without saving
// anything. Destroyed with the save still under way, it sees the save to its
// end first.
class PendingHighScoreSave {
public:
    explicit PendingHighScoreSave(const ScoreEntry& run);
    ~PendingHighScoreSave();
    PendingHighScoreSave(const PendingHighScoreSave&) = delete;
    PendingHighScoreSave& operator=(const PendingHighScoreSave&) = delete;

    std::optional<HighScoreSave> takeOutcome();

private:
    // The save being made; none in a replay, nor once its outcome is known.
    std::unique_ptr<HighScoreSaving> saving;
    std::optional<HighScoreSave> outcome;
};
// Saves a run that ranked but whose initials were never entered (the game
// closed at the prompt) as the unnamed row, "---"; see HighScoreSave.
HighScoreSave saveUnnamedHighScore(const ScoreEntry& run);
// Draws the table from `startRow`, the row `highlight` in yellow.
void drawHighScoreTable(int startRow, int highlight);
// Draws the table from `startRow`, in yellow the first row holding `highlight`
// as saved (name, seeds, levels, time), wherever other saves have moved it.
void drawHighScoreTable(int startRow, const ScoreEntry& highlight);
