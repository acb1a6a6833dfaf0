// Helper of scripts/test-killsave.sh, which kills it at random moments to
// show that a save of the high-score table is never half done, and of
// scripts/test-saverace.sh, which runs two savers and a reader at once to show
// that saves of two copies of the game neither splice nor lose the table.
//
//   savestress --save DIR      writes the starting table (ten "OLD" rows) in
//                              DIR, creates DIR/saving, then saves runs into the
//                              table until killed; each run beats every row, so
//                              each save changes the file
//   savestress --check DIR     exits 0 and prints how many saves finished when
//                              DIR's table is the starting one or one that a
//                              series of those saves leaves behind, whole;
//                              otherwise prints why and exits 1
//
//   savestress --prepare DIR          writes the starting table in DIR
//   savestress --race DIR SAVER N     saver 0 or 1: submits N runs (see
//                                     raceRun) one after the other, then lists
//                                     them in DIR/runs-SAVER.txt; exits 1 at a
//                                     save that reports a failure
//   savestress --watch DIR            reads the table over and over until
//                                     DIR/done appears; exits 1 at the first
//                                     read that is not a whole table of known
//                                     rows, best first, or that lost a row the
//                                     read before it held and that nothing
//                                     better can have pushed out
//   savestress --final DIR            exits 0 when the table holds the ten
//                                     best of the starting rows and both
//                                     savers' listed runs
//
//   savestress --one DIR SEEDS        saves one run "ONE" of SEEDS seeds, 1
//                                     level and 1.25 s as a copy of the game
//                                     does; exits 0 when it was saved, 1 when
//                                     the save failed or did not rank (for
//                                     scripts/test-selftest.sh)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/LogManager.h"
#include "game/HighScores.h"

namespace {

constexpr int TABLE_ROWS = 10;
constexpr int FIRST_NEW_SEEDS = 1000;

std::string oldRow(int i) {
    return "OLD," + std::to_string(100 - i) + ",2,10.50";
}

std::string newRow(int seeds) {
    return "NEW," + std::to_string(seeds) + ",1,1.25";
}

int prepare() {
    std::FILE* file = std::fopen(HIGH_SCORE_FILE.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    std::fputs("name,seeds,levels,time\n", file);
    for (int i = 0; i < TABLE_ROWS; ++i) {
        std::fprintf(file, "%s\n", oldRow(i).c_str());
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int saveForever() {
    if (prepare() != 0) {
        std::fprintf(stderr, "savestress: could not write the starting table\n");
        return 1;
    }
    // Tells the killing script that start-up is over and saving begins.
    if (std::FILE* started = std::fopen("saving", "wb")) {
        std::fclose(started);
    }
    for (int seeds = FIRST_NEW_SEEDS;; ++seeds) {
        ScoreEntry run;
        run.seeds = seeds;
        run.levels = 1;
        run.time = 1.25;
        run.name = "NEW";
        if (submitHighScore(run) != 0) {
            std::fprintf(stderr, "savestress: run %d did not take the first place\n", seeds);
            return 1;
        }
    }
}

int fail(const std::string& why) {
    std::printf("savestress: %s\n", why.c_str());
    return 1;
}

// The table file's lines, read strictly: a header and ten rows, every line
// whole. Returns "" or why the file is not such a table.
std::string readWholeTable(std::vector<std::string>& rows) {
    rows.clear();
    std::FILE* file = std::fopen(HIGH_SCORE_FILE.c_str(), "rb");
    if (file == nullptr) {
        return "the table is gone";
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    if (text.empty() || text.back() != '\n') {
        return "the table does not end with a whole line: \"" + text + "\"";
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.front() != "name,seeds,levels,time") {
        return "the header is \"" + lines.front() + "\"";
    }
    rows.assign(lines.begin() + 1, lines.end());
    if (rows.size() != TABLE_ROWS) {
        return "the table has " + std::to_string(rows.size()) + " rows";
    }
    if (loadHighScores().size() != TABLE_ROWS) {
        return "the game reads a different number of rows";
    }
    return "";
}

// The file, read strictly: every byte must belong to the table.
int check() {
    std::vector<std::string> lines;
    const std::string why = readWholeTable(lines);
    if (!why.empty()) {
        return fail(why);
    }
    const int rows = static_cast<int>(lines.size());
    // The newest runs on top, best (latest) first, then the starting rows
    // that are left, in their order.
    int newRows = 0;
    while (newRows < rows && lines[newRows].rfind("NEW,", 0) == 0) {
        ++newRows;
    }
    int latest = FIRST_NEW_SEEDS - 1;
    if (newRows > 0) {
        latest = std::atoi(lines[0].c_str() + 4);
        for (int i = 0; i < newRows; ++i) {
            if (lines[i] != newRow(latest - i) || latest - i < FIRST_NEW_SEEDS) {
                return fail("row " + std::to_string(i + 1) + " is \"" + lines[i] + "\"");
            }
        }
    }
    for (int i = newRows; i < rows; ++i) {
        if (lines[i] != oldRow(i - newRows)) {
            return fail("row " + std::to_string(i + 1) + " is \"" + lines[i] + "\"");
        }
    }
    // How many saves had finished.
    std::printf("%d\n", latest - FIRST_NEW_SEEDS + 1);
    return 0;
}

// --- Two savers and a reader --------------------------------------------

constexpr int RACE_SAVERS = 2;
constexpr int MAX_RACE_RUNS = 36 * 36;
const char BASE36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Run i of a saver, ranked by `tick`. The name says whose run it is and which;
// levels and time follow from those, so a reader can tell a row a save wrote
// from a spliced or made-up one. The seeds are the tick, doubled: saver 0's
// are even, saver 1's odd, so no two runs ever tie.
ScoreEntry raceRun(int saver, int i, int tick) {
    ScoreEntry run;
    run.seeds = 2 * tick + saver;
    run.levels = (5 * i + saver) % 9;
    run.time = ((3779 * i + 911 * saver) % 100000) / 100.0;
    run.name = std::string(1, static_cast<char>('A' + saver)) + BASE36[i / 36] + BASE36[i % 36];
    return run;
}

// Microseconds on the clock both savers share, below 10^9 so that the seeds
// stay an int. Runs saved later rank higher, whichever saver is ahead, so
// nearly every save changes the table.
int clockTick() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int>((now.tv_sec % 1000) * 1000000 + now.tv_nsec / 1000);
}

std::string rowText(const ScoreEntry& run) {
    char text[128];
    std::snprintf(text, sizeof text, "%s,%d,%d,%.2f", run.name.c_str(), run.seeds, run.levels,
                  run.time);
    return text;
}

int seedsOf(const std::string& row) {
    return std::atoi(row.c_str() + row.find(',') + 1);
}

// True when the row is a starting row or a row a saver can have written, to
// the byte.
bool isKnownRow(const std::string& row) {
    if (row.rfind("OLD,", 0) == 0) {
        const int i = 100 - seedsOf(row);
        return i >= 0 && i < TABLE_ROWS && row == oldRow(i);
    }
    if (row.size() < 3 || (row[0] != 'A' && row[0] != 'B')) {
        return false;
    }
    const std::string digits = BASE36;
    const std::size_t high = digits.find(row[1]);
    const std::size_t low = digits.find(row[2]);
    if (high == std::string::npos || low == std::string::npos) {
        return false;
    }
    const int saver = row[0] - 'A';
    const int tick = (seedsOf(row) - saver) / 2;
    return row == rowText(raceRun(saver, static_cast<int>(36 * high + low), tick));
}

std::string runsFile(int saver) {
    return "runs-" + std::to_string(saver) + ".txt";
}

// Saves the runs, then lists their rows in runs-SAVER.txt for the final check.
int race(int saver, int runs) {
    // Both savers append the reasons of failed saves to the folder's log.
    bv::LogManager::getInstance().startUp(true);
    std::string submitted;
    int written = 0;
    int tick = 0;
    for (int i = 0; i < runs; ++i) {
        tick = std::max(tick + 1, clockTick());
        const ScoreEntry run = raceRun(saver, i, tick);
        const HighScoreSave save = saveHighScore(run);
        if (save.failed) {
            std::fprintf(stderr, "savestress: saver %d, run %d: the save failed (see the log)\n",
                         saver, i);
            return 1;
        }
        written += save.place >= 0 ? 1 : 0;
        submitted += rowText(run) + "\n";
    }
    std::FILE* list = std::fopen(runsFile(saver).c_str(), "wb");
    if (list == nullptr || std::fputs(submitted.c_str(), list) < 0 || std::fclose(list) != 0) {
        std::fprintf(stderr, "savestress: could not list the runs of saver %d\n", saver);
        return 1;
    }
    std::printf("%d\n", written);
    return 0;
}

// Why the table read after `before` is not one that saves can have made of
// it; "" when it is.
std::string judge(const std::vector<std::string>& rows, const std::vector<std::string>& before) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!isKnownRow(rows[i])) {
            return "row " + std::to_string(i + 1) + " is \"" + rows[i] + "\", no run's row";
        }
        if (i > 0 && seedsOf(rows[i]) >= seedsOf(rows[i - 1])) {
            return "row " + std::to_string(i + 1) + " is out of order";
        }
    }
    // Saves only push rows out from the bottom: any row of the earlier table
    // better than this one's last must still be here.
    const std::set<std::string> now(rows.begin(), rows.end());
    for (const std::string& row : before) {
        if (seedsOf(row) > seedsOf(rows.back()) && now.count(row) == 0) {
            return "\"" + row + "\" was lost, though it still ranks";
        }
    }
    return "";
}

int watch() {
    std::vector<std::string> before;
    std::vector<std::string> rows;
    long reads = 0;
    // One more read after the savers are done, so the last table is judged too.
    for (bool done = false; !done;) {
        done = ::access("done", F_OK) == 0;
        std::string why = readWholeTable(rows);
        if (why.empty()) {
            why = judge(rows, before);
        }
        if (!why.empty()) {
            return fail("read " + std::to_string(reads + 1) + ": " + why);
        }
        before = rows;
        ++reads;
    }
    std::printf("%ld\n", reads);
    return 0;
}

// The table must hold the ten best of the starting rows and every run the
// savers submitted.
int finalCheck() {
    std::vector<std::string> all;
    for (int i = 0; i < TABLE_ROWS; ++i) {
        all.push_back(oldRow(i));
    }
    for (int saver = 0; saver < RACE_SAVERS; ++saver) {
        std::FILE* list = std::fopen(runsFile(saver).c_str(), "rb");
        if (list == nullptr) {
            return fail("no list of saver " + std::to_string(saver) + "'s runs");
        }
        char line[256];
        while (std::fgets(line, sizeof line, list) != nullptr) {
            all.emplace_back(line, std::strcspn(line, "\n"));
        }
        std::fclose(list);
    }
    std::sort(all.begin(), all.end(),
              [](const std::string& a, const std::string& b) { return seedsOf(a) > seedsOf(b); });
    std::vector<std::string> rows;
    const std::string why = readWholeTable(rows);
    if (!why.empty()) {
        return fail(why);
    }
    for (int i = 0; i < TABLE_ROWS; ++i) {
        if (rows[i] != all[i]) {
            return fail("row " + std::to_string(i + 1) + " is \"" + rows[i] + "\", expected \"" +
                        all[i] + "\"");
        }
    }
    return 0;
}

int saveOne(int seeds) {
    ScoreEntry run;
    run.seeds = seeds;
    run.levels = 1;
    run.time = 1.25;
    run.name = "ONE";
    const HighScoreSave save = saveHighScore(run);
    return save.place >= 0 && !save.failed ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: savestress --save|--check|--prepare|--watch|--final DIR\n"
                         "       savestress --race DIR SAVER RUNS\n"
                         "       savestress --one DIR SEEDS\n");
    return 2;
}

// A whole number from `min` to `max`, or -1.
int number(const char* text, int min, int max) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= min && value <= max ? static_cast<int>(value)
                                                                         : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    if (chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    const std::string mode = argv[1];
    if (argc == 3 && mode == "--save") {
        return saveForever();
    }
    if (argc == 3 && mode == "--check") {
        return check();
    }
    if (argc == 3 && mode == "--prepare") {
        return prepare();
    }
    if (argc == 3 && mode == "--watch") {
        return watch();
    }
    if (argc == 5 && mode == "--race") {
        const int saver = number(argv[3], 0, RACE_SAVERS - 1);
        const int runs = number(argv[4], 1, MAX_RACE_RUNS);
        if (saver >= 0 && runs > 0) {
            return race(saver, runs);
        }
    }
    if (argc == 3 && mode == "--final") {
        return finalCheck();
    }
    if (argc == 4 && mode == "--one") {
        const int seeds = number(argv[3], 0, 1000000);
        if (seeds >= 0) {
            return saveOne(seeds);
        }
    }
    return usage();
}
