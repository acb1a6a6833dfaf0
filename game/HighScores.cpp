#include "game/HighScores.h"

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <locale>
#include <sstream>
#include <unistd.h>

#include "engine/Color.h"
#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/Vector.h"

namespace {

constexpr std::size_t MAX_HIGH_SCORES = 10;
const std::string HIGH_SCORE_HEADER = "name,seeds,levels,time";
// The new table is written here first and renamed over the real file, so a save that
// dies half way (crash, full disk, kill) never leaves a truncated table behind.
const std::string HIGH_SCORE_TEMP_FILE = HIGH_SCORE_FILE + ".tmp";
// No line this program writes comes anywhere near this; longer lines are junk and are
// skipped without being held in memory.
constexpr std::size_t MAX_LINE_LENGTH = 4096;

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

// Reads the next line (without its line feed) into `line`. Returns false at the end of
// the file. A line longer than MAX_LINE_LENGTH is consumed but comes back marked too long.
bool readLine(std::FILE* file, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c = std::getc(file);
    if (c == EOF) {
        return false;
    }
    while (c != EOF && c != '\n') {
        if (line.size() < MAX_LINE_LENGTH) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
        c = std::getc(file);
    }
    return true;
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

bool writeAll(std::FILE* file, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

std::string formatTable(const std::vector<ScoreEntry>& table) {
    std::string text = HIGH_SCORE_HEADER + "\n";
    char row[512];
    for (const ScoreEntry& entry : table) {
        // %.2f of a huge time needs a few hundred characters; the buffer holds any double.
        std::snprintf(row, sizeof row, "%s,%d,%d,%.2f\n", entry.name.c_str(), entry.seeds,
                      entry.levels, entry.time);
        text += row;
    }
    return text;
}

// Makes the rename itself durable; the table is already in place if this fails.
void syncDirectory() {
    int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Writes the table to the temporary file and renames it over the real one. On any
// failure the temporary file is removed and the old table stays as it was.
bool saveTable(const std::vector<ScoreEntry>& table) {
    const std::string text = formatTable(table);
    std::FILE* file = std::fopen(HIGH_SCORE_TEMP_FILE.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = writeAll(file, text);
    ok = ok && std::fflush(file) == 0;
    ok = ok && ::fsync(::fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    ok = ok && std::rename(HIGH_SCORE_TEMP_FILE.c_str(), HIGH_SCORE_FILE.c_str()) == 0;
    if (!ok) {
        std::remove(HIGH_SCORE_TEMP_FILE.c_str());
        return false;
    }
    syncDirectory();
    // Where files are kept elsewhere (a browser's storage) the save is done
    // only once they are there.
    return bv::FileLocations::getInstance().commitWrites();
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

std::vector<ScoreEntry> loadHighScores() {
    std::vector<ScoreEntry> table;
    std::FILE* file = std::fopen(HIGH_SCORE_FILE.c_str(), "rb");
    if (file == nullptr) {
        return table;
    }
    try {
        table.reserve(MAX_HIGH_SCORES);
        std::string line;
        bool tooLong = false;
        while (table.size() < MAX_HIGH_SCORES && readLine(file, line, tooLong)) {
            ScoreEntry entry;
            if (!tooLong && parseRow(line, entry)) {
                table.push_back(entry);
            }
        }
    } catch (...) {
        // Out of memory while reading junk: keep what was read so far.
    }
    std::fclose(file);
    return table;
}

int rankHighScore(const ScoreEntry& run) {
    if (isRefused(run)) {
        return -1;
    }
    return placeInTable(run, loadHighScores());
}

int submitHighScore(const ScoreEntry& run) {
    if (isRefused(run)) {
        return -1;
    }
    std::vector<ScoreEntry> table = loadHighScores();
    int place = placeInTable(run, table);
    if (place < 0) {
        return -1;
    }
    try {
        ScoreEntry entry = run;
        if (!isValidHighScoreName(entry.name)) {
            entry.name = NO_HIGH_SCORE_NAME;
        }
        // Saved as "0.00", not "-0.00".
        entry.time += 0.0;
        table.insert(table.begin() + place, entry);
        if (table.size() > MAX_HIGH_SCORES) {
            table.resize(MAX_HIGH_SCORES);
        }
        // A table that cannot be written loses the new run without a message.
        saveTable(table);
    } catch (...) {
        std::remove(HIGH_SCORE_TEMP_FILE.c_str());
    }
    return place;
}

void drawHighScoreTable(int startRow, int highlight) {
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    const std::vector<ScoreEntry> table = loadHighScores();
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
