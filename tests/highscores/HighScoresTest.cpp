// The high-score table: names, the tolerant reader, ranking and the save.
// Every test runs in the suite's scratch folder and starts without a table file.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/LogManager.h"
#include "game/HighScoreLock.h"
#include "game/HighScores.h"
#include "game/HighScoresAside.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/FullDisk.h"

namespace {

namespace fs = std::filesystem;

const std::string LOCK_FILE = HIGH_SCORE_FILE + ".lock";

void writeTable(const std::string& content) {
    std::ofstream out(HIGH_SCORE_FILE, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readTable() {
    std::ifstream in(HIGH_SCORE_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A string of the bytes of a literal, embedded NULs included.
template <std::size_t N> std::string bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

ScoreEntry run(int seeds, int levels, double time, std::string name = "AAA") {
    ScoreEntry entry;
    entry.seeds = seeds;
    entry.levels = levels;
    entry.time = time;
    entry.name = std::move(name);
    return entry;
}

std::string describe(const std::vector<ScoreEntry>& table) {
    std::ostringstream out;
    for (const ScoreEntry& e : table) {
        out << "[" << e.name << " " << e.seeds << " " << e.levels << " " << e.time << "]";
    }
    return out.str();
}

// The save temporaries beside the table, old fixed name included.
std::vector<std::string> temporaries() {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(".", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name == HIGH_SCORE_FILE + ".tmp" || name.rfind(HIGH_SCORE_FILE + ".tmp.", 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

// The game's log, started afresh for the test and read back.
class LogCapture {
public:
    LogCapture() {
        bv::LogManager::getInstance().startUp(false);
        bv::LogManager::getInstance().setFlush(true);
    }
    ~LogCapture() { bv::LogManager::getInstance().shutDown(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines that mention `words`.
    std::vector<std::string> linesWith(const std::string& words) const {
        std::ifstream in(bv::LogManager::getInstance().getLogPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.find(words) != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

// Bytes this process has read through read() and its kin so far.
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

std::optional<std::string> loadInChildProcess() {
    return inChildProcess([] { return describe(loadHighScores()); });
}

// A file's content and the table the game reads from it.
struct ReadCase {
    const char* what;
    std::string content;
    std::vector<ScoreEntry> expected;
};

void expectReads(const std::vector<ReadCase>& cases) {
    for (const ReadCase& c : cases) {
        writeTable(c.content);
        EXPECT_EQ(describe(loadHighScores()), describe(c.expected)) << c.what;
    }
}

// Ten rows, best first: 20 seeds down to 11, one level each, 10 s.
std::string fullTable() {
    std::string text = "name,seeds,levels,time\n";
    for (int seeds = 20; seeds > 10; --seeds) {
        text += "AAA," + std::to_string(seeds) + ",1,10.00\n";
    }
    return text;
}

class HighScores : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    static void clean() {
        std::error_code ignored;
        for (const char* suffix : {"", ".lock", ".bad", ".testbackup", ".testnone"}) {
            fs::remove_all(HIGH_SCORE_FILE + suffix, ignored);
        }
        for (const std::string& name : temporaries()) {
            fs::remove_all(name, ignored);
        }
    }
};

TEST(HighScoreName, OnlyThreeCapitalsOrDigitsAreValid) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"ABC", true},
        {"Z09", true},
        {"007", true},
        {"abc", false},
        {"AbC", false},
        {"AB", false},
        {"ABCD", false},
        {"", false},
        {"A,C", false},
        {"A C", false},
        {"AB-", false},
        {std::string("AB\0", 3), false},
        {"---", false},
        {"\xC3\x84"
         "B",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidHighScoreName(c.name), c.valid) << "name \"" << c.name << "\"";
    }
}

TEST_F(HighScores, MissingFileIsAnEmptyTableAndAnyRunRanksFirst) {
    EXPECT_TRUE(loadHighScores().empty());
    EXPECT_EQ(rankHighScore(run(0, 0, 0.0)), 0);
}

TEST_F(HighScores, ReaderKeepsOnlyRowsThatParse) {
    expectReads({
        {"junk lines, wrong shapes and an empty line",
         "abc\n1;2;3\n4,5\n,,\n\n7,1,12.50\n",
         {run(7, 1, 12.5, "---")}},
        {"negative, nan and inf values",
         "-3,1,2.00\n2,-1,2.00\n2,1,-2.00\n2,1,nan\n2,1,inf\n4,1,3.00\n",
         {run(4, 1, 3.0, "---")}},
        {"legacy rows, one with a Windows line end",
         "9,2,30.00\r\n8,1,20.00\n",
         {run(9, 2, 30.0, "---"), run(8, 1, 20.0, "---")}},
        {"named, legacy and badly named rows",
         "ABC,9,2,30.00\n7,1,20.00\nab,5,0,1.00\n",
         {run(9, 2, 30.0, "ABC"), run(7, 1, 20.0, "---"), run(5, 0, 1.0, "---")}},
        {"both header forms are skipped",
         "name,seeds,levels,time\nseeds,levels,time\nXYZ,1,2,3.00\n",
         {run(1, 2, 3.0, "XYZ")}},
        {"last line without a line feed", "ABC,1,2,3.5", {run(1, 2, 3.5, "ABC")}},
        {"whitespace and signs around numbers", "ABC, 5 ,+3,\t7.5 \r\n", {run(5, 3, 7.5, "ABC")}},
        {"an exponent in the time", "1,2,1e2\n", {run(1, 2, 100.0, "---")}},
        {"a trailing comma yields no extra field", "1,2,3,\n", {run(1, 2, 3.0, "---")}},
        {"the line end is dropped before splitting", "1,2,3,\r\n", {run(1, 2, 3.0, "---")}},
        {"a trailing comma after four fields leaves them four",
         "ABC,1,2,3,\n",
         {run(1, 2, 3.0, "ABC")}},
        {"the largest int is accepted",
         "2147483647,2147483647,0\n",
         {run(2147483647, 2147483647, 0.0, "---")}},
        {"text after a number, hex, overflow and empty fields",
         "5x,1,2\n5,1,2.0s\n0x10,1,2\n2147483648,1,2\n5,1,1e999\n5,,2\n5,1,\n ,1,2\n"
         "5,1,2,3,4\n+,1,2\n1.5,1,2\n",
         {}},
        {"NUL bytes never pass as digits or name characters",
         bytes("1\0,2,3\nAB\0,1,2,3\n"),
         {run(1, 2, 3.0, "---")}},
        {"binary junk around a valid row",
         bytes("\x00\xff\xfe,\x01\x02\n\x80\x81,\xc3\x28,\x00\nQQQ,3,3,3.00\n\xff\xff\xff"),
         {run(3, 3, 3.0, "QQQ")}},
    });
}

// Rows are read line by line however long the lines around them are: a
// line too long for a row is skipped without being held, and the rows after
// it count as any others.
TEST_F(HighScores, ReaderReadsRowsPastLinesOfAnyLength) {
    const std::string table = "name,seeds,levels,time\nABC,2,2,2.00\nDEF,1,1,1.00\n";
    // A row padded with spaces to exactly the longest line the reader takes.
    std::string longestRow = "GHI,0,0,0.00";
    longestRow.resize(MAX_HIGH_SCORE_ROW_BYTES, ' ');
    expectReads({
        {"a row after a huge junk line",
         table + std::string(3'000'000, 'x') + "\nGHI,0,0,0.00\n",
         {run(2, 2, 2.0, "ABC"), run(1, 1, 1.0, "DEF"), run(0, 0, 0.0, "GHI")}},
        {"a row after a 9,000-byte line of digits",
         std::string(9'000, '7') + ",1,1.00\nABC,2,2,2.00\n",
         {run(2, 2, 2.0, "ABC")}},
        {"a row as long as a row may be",
         table + longestRow + "\n",
         {run(2, 2, 2.0, "ABC"), run(1, 1, 1.0, "DEF"), run(0, 0, 0.0, "GHI")}},
        {"one byte longer is no row, and the next line still is",
         table + longestRow + " \nJKL,0,0,0.50",
         {run(2, 2, 2.0, "ABC"), run(1, 1, 1.0, "DEF"), run(0, 0, 0.5, "JKL")}},
    });
}

// A table far larger than any real one is read once, and again only when it
// changes, so a screen that shows it every frame keeps its frame time; a
// save keeps every row the reader found, the one after the huge line too.
TEST_F(HighScores, AHugeTableIsReadAgainOnlyWhenItChanges) {
    writeTable("name,seeds,levels,time\nABC,2,2,2.00\n");
    // 200 MB, most of it a hole that reads as NUL bytes: one line no row.
    fs::resize_file(HIGH_SCORE_FILE, 200'000'000);
    EXPECT_EQ(describe(loadHighScores()), describe({run(2, 2, 2.0, "ABC")}));
    const long long before = bytesReadSoFar();
    for (int frame = 0; frame < 30; ++frame) {
        loadHighScores();
    }
    EXPECT_LT(bytesReadSoFar() - before, 64 * 1024)
        << "bytes read for 30 frames of an unchanged table";

    std::ofstream(HIGH_SCORE_FILE, std::ios::binary | std::ios::app) << "\nGHI,1,1,1.00\n";
    EXPECT_EQ(describe(loadHighScores()), describe({run(2, 2, 2.0, "ABC"), run(1, 1, 1.0, "GHI")}));

    EXPECT_EQ(submitHighScore(run(3, 0, 5.0, "NEW")), 0);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\nNEW,3,0,5.00\nABC,2,2,2.00\nGHI,1,1,1.00\n");
}

// A table that is not a regular file reads as empty at once: nothing can block
// or go on for ever. Each read runs in a child process so that a read that
// hangs fails the test instead of hanging it.
TEST_F(HighScores, ATableThatIsNotARegularFileReadsAsEmptyWithoutBlocking) {
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a FIFO", [] { ASSERT_EQ(::mkfifo(HIGH_SCORE_FILE.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", HIGH_SCORE_FILE); }},
        {"a link to /dev/urandom", [] { fs::create_symlink("/dev/urandom", HIGH_SCORE_FILE); }},
        {"a folder holding a table",
         [] {
             fs::create_directory(HIGH_SCORE_FILE);
             std::ofstream(HIGH_SCORE_FILE + "/x") << "ABC,1,1,1.00\n";
         }},
    };
    for (const auto& c : cases) {
        clean();
        c.make();
        const std::optional<std::string> rows = loadInChildProcess();
        EXPECT_EQ(rows, std::optional<std::string>("")) << c.what << " (nullopt: no answer)";
    }
}

TEST_F(HighScores, AnUnreadableTableIsLoggedOncePerProblem) {
    ASSERT_EQ(::mkfifo(HIGH_SCORE_FILE.c_str(), 0600), 0);
    ASSERT_EQ(loadInChildProcess(), std::optional<std::string>("")) << "the FIFO blocks";
    LogCapture log;
    for (int frame = 0; frame < 30; ++frame) {
        loadHighScores();
    }
    clean();
    fs::create_directory(HIGH_SCORE_FILE);
    for (int frame = 0; frame < 30; ++frame) {
        loadHighScores();
    }
    const std::vector<std::string> lines = log.linesWith(HIGH_SCORE_FILE);
    ASSERT_EQ(lines.size(), 2u) << "log lines naming the table";
    EXPECT_NE(lines[0].find("highscores.csv is a FIFO"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("highscores.csv is a folder"), std::string::npos) << lines[1];
}

TEST_F(HighScores, ReaderStopsAfterTenRowsAndKeepsFileOrder) {
    // Deliberately not sorted: the file's order is the table's order.
    std::string content;
    for (int i = 1; i <= 12; ++i) {
        content += "ABC," + std::to_string(i) + ",0,1.00\n";
    }
    writeTable(content);
    std::vector<ScoreEntry> table = loadHighScores();
    ASSERT_EQ(table.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(table[i].seeds, i + 1);
    }
}

TEST_F(HighScores, RankFollowsSeedsThenLevelsThenTime) {
    const std::string table = "name,seeds,levels,time\n"
                              "AAA,10,3,50.00\n"
                              "BBB,10,2,20.00\n"
                              "CCC,5,5,10.00\n";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        std::string file;
        ScoreEntry run;
        int place;
    } cases[] = {
        {"more seeds beats the best", table, run(11, 0, 999.0), 0},
        {"equal seeds, more levels", table, run(10, 4, 999.0), 0},
        {"equal seeds and levels, faster", table, run(10, 3, 49.0), 0},
        {"equal in all three goes below", table, run(10, 3, 50.0), 1},
        {"equal seeds and levels, slower", table, run(10, 3, 51.0), 1},
        {"fewer levels than the best, faster than the second", table, run(10, 2, 19.5), 1},
        {"seeds count before levels", table, run(6, 0, 99.0), 2},
        {"beats nothing, the table has room", table, run(1, 0, 1.0), 3},
        {"nothing collected still ranks with room", "", run(0, 0, 0.0), 0},
        {"full table: tied with the tenth", fullTable(), run(11, 1, 10.0), -1},
        {"full table: beats only the tenth", fullTable(), run(11, 1, 9.99), 9},
        {"full table: below the tenth", fullTable(), run(10, 9, 1.0), -1},
        {"full table: new best", fullTable(), run(21, 0, 50.0), 0},
        {"negative seeds", "", run(-1, 0, 1.0), -1},
        {"negative levels", "", run(0, -1, 1.0), -1},
        {"negative time", "", run(0, 0, -0.5), -1},
        {"not-a-number time", "", run(0, 0, nan), -1},
        {"infinite time", "", run(0, 0, inf), -1},
        {"negative zero time is zero", "", run(0, 0, -0.0), 0},
    };
    for (const auto& c : cases) {
        writeTable(c.file);
        EXPECT_EQ(rankHighScore(c.run), c.place) << c.what;
    }
}

TEST_F(HighScores, SaveWritesHeaderBestFirstTwoDecimalsAndCheckedNames) {
    EXPECT_EQ(submitHighScore(run(5, 1, 12.346, "ABC")), 0);
    EXPECT_EQ(submitHighScore(run(9, 0, 3.0, "a,c")), 0);
    EXPECT_EQ(submitHighScore(run(5, 2, 60.0, "123")), 1);
    EXPECT_EQ(submitHighScore(run(1, 0, 0.004, "ABCD")), 3);
    EXPECT_EQ(submitHighScore(run(1, 0, 95.5, "")), 4);
    EXPECT_EQ(submitHighScore(run(1, 0, 96.0, "ab")), 5);
    EXPECT_EQ(submitHighScore(run(0, 0, -0.0, "Z9Z")), 6);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\n"
                           "---,9,0,3.00\n"
                           "123,5,2,60.00\n"
                           "ABC,5,1,12.35\n"
                           "---,1,0,0.00\n"
                           "---,1,0,95.50\n"
                           "---,1,0,96.00\n"
                           "Z9Z,0,0,0.00\n");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    // What was saved reads back as saved: the rounded time, not the run's own.
    EXPECT_DOUBLE_EQ(loadHighScores().at(2).time, 12.35);
}

// A save rewrites the table with its rows alone; a file that held lines no
// row could be made of is first kept as it was in highscores.csv.bad (the
// newest such file in place of the last), and the log says so. A table of
// rows, headers and blank lines needs no copy.
TEST_F(HighScores, ASaveKeepsATableWithUnusableLinesAsBadFirst) {
    const struct {
        const char* what;
        std::string content;
        int place;
        std::string saved;
        std::size_t unusable;
    } cases[] = {
        {"garbage and a CR-LF legacy row", "junk\r\n7,1,2.5\r\n\x01\x02\nABC,4,1,9.00\n", 1,
         "---,7,1,2.50\nNEW,5,0,1.00\nABC,4,1,9.00\n", 2},
        {"negative, nan, inf and overflowing numbers",
         "ABC,-1,1,1.00\nABC,1,1,nan\nABC,1,1,inf\nABC,99999999999,1,1.00\nABC,4,1,9.00\n", 0,
         "NEW,5,0,1.00\nABC,4,1,9.00\n", 4},
        {"a line too long for a row", std::string(5000, 'x') + "\nABC,4,1,9.00", 0,
         "NEW,5,0,1.00\nABC,4,1,9.00\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        writeTable(c.content);
        LogCapture log;
        EXPECT_EQ(submitHighScore(run(5, 0, 1.0, "NEW")), c.place);
        EXPECT_EQ(readTable(), "name,seeds,levels,time\n" + c.saved);
        std::ifstream bad(HIGH_SCORE_FILE + ".bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), c.content);
        EXPECT_EQ(
            log.linesWith("held " + std::to_string(c.unusable) +
                          " line(s) that are no rows of the table; kept as highscores.csv.bad")
                .size(),
            1u);
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }

    // A clean table (headers of both forms, a blank line) leaves the last copy as it is.
    writeTable("name,seeds,levels,time\nseeds,levels,time\n\nABC,4,1,9.00\n");
    EXPECT_EQ(submitHighScore(run(5, 0, 1.0, "NEW")), 0);
    std::ifstream kept(HIGH_SCORE_FILE + ".bad", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), cases[2].content);
}

// A copy that cannot be kept fails the save rather than lose the lines.
TEST_F(HighScores, ASaveThatCannotKeepTheUnusableLinesFailsAndChangesNothing) {
    const std::string original = "junk\nABC,4,1,9.00\n";
    writeTable(original);
    fs::create_directories(HIGH_SCORE_FILE + ".bad/keep");
    LogCapture log;
    const HighScoreSave save = saveHighScore(run(5, 0, 1.0, "NEW"));
    EXPECT_TRUE(save.failed);
    EXPECT_EQ(save.place, 0);
    EXPECT_EQ(readTable(), original);
    EXPECT_EQ(log.linesWith("not saved: could not keep the table's lines that are no rows").size(),
              1u);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(HighScores, SaveKeepsOnlyTheTopTen) {
    writeTable(fullTable());
    EXPECT_EQ(submitHighScore(run(21, 0, 50.0, "TOP")), 0);
    std::vector<ScoreEntry> table = loadHighScores();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_EQ(table.front().name, "TOP");
    EXPECT_EQ(table.back().seeds, 12);
    // The file itself holds the header and ten rows, not more.
    const std::string text = readTable();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
    EXPECT_EQ(text.find("AAA,11,1,10.00"), std::string::npos);
}

TEST_F(HighScores, RefusedRunLeavesTheFileByteIdentical) {
    // Odd but readable content: a rewrite would normalise it, so any write shows.
    const std::string original = fullTable() + "\r\njunk\n";
    writeTable(original);
    EXPECT_EQ(submitHighScore(run(11, 1, 10.0)), -1);
    EXPECT_EQ(submitHighScore(run(5, 5, 5.0)), -1);
    EXPECT_EQ(submitHighScore(run(99, 0, std::nan(""))), -1);
    EXPECT_EQ(submitHighScore(run(-1, 0, 1.0)), -1);
    EXPECT_EQ(readTable(), original);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

// Every way a save can fail that a test can bring about, even as root. The run
// keeps its place for the caller, the save says it failed, the log says why,
// and the table on disk and everything around it stay as they were.
TEST_F(HighScores, AFailedSaveSaysSoKeepsThePlaceAndChangesNothing) {
    const std::string original = "name,seeds,levels,time\nOLD,3,1,4.00\n";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* logged; // in the log's reason ("" for none: a full disk takes the log too)
    } cases[] = {
        {"a full disk", [] {}, ""},
        {"a folder in the lock file's place", [] { fs::create_directory(LOCK_FILE); },
         "could not open the lock file highscores.csv.lock"},
        {"a non-empty folder in the table's place",
         [] {
             fs::remove(HIGH_SCORE_FILE);
             fs::create_directories(HIGH_SCORE_FILE + "/keep");
         },
         "highscores.csv is a folder"},
        {"a FIFO in the table's place",
         [] {
             fs::remove(HIGH_SCORE_FILE);
             ASSERT_EQ(::mkfifo(HIGH_SCORE_FILE.c_str(), 0600), 0);
         },
         "highscores.csv is a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        writeTable(original);
        c.make();
        const fs::file_type before = fs::symlink_status(HIGH_SCORE_FILE).type();
        const bool diskFull = std::string(c.logged).empty();
        LogCapture log;
        const std::optional<std::string> save = inChildProcess([diskFull] {
            std::optional<FullDisk> full;
            if (diskFull) {
                full.emplace();
            }
            const HighScoreSave result = saveHighScore(run(9, 9, 9.0, "NEW"));
            return std::to_string(result.place) + (result.failed ? " failed" : " saved");
        });
        EXPECT_EQ(save, std::optional<std::string>("0 failed")) << "(nullopt: no answer)";
        if (!diskFull) {
            EXPECT_EQ(log.linesWith(std::string("the run was not saved: ") + c.logged).size(), 1u);
        }
        EXPECT_EQ(fs::symlink_status(HIGH_SCORE_FILE).type(), before);
        if (before == fs::file_type::regular) {
            EXPECT_EQ(readTable(), original);
        }
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
    }
}

// The table's lock held on a thread of its own, as another save holds it,
// until let go.
class LockHeldElsewhere {
public:
    LockHeldElsewhere()
        : holder([this] {
              lock.acquire(LOCK_FILE, 0);
              held.set_value();
              letGo.get_future().wait();
              lock.release();
          }) {
        held.get_future().wait();
    }
    ~LockHeldElsewhere() { release(); }
    LockHeldElsewhere(const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

    bool isHeld() const { return lock.isHeld(); }
    void release() {
        if (holder.joinable()) {
            letGo.set_value();
            holder.join();
        }
    }

private:
    HighScoreLock lock;
    std::promise<void> held;
    std::promise<void> letGo;
    std::thread holder;
};

TEST_F(HighScores, ASaveWaitsABoundedTimeForAnotherSave) {
    writeTable("name,seeds,levels,time\nOLD,3,1,4.00\n");
    LockHeldElsewhere soonFree;
    ASSERT_TRUE(soonFree.isHeld());

    // Let go soon: the save waits for it and goes ahead.
    std::thread letGo([&soonFree] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        soonFree.release();
    });
    const HighScoreSave waited = saveHighScore(run(9, 9, 9.0, "NEW"));
    letGo.join();
    EXPECT_FALSE(waited.failed);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\nNEW,9,9,9.00\nOLD,3,1,4.00\n");

    // Held for good: the save gives up and says so.
    const LockHeldElsewhere other;
    ASSERT_TRUE(other.isHeld());
    LogCapture log;
    const HighScoreSave stuck = saveHighScore(run(10, 0, 1.0, "TOP"));
    EXPECT_TRUE(stuck.failed);
    EXPECT_EQ(stuck.place, 0);
    EXPECT_EQ(log.linesWith("not saved: another save held the lock highscores.csv.lock").size(),
              1u);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\nNEW,9,9,9.00\nOLD,3,1,4.00\n");
}

TEST_F(HighScores, ASaveRemovesWhatCrashedSavesLeftBehind) {
    writeTable("name,seeds,levels,time\nOLD,3,1,4.00\n");
    const std::vector<std::string> stale = {HIGH_SCORE_FILE + ".tmp",
                                            HIGH_SCORE_FILE + ".tmp.4242.0"};
    for (const std::string& name : stale) {
        std::ofstream(name) << "name,seeds,levels,time\n0,1,1.00";
    }
    std::ofstream(HIGH_SCORE_FILE + ".tmpfoo") << "not ours";
    const HighScoreSave save = saveHighScore(run(1, 0, 1.0, "NEW"));
    EXPECT_FALSE(save.failed);
    EXPECT_EQ(save.place, 1);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(HIGH_SCORE_FILE + ".tmpfoo"));
    fs::remove(HIGH_SCORE_FILE + ".tmpfoo");
    EXPECT_TRUE(fs::is_regular_file(LOCK_FILE)) << "the lock file stays for the next save";
}

const std::string PLAYERS_TABLE =
    "name,seeds,levels,time\nPLR,12,3,95.50\r\nOLD,9,1,120.25\n7,0,33.00";
const std::string CHECKS_TABLE = "name,seeds,levels,time\nTST,20,0,1.00\n";

// While the self-test runs, the player's table waits aside with the table's
// lock held: the checks' saves (on the thread that holds it) go into their
// own table, another copy's save fails instead of going there too, and the
// player's table comes back byte for byte; without one, none comes back.
TEST_F(HighScores, TheSelfTestHoldsThePlayersTableAsideLockedAndPutsItBackAsItWas) {
    for (const bool hadTable : {true, false}) {
        SCOPED_TRACE(hadTable ? "with a table" : "without a table");
        clean();
        if (hadTable) {
            writeTable(PLAYERS_TABLE);
        }
        {
            const HighScoresAside aside;
            ASSERT_TRUE(aside.isHeld()) << aside.getError();
            EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE));
            EXPECT_TRUE(fs::exists(HIGH_SCORE_FILE + (hadTable ? ".testbackup" : ".testnone")));
            EXPECT_FALSE(saveHighScore(run(1, 0, 1.0, "TST")).failed);
            EXPECT_EQ(readTable(), "name,seeds,levels,time\nTST,1,0,1.00\n");
            std::optional<HighScoreSave> other;
            std::thread([&other] { other = saveHighScore(run(50, 0, 1.0, "OTH")); }).join();
            EXPECT_TRUE(other && other->failed) << "another copy's save while the table is aside";
        }
        EXPECT_EQ(fs::exists(HIGH_SCORE_FILE), hadTable);
        if (hadTable) {
            EXPECT_EQ(readTable(), PLAYERS_TABLE);
        }
        EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE + ".testbackup"));
        EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE + ".testnone"));
    }
}

// A self-test killed while the table is aside leaves the checks' table in
// its place. The next start puts the player's back before anything reads it,
// and so does a save (of a copy that was running all along), so the run goes
// into the player's table and no later self-test can drop it.
TEST_F(HighScores, ATableAnInterruptedSelfTestLeftAsideComesBackBeforeAnyoneUsesIt) {
    const auto interrupted = [](bool hadTable) {
        clean();
        writeTable(CHECKS_TABLE);
        if (hadTable) {
            std::ofstream(HIGH_SCORE_FILE + ".testbackup", std::ios::binary) << PLAYERS_TABLE;
        } else {
            std::ofstream(HIGH_SCORE_FILE + ".testnone");
        }
    };
    interrupted(true);
    HighScoresAside::putBackLeftOver();
    EXPECT_EQ(readTable(), PLAYERS_TABLE) << "at a start";

    interrupted(false);
    HighScoresAside::putBackLeftOver();
    EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE)) << "at a start, the player having had no table";

    interrupted(true);
    EXPECT_EQ(submitHighScore(run(30, 0, 1.0, "NEW")), 0);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\nNEW,30,0,1.00\nPLR,12,3,95.50\n"
                           "OLD,9,1,120.25\n---,7,0,33.00\n")
        << "at a save";

    interrupted(false);
    EXPECT_EQ(submitHighScore(run(0, 0, 1.0, "NEW")), 0);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\nNEW,0,0,1.00\n")
        << "at a save, no table before";
    for (const char* suffix : {".testbackup", ".testnone"}) {
        EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE + suffix)) << suffix;
    }
}

TEST_F(HighScores, DrawingWithoutADisplayDoesNotFail) {
    for (const std::string& content : {std::string(), fullTable()}) {
        writeTable(content);
        for (int startRow : {-5, 0, 14, 100}) {
            for (int highlight : {-1, 0, 9, 99}) {
                drawHighScoreTable(startRow, highlight);
            }
        }
    }
    SUCCEED();
}

} // namespace
