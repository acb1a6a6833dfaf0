#include "game/HighScores.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "engine/Color.h"
#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "engine/Vector.h"
#include "game/HighScoreFile.h"
#include "game/HighScoreLock.h"

namespace {

constexpr std::size_t MAX_HIGH_SCORES = 10;
const std::string HIGH_SCORE_HEADER = "name,seeds,levels,time";
// How long a save waits for another copy of the game to finish its own. A save
// takes milliseconds; a holder that keeps the lock this long is stuck.
constexpr int LOCK_WAIT_MILLISECONDS = 2000;

constexpr int TABLE_COLUMN = 38;
constexpr int TABLE_CENTER_COLUMN = 57;

// Anything after the number must be whitespace, as a stream would leave it.
bool onlyWhitespaceLeft(std::istringstream& in) {
    in >> std::ws;
    return in.eof();
}

// Reads a whole field the way an input stream reads a T: leading whitespace
// (and for numbers a sign) is allowed, overflow fails, and only whitespace may
// follow. A stream does not read "nan" or "inf" as a double.
template <typename T> bool parseWhole(const std::string& text, T& out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    if (!(in >> value)) {
        return false;
    }
    if (!onlyWhitespaceLeft(in)) {
        return false;
    }
    out = value;
    return true;
}

bool parseInt(const std::string& text, int& out) {
    return parseWhole(text, out);
}

bool parseTime(const std::string& text, double& out) {
    return parseWhole(text, out);
}

// Splits at every comma; like reading fields with getline, a trailing empty field after
// a last comma is not produced and an empty line has no fields at all.
std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

// Turns one line into an entry; false for anything that is not a valid row, headers
// included (their number fields do not parse).
bool parseRow(std::string line, ScoreEntry& entry) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::vector<std::string> fields = splitFields(line);
    std::size_t first = 0;
    std::string name = NO_HIGH_SCORE_NAME;
    if (fields.size() == 4) {
        // Rows saved before names existed have three fields and keep "---".
        if (isValidHighScoreName(fields[0])) {
            name = fields[0];
        }
        first = 1;
    } else if (fields.size() != 3) {
        return false;
    }
    int seeds = 0;
    int levels = 0;
    double time = 0.0;
    if (!parseInt(fields[first], seeds) || !parseInt(fields[first + 1], levels) ||
        !parseTime(fields[first + 2], time)) {
        return false;
    }
    if (seeds < 0 || levels < 0 || !std::isfinite(time) || time < 0.0) {
        return false;
    }
    entry.seeds = seeds;
    entry.levels = levels;
    entry.time = time;
    entry.name = name;
    return true;
}

// The rows of the table's text, in file order, at most ten.
std::vector<ScoreEntry> parseTable(const std::string& text) {
    std::vector<ScoreEntry> table;
    table.reserve(MAX_HIGH_SCORES);
    std::size_t start = 0;
    while (table.size() < MAX_HIGH_SCORES && start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        ScoreEntry entry;
        if (parseRow(text.substr(start, end - start), entry)) {
            table.push_back(entry);
        }
        start = end + 1;
    }
    return table;
}

// The table as the file holds it; UNREADABLE with an empty table and the
// reason in `why` when something else than a table file stands there.
HighScoreFile::ReadResult readTable(const HighScoreFile& file, std::vector<ScoreEntry>& table,
                                    std::string& why) {
    std::string text;
    const HighScoreFile::ReadResult result = file.read(MAX_HIGH_SCORE_FILE_BYTES, text, why);
    table = parseTable(text);
    return result;
}

// The table is read on every frame a screen shows it: the same problem is
// logged the first time only.
void logUnreadableOnce(const std::string& why) {
    static std::string lastLogged;
    if (why != lastLogged) {
        bv::LogManager::getInstance().writeLog("high scores: %s; the table reads as empty",
                                               why.c_str());
        lastLogged = why;
    }
}

bool isRefused(const ScoreEntry& run) {
    // Negative zero compares equal to zero, so it passes the time check.
    return run.seeds < 0 || run.levels < 0 || !std::isfinite(run.time) || run.time < 0.0;
}

// More seeds win; then more levels; then a strictly smaller time. An equal run loses.
bool beats(const ScoreEntry& run, const ScoreEntry& saved) {
    if (run.seeds != saved.seeds) {
        return run.seeds > saved.seeds;
    }
    if (run.levels != saved.levels) {
        return run.levels > saved.levels;
    }
    return run.time < saved.time;
}

int placeInTable(const ScoreEntry& run, const std::vector<ScoreEntry>& table) {
    if (isRefused(run)) {
        return -1;
    }
    std::size_t place = 0;
    while (place < table.size() && !beats(run, table[place])) {
        ++place;
    }
    if (place >= MAX_HIGH_SCORES) {
        return -1;
    }
    return static_cast<int>(place);
}

// One line of the file, without its line feed.
std::string formatRow(const ScoreEntry& entry) {
    // %.2f of a huge time needs a few hundred characters; the buffer holds any double.
    char row[512];
    std::snprintf(row, sizeof row, "%s,%d,%d,%.2f", entry.name.c_str(), entry.seeds, entry.levels,
                  entry.time);
    return row;
}

std::string formatTable(const std::vector<ScoreEntry>& table) {
    std::string text = HIGH_SCORE_HEADER + "\n";
    for (const ScoreEntry& entry : table) {
        text += formatRow(entry) + "\n";
    }
    return text;
}

// The run as the table will hold it.
ScoreEntry asSaved(const ScoreEntry& run) {
    ScoreEntry entry = run;
    if (!isValidHighScoreName(entry.name)) {
        entry.name = NO_HIGH_SCORE_NAME;
    }
    // Saved as "0.00", not "-0.00".
    entry.time += 0.0;
    return entry;
}

// Saves the run into the table read under the lock; the reason in `why` when
// the table cannot be read or written, or the lock not taken.
HighScoreSave saveLocked(const ScoreEntry& run, std::string& why) {
    HighScoreSave save;
    save.entry = asSaved(run);
    const HighScoreFile file(highScoreFilePath());
    HighScoreLock lock;
    const bool locked = lock.acquire(file.getLockPath(), LOCK_WAIT_MILLISECONDS);
    if (locked) {
        // Every save holds the lock while its temporary file exists: any found now
        // belongs to a save that died.
        file.removeStaleTemporaries();
    } else {
        why = lock.getError();
    }
    // Without the lock the table is still read, for the place to show.
    std::vector<ScoreEntry> table;
    std::string readProblem;
    if (readTable(file, table, readProblem) == HighScoreFile::UNREADABLE && why.empty()) {
        // Whatever stands there is not the player's table, but it is not ours
        // to replace either.
        why = readProblem;
    }
    save.place = placeInTable(run, table);
    if (save.place < 0 || !why.empty()) {
        return save;
    }
    table.insert(table.begin() + save.place, save.entry);
    if (table.size() > MAX_HIGH_SCORES) {
        table.resize(MAX_HIGH_SCORES);
    }
    // Where files are kept elsewhere (a browser's storage) the save is done
    // only once they are there.
    if (file.replace(formatTable(table), why) && !bv::FileLocations::getInstance().commitWrites()) {
        why = "the platform could not keep the saved table";
    }
    return save;
}

// What the table holds and what a save did come from outside the game's
// frames, so a recording keeps them (on these channels) and a replay reads
// them back instead of the files, which it never touches. They travel as text
// that gives back every number exactly.
constexpr std::uint32_t TABLE_CHANNEL = 10;
constexpr std::uint32_t SAVE_CHANNEL = 11;

std::string encodeRow(const ScoreEntry& entry) {
    char row[128];
    std::snprintf(row, sizeof row, "%d %d %a ", entry.seeds, entry.levels, entry.time);
    return row + entry.name + "\n";
}

// The rows encodeRow wrote, from `at`; false at anything else.
bool decodeRows(const std::string& text, std::size_t at, std::vector<ScoreEntry>& rows) {
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            return false;
        }
        ScoreEntry entry;
        char name[8] = {};
        if (std::sscanf(text.c_str() + at, "%d %d %la %7s", &entry.seeds, &entry.levels,
                        &entry.time, name) != 4) {
            return false;
        }
        entry.name = name;
        rows.push_back(entry);
        at = end + 1;
    }
    return true;
}

std::string encodeTable(const std::vector<ScoreEntry>& table) {
    std::string text;
    for (const ScoreEntry& entry : table) {
        text += encodeRow(entry);
    }
    return text;
}

std::string encodeSave(const HighScoreSave& save) {
    return std::to_string(save.place) + (save.failed ? " 1\n" : " 0\n") + encodeRow(save.entry);
}

HighScoreSave decodeSave(const std::string& text) {
    HighScoreSave save;
    int failed = 0;
    std::vector<ScoreEntry> rows;
    if (std::sscanf(text.c_str(), "%d %d", &save.place, &failed) == 2 &&
        decodeRows(text, text.find('\n') + 1, rows) && rows.size() == 1) {
        save.failed = failed != 0;
        save.entry = rows.front();
    }
    return save;
}

// The table's drawing, with the row `highlight` (0-based) in yellow.
void drawRows(int startRow, const std::vector<ScoreEntry>& table, int highlight) {
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    const float column = static_cast<float>(TABLE_COLUMN);
    const float row = static_cast<float>(startRow);
    display.drawString(bv::Vector(column, row), "rank   name   seeds   levels       time",
                       bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
    if (table.empty()) {
        display.drawString(bv::Vector(static_cast<float>(TABLE_CENTER_COLUMN), row + 2.0f),
                           "no high scores yet", bv::CENTER_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
        return;
    }
    char text[64];
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ScoreEntry& entry = table[i];
        const int rank = static_cast<int>(i);
        std::snprintf(text, sizeof text, "%3d.    %3s   %5d   %6d   %7.1fs", rank + 1,
                      entry.name.c_str(), entry.seeds, entry.levels, entry.time);
        bv::Color color = rank == highlight ? bv::YELLOW : bv::WHITE;
        display.drawString(bv::Vector(column, row + 1.0f + static_cast<float>(rank)), text,
                           bv::LEFT_JUSTIFIED, color, bv::TOP_ALIGNED);
    }
}

} // namespace

bool isValidHighScoreName(const std::string& name) {
    if (name.size() != 3) {
        return false;
    }
    for (char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

std::string highScoreFilePath() {
    // In the working directory when the game runs in its run folder, else in
    // the player's data folder.
    return bv::FileLocations::getInstance().writableFile(HIGH_SCORE_FILE, bv::WriteKind::SAVE);
}

std::vector<ScoreEntry> loadHighScores() {
    const std::string text = bv::Recorder::getInstance().exchangeBytes(
        TABLE_CHANNEL, [] { return encodeTable(readHighScoresFromFile()); });
    std::vector<ScoreEntry> table;
    if (!decodeRows(text, 0, table)) {
        table.clear();
    }
    return table;
}

std::vector<ScoreEntry> readHighScoresFromFile() {
    std::vector<ScoreEntry> table;
    try {
        std::string why;
        if (readTable(HighScoreFile(highScoreFilePath()), table, why) ==
            HighScoreFile::UNREADABLE) {
            logUnreadableOnce(why);
        }
    } catch (...) {
        // Out of memory: an empty table, as for a file that cannot be read.
        table.clear();
    }
    return table;
}

int rankHighScore(const ScoreEntry& run) {
    if (isRefused(run)) {
        return -1;
    }
    return placeInTable(run, loadHighScores());
}

int submitHighScore(const ScoreEntry& run) {
    return saveHighScore(run).place;
}

HighScoreSave saveHighScore(const ScoreEntry& run) {
    return decodeSave(bv::Recorder::getInstance().exchangeBytes(
        SAVE_CHANNEL, [&run] { return encodeSave(saveHighScoreToFile(run)); }));
}

HighScoreSave saveHighScoreToFile(const ScoreEntry& run) {
    HighScoreSave save;
    if (isRefused(run)) {
        return save;
    }
    std::string why;
    bool ranked = false;
    try {
        save = saveLocked(run, why);
        ranked = save.place >= 0;
    } catch (...) {
        // The place may not be known, but a run that was to be saved is lost.
        why = "out of memory";
        ranked = true;
    }
    save.failed = ranked && !why.empty();
    if (save.failed) {
        bv::LogManager::getInstance().writeLog("high scores: the run was not saved: %s",
                                               why.c_str());
    }
    return save;
}

void drawHighScoreTable(int startRow, int highlight) {
    drawRows(startRow, loadHighScores(), highlight);
}

void drawHighScoreTable(int startRow, const ScoreEntry& highlight) {
    const std::vector<ScoreEntry> table = loadHighScores();
    // Compared as the file writes them, so the time matches to its two decimals.
    const std::string wanted = formatRow(asSaved(highlight));
    int row = -1;
    for (std::size_t i = 0; i < table.size() && row < 0; ++i) {
        if (formatRow(table[i]) == wanted) {
            row = static_cast<int>(i);
        }
    }
    drawRows(startRow, table, row);
}
