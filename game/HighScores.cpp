#include "game/HighScores.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <mutex>
#include <optional>
#include <sstream>

#include "engine/Color.h"
#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/LogManager.h"
#include "engine/Recorder.h"
#include "engine/Vector.h"
#include "game/HighScoreFile.h"
#include "game/HighScoreLock.h"
#include "game/HighScoresAside.h"

namespace {

constexpr std::size_t MAX_HIGH_SCORES = 10;
const std::string HIGH_SCORE_HEADER = "name,seeds,levels,time";
const std::string OLD_HIGH_SCORE_HEADER = "seeds,levels,time";
// Where the table lives in a storage shared by other running copies (a
// browser's tabs), how long a save waits for their common lock with the
// stored table brought in, and then for the storage to hold the new table:
// five seconds in all, after which the save fails and the game goes on.
constexpr int SHARED_LOCK_WAIT_MILLISECONDS = 3000;
constexpr int SHARED_STORE_MILLISECONDS = 2000;
// A table is under 4 KB: a file of this size or less is read afresh every
// time, and only a larger one is kept until it changes.
constexpr std::uintmax_t ALWAYS_READ_BYTES = 64 * 1024;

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

// Lines that are no row but belong in a table: its header (either form)
// and blank lines.
bool isHeaderOrBlank(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line == HIGH_SCORE_HEADER || line == OLD_HIGH_SCORE_HEADER) {
        return true;
    }
    return line.find_first_not_of(" \t\v\f\r") == std::string::npos;
}

// The table as its file holds it.
struct TableRead {
    HighScoreFile::ReadResult result = HighScoreFile::MISSING;
    // The first ten rows, in file order.
    std::vector<ScoreEntry> rows;
    // Lines no row can be made of, headers and blank lines aside.
    std::size_t unusableLines = 0;
    // Why the table is UNREADABLE.
    std::string why;
    bv::DataFile::Stamp stamp;
};

// Reads every line, keeping the first ten rows and counting the lines that
// are no row, however long they are.
TableRead readTable(const HighScoreFile& file) {
    TableRead read;
    read.rows.reserve(MAX_HIGH_SCORES);
    const auto onLine = [&read](const std::string& line, bool tooLong) {
        ScoreEntry entry;
        if (!tooLong && parseRow(line, entry)) {
            if (read.rows.size() < MAX_HIGH_SCORES) {
                read.rows.push_back(entry);
            }
        } else if (tooLong || !isHeaderOrBlank(line)) {
            ++read.unusableLines;
        }
    };
    read.result = file.readLines(MAX_HIGH_SCORE_ROW_BYTES, onLine, read.stamp, read.why);
    if (read.result != HighScoreFile::READ) {
        read.rows.clear();
        read.unusableLines = 0;
    }
    return read;
}

// The table for the screens, which read it every frame they show it. A
// file of a table's size is read afresh each time, so a change by any means
// shows at once; a larger one is read again only when its stamp (identity,
// size, times) changed, so that a huge file costs its reading once.
TableRead readTableForScreens(const HighScoreFile& file) {
    static std::mutex cacheLock;
    static std::string cachedPath;
    static std::optional<TableRead> cached;
    bv::DataFile::Stamp now;
    std::string why;
    const HighScoreFile::ReadResult looked = file.look(now, why);
    const std::lock_guard<std::mutex> guard(cacheLock);
    if (looked == HighScoreFile::READ && now.size > ALWAYS_READ_BYTES && cached &&
        cachedPath == file.getPath() && cached->stamp == now) {
        return *cached;
    }
    TableRead fresh = readTable(file);
    cached.reset();
    if (fresh.result == HighScoreFile::READ && fresh.stamp.size > ALWAYS_READ_BYTES) {
        cached = fresh;
        cachedPath = file.getPath();
    }
    return fresh;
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

// Keeps a table that held lines no row could be made of before the save
// replaces it; the paths written, for the storage, grow by the copy.
bool keepUnusableLines(const HighScoreFile& file, const TableRead& table,
                       std::vector<std::string>& written, std::string& why) {
    if (table.unusableLines == 0) {
        return true;
    }
    if (!file.keepAsBad(why)) {
        why = "could not keep the table's lines that are no rows in " + file.getBadPath() + ": " +
              why;
        return false;
    }
    bv::LogManager::getInstance().writeLog(
        "high scores: %s held %zu line(s) that are no rows of the table; kept as %s before the "
        "save replaced it",
        file.getPath().c_str(), table.unusableLines, file.getBadPath().c_str());
    written.push_back(file.getBadPath());
    return true;
}

} // namespace

// A save under way, past any recording or replay, taken a step at a time.
// It holds the lock every copy of the game takes (HighScoreLock) for all of
// it. Where the platform keeps the table in a storage other running copies
// share (a browser's tabs), it also takes their common lock with the stored
// table brought in, and counts as done only once the storage holds the new
// table; those steps may take frames, and advance() takes each as soon as
// the platform is ready. Elsewhere they cost nothing and the whole save is
// done at the first advance().
class HighScoreSaving {
public:
    explicit HighScoreSaving(const ScoreEntry& run)
        : run(run), file(highScoreFilePath()) {
        save.entry = asSaved(run);
    }
    ~HighScoreSaving() {
        // A save left under way is seen to its end: the run is not lost and
        // no lock is left held.
        if (phase != Phase::DONE) {
            finish();
        }
    }
    HighScoreSaving(const HighScoreSaving&) = delete;
    HighScoreSaving& operator=(const HighScoreSaving&) = delete;

    // Takes every step it can without waiting; true once the save is done.
    bool advance() { return takeSteps(false); }
    // Takes every step, waiting for the platform where need be.
    const HighScoreSave& finish() {
        takeSteps(true);
        return save;
    }
    const HighScoreSave& result() const { return save; }

private:
    enum class Phase { START, BRINGING_IN, WRITING, STORING, LETTING_GO, DONE };

    bool takeSteps(bool wait) {
        try {
            while (phase != Phase::DONE && takeStep(wait)) {
            }
        } catch (...) {
            // The place may not be known, but a run that was to be saved is lost.
            why = "out of memory";
            ranked = true;
            letGo();
            end();
        }
        return phase == Phase::DONE;
    }

    // One step; false when it waits for the platform.
    bool takeStep(bool wait) {
        bv::FileLocations& files = bv::FileLocations::getInstance();
        switch (phase) {
        case Phase::START:
            if (isRefused(run)) {
                save = HighScoreSave();
                end();
            } else if (!lock.acquire(file.getLockPath(), HIGH_SCORE_LOCK_WAIT_MILLISECONDS)) {
                // Without the lock the table is still read, for the place to show.
                why = lock.getError();
                phase = Phase::WRITING;
            } else {
                step = files.startSharedChange({file.getPath()}, SHARED_LOCK_WAIT_MILLISECONDS);
                phase = Phase::BRINGING_IN;
            }
            return true;
        case Phase::BRINGING_IN: {
            const bv::Platform::SharedStep state = stepState(wait);
            if (state == bv::Platform::SharedStep::PENDING) {
                return false;
            }
            if (state == bv::Platform::SharedStep::DONE) {
                sharedBegun = true;
                // Every save holds the lock while its temporary file exists:
                // any found now belongs to a save that died.
                file.removeStaleTemporaries();
                // A table an interrupted self-test left aside is the player's:
                // the run goes into it, not into the checks' table.
                HighScoresAside::putBackLeftOverLocked(file);
            }
            phase = Phase::WRITING;
            return true;
        }
        case Phase::WRITING:
            write();
            return true;
        case Phase::STORING: {
            const bv::Platform::SharedStep state = stepState(wait);
            if (state == bv::Platform::SharedStep::PENDING) {
                return false;
            }
            if (state == bv::Platform::SharedStep::FAILED) {
                // The storage keeps the table it had: so does the file the
                // screens read, rather than list a run that is stored nowhere.
                std::string ignored;
                if (table.result == HighScoreFile::MISSING) {
                    file.remove(ignored);
                } else {
                    file.replace(formatTable(table.rows), ignored);
                }
            }
            end();
            return true;
        }
        case Phase::LETTING_GO:
            if (stepState(wait) == bv::Platform::SharedStep::PENDING) {
                return false;
            }
            end();
            return true;
        case Phase::DONE:
            return false;
        }
        return false;
    }

    // Reads the table as the lock holds it, places the run and writes it.
    void write() {
        table = readTable(file);
        if (table.result == HighScoreFile::UNREADABLE && why.empty()) {
            // Whatever stands there is not the player's table, but it is not
            // ours to replace either.
            why = table.why;
        }
        save.place = placeInTable(run, table.rows);
        ranked = save.place >= 0;
        if (!ranked || !why.empty()) {
            letGo();
            return;
        }
        std::vector<std::string> written{file.getPath()};
        if (!keepUnusableLines(file, table, written, why)) {
            letGo();
            return;
        }
        std::vector<ScoreEntry> rows = table.rows;
        rows.insert(rows.begin() + save.place, save.entry);
        if (rows.size() > MAX_HIGH_SCORES) {
            rows.resize(MAX_HIGH_SCORES);
        }
        if (!file.replace(formatTable(rows), why)) {
            letGo();
            return;
        }
        step = bv::FileLocations::getInstance().startSharedStore(written,
                                                                  SHARED_STORE_MILLISECONDS);
        sharedBegun = false;
        phase = Phase::STORING;
    }

    // Ends the shared change without storing anything, if one was begun.
    void letGo() {
        if (!sharedBegun) {
            end();
            return;
        }
        sharedBegun = false;
        step = bv::FileLocations::getInstance().startSharedStore({}, SHARED_STORE_MILLISECONDS);
        phase = Phase::LETTING_GO;
    }

    bv::Platform::SharedStep stepState(bool wait) {
        bv::FileLocations& files = bv::FileLocations::getInstance();
        std::string reason;
        const bv::Platform::SharedStep state =
            wait ? files.finishSharedStep(step, reason) : files.getSharedStep(step, reason);
        if (state == bv::Platform::SharedStep::FAILED && why.empty() &&
            phase != Phase::LETTING_GO) {
            why = phase == Phase::STORING ? "the storage did not keep the table: " + reason
                                          : reason;
        }
        return state;
    }

    void end() {
        lock.release();
        phase = Phase::DONE;
        save.failed = ranked && !why.empty();
        if (save.failed) {
            bv::LogManager::getInstance().writeLog("high scores: the run was not saved: %s",
                                                   why.c_str());
        }
    }

    const ScoreEntry run;
    const HighScoreFile file;
    HighScoreLock lock;
    Phase phase = Phase::START;
    int step = 0;
    bool sharedBegun = false;
    bool ranked = false;
    TableRead table;
    std::string why;
    HighScoreSave save;
};

namespace {

// What the table holds and what a save did come from outside the game's
// frames, so a recording keeps them (on these channels) and a replay reads
// them back instead of the files, which it never touches. They travel as text
// that gives back every number exactly.
constexpr std::uint32_t TABLE_CHANNEL = 10;
constexpr std::uint32_t SAVE_CHANNEL = 11;
// A save that takes frames (PendingHighScoreSave): the frame at which it was
// done, and, on its save channel at its start, that it was under way.
constexpr std::uint32_t SAVE_DONE_CHANNEL = 12;
const std::string SAVE_UNDER_WAY = "under way\n";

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
    try {
        const TableRead table = readTableForScreens(HighScoreFile(highScoreFilePath()));
        if (table.result == HighScoreFile::UNREADABLE) {
            logUnreadableOnce(table.why);
        }
        return table.rows;
    } catch (...) {
        // Out of memory: an empty table, as for a file that cannot be read.
        return {};
    }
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
    HighScoreSaving saving(run);
    return saving.finish();
}

PendingHighScoreSave::PendingHighScoreSave(const ScoreEntry& run) {
    bv::Recorder& recorder = bv::Recorder::getInstance();
    // Where the save is done at once (the desktop), what it did is kept at
    // this frame, as saveHighScore keeps it; otherwise that it is under way.
    const std::string begun = recorder.exchangeBytes(SAVE_CHANNEL, [this, &run] {
        saving = std::make_unique<HighScoreSaving>(run);
        return saving->advance() ? encodeSave(saving->result()) : SAVE_UNDER_WAY;
    });
    if (begun != SAVE_UNDER_WAY) {
        outcome = decodeSave(begun);
    }
}

PendingHighScoreSave::~PendingHighScoreSave() = default;

std::optional<HighScoreSave> PendingHighScoreSave::takeOutcome() {
    if (outcome) {
        std::optional<HighScoreSave> taken = std::move(outcome);
        outcome.reset();
        return taken;
    }
    bv::Recorder& recorder = bv::Recorder::getInstance();
    // A replay has no save under way: the recording says at which frame the
    // recorded one was done, and what it did.
    const bool doneHere = saving != nullptr && saving->advance();
    if (!recorder.happened(SAVE_DONE_CHANNEL, doneHere)) {
        return std::nullopt;
    }
    return decodeSave(recorder.exchangeBytes(
        SAVE_CHANNEL, [this] { return encodeSave(saving->result()); }));
}

HighScoreSave saveUnnamedHighScore(const ScoreEntry& run) {
    ScoreEntry unnamed = run;
    unnamed.name = NO_HIGH_SCORE_NAME;
    return saveHighScore(unnamed);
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
