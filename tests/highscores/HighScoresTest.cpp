// The high-score table: names, the tolerant reader, ranking and the save.
// Every test runs in the suite's scratch folder and starts without a table file.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game/HighScores.h"

namespace {

namespace fs = std::filesystem;

const std::string TEMP_FILE = HIGH_SCORE_FILE + ".tmp";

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
        fs::remove_all(HIGH_SCORE_FILE, ignored);
        fs::remove_all(TEMP_FILE, ignored);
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
    const struct {
        const char* what;
        std::string content;
        std::vector<ScoreEntry> expected;
    } cases[] = {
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
    };
    for (const auto& c : cases) {
        writeTable(c.content);
        EXPECT_EQ(describe(loadHighScores()), describe(c.expected)) << c.what;
    }
}

TEST_F(HighScores, ReaderSurvivesAHugeLineAndReadsOnPastIt) {
    std::string content(2'000'000, '7');
    content += ",1,1.00\nABC,2,2,2.00\n";
    writeTable(content);
    EXPECT_EQ(describe(loadHighScores()), describe({run(2, 2, 2.0, "ABC")}));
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
    EXPECT_FALSE(fs::exists(TEMP_FILE));
    // What was saved reads back as saved: the rounded time, not the run's own.
    EXPECT_DOUBLE_EQ(loadHighScores().at(2).time, 12.35);
}

TEST_F(HighScores, SaveRewritesAMalformedFileWithOnlyItsValidRows) {
    writeTable("junk\r\n7,1,2.5\r\n\x01\x02\nABC,4,1,9.00\n");
    EXPECT_EQ(submitHighScore(run(5, 0, 1.0, "NEW")), 1);
    EXPECT_EQ(readTable(), "name,seeds,levels,time\n"
                           "---,7,1,2.50\n"
                           "NEW,5,0,1.00\n"
                           "ABC,4,1,9.00\n");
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
    EXPECT_FALSE(fs::exists(TEMP_FILE));
}

TEST_F(HighScores, FailedSaveKeepsTheOldFileAndStillReturnsThePlace) {
    const std::string original = "name,seeds,levels,time\nOLD,3,1,4.00\n";
    writeTable(original);
    // The temporary file cannot be created where a directory stands (this holds for
    // root too, unlike file permissions).
    fs::create_directory(TEMP_FILE);
    EXPECT_EQ(submitHighScore(run(9, 9, 9.0, "NEW")), 0);
    EXPECT_EQ(readTable(), original);
    EXPECT_TRUE(fs::is_directory(TEMP_FILE));

    // With no table at all, a failed save creates nothing.
    fs::remove(HIGH_SCORE_FILE);
    EXPECT_EQ(submitHighScore(run(9, 9, 9.0, "NEW")), 0);
    EXPECT_FALSE(fs::exists(HIGH_SCORE_FILE));
}

TEST_F(HighScores, FailedRenameRemovesTheTemporaryFile) {
    // A non-empty directory in the table's place makes the final rename fail.
    fs::create_directories(HIGH_SCORE_FILE + "/keep");
    EXPECT_EQ(submitHighScore(run(1, 1, 1.0, "NEW")), 0);
    EXPECT_TRUE(fs::is_directory(HIGH_SCORE_FILE + "/keep"));
    EXPECT_FALSE(fs::exists(TEMP_FILE));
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
