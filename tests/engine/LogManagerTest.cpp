/*
 * Checks the log by what ends up on disk: the tests drive the one LogManager through start-up,
 * writing and shut-down, then read the file back and match its banners, line prefixes and
 * numbering. As the manager is shared by the whole process, the fixture stops it before and after
 * each test. The file is found through getLogPath(), since the manager may have moved to a second
 * name when the first was locked. Tests about opening the file work with real directories and
 * locks in the current directory.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/LogManager.h"

namespace {

using bv::LogManager;

// Opens the file afresh by the path the manager reports now, so it sees just what has reached the
// file, not what a running log still buffers. Binary mode keeps the line ends as written. A file
// that cannot be opened reads as an empty string.
std::string readLog() {
    std::ifstream in(bv::LogManager::getInstance().getLogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline does not add an empty entry: text ending in "\n\n" gives one empty last line,
// not two. The line counts below rely on this.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The groups are 1 the line number, 2 the current time, 3 the time since the start and 4 the
// message. The tests use it with regex_match, so anything before the prefix fails the line.
const std::regex
    LINE(R"(<log number: (\d+) current time nanoseconds: (\d+) ns since start: (\d+)> (.*))");
const std::regex TIME_BANNER(R"(---current time nanoseconds: [1-9]\d*---)");

class LogManagerTest : public ::testing::Test {
protected:
    // An earlier test may have left the shared manager running, and startUp() refuses while it
    // runs, so stop it first.
    void SetUp() override { logKeeper.shutDown(); }
    void TearDown() override {
        logKeeper.shutDown();
        // Flushing is switched off again so that the test that turns it on does not change how
        // later ones write.
        logKeeper.setFlush(false);
    }
    LogManager& logKeeper = LogManager::getInstance();
};

TEST_F(LogManagerTest, WritesBannersAndNumberedLines) {
    EXPECT_EQ(logKeeper.getType(), "LogManager");
    ASSERT_EQ(logKeeper.startUp(false), 0);
    EXPECT_TRUE(logKeeper.isStarted());
    // The result counts the characters of the formatted message, without prefix or line end:
    // "seeds: 42" is 9, and "two\nrows" is 8 with its inner newline.
    EXPECT_EQ(logKeeper.writeLog("seeds: %d", 42), 9);
    EXPECT_EQ(logKeeper.writeLog("plain text"), 10);
    EXPECT_EQ(logKeeper.writeLog("two\nrows"), 8);
    logKeeper.shutDown();
    EXPECT_FALSE(logKeeper.isStarted());

    const std::vector<std::string> lines = splitLines(readLog());
    // Ten lines: a blank, the start banner and its time, four rows from three messages, then the
    // closing time, the end banner and a blank.
    ASSERT_EQ(lines.size(), 10u) << readLog();
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "---brevane log start---");
    EXPECT_TRUE(std::regex_match(lines[2], TIME_BANNER)) << lines[2];
    const std::string messages[] = {"seeds: 42", "plain text", "two"};
    long long previousTime = 0;
    for (int i = 0; i < 3; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[3 + i], match, LINE)) << lines[3 + i];
        EXPECT_EQ(std::stoull(match[1]), static_cast<unsigned long long>(i));
        EXPECT_EQ(match[4], messages[i]);
        const long long now = std::stoll(match[2]);
        // Equal times are accepted, because two writes may fall within one tick of the clock.
        EXPECT_GE(now, previousTime);
        previousTime = now;
    }
    EXPECT_EQ(lines[6], "rows"); // only the first row of a message has the prefix
    EXPECT_TRUE(std::regex_match(lines[7], TIME_BANNER)) << lines[7];
    EXPECT_EQ(lines[8], "---brevane log end---");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(readLog().substr(readLog().size() - 2), "\n\n");
}

TEST_F(LogManagerTest, WritingWhileStoppedChangesNothing) {
    EXPECT_EQ(logKeeper.writeLog("too early"), -1);
    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.writeLog("during");
    logKeeper.shutDown();
    // Taken after the shut-down, when the end banner is written, so that any byte added by the
    // late call makes the two texts differ.
    const std::string before = readLog();
    EXPECT_EQ(logKeeper.writeLog("too late"), -1);
    EXPECT_EQ(readLog(), before);
}

TEST_F(LogManagerTest, SecondStartUpIsRefusedAndNumberingGoesOn) {
    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.writeLog("first");
    // Refused in both modes, without touching the open file: a truncation would lose "first", and
    // a restart would set the numbering back to 0.
    EXPECT_EQ(logKeeper.startUp(false), -1);
    EXPECT_EQ(logKeeper.startUp(true), -1);
    logKeeper.writeLog("second");
    logKeeper.shutDown();
    const std::string text = readLog();
    EXPECT_NE(text.find("<log number: 0 "), std::string::npos);
    EXPECT_NE(text.find("<log number: 1 "), std::string::npos);
    EXPECT_NE(text.find("> first\n"), std::string::npos);
    EXPECT_NE(text.find("> second\n"), std::string::npos);
    // The first and the last place of the banner are the same, so it occurs once and the refused
    // calls wrote none.
    EXPECT_EQ(text.find("---brevane log start---"), text.rfind("---brevane log start---"));
}

TEST_F(LogManagerTest, AppendKeepsEarlierRunsAndTruncateDoesNot) {
    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.writeLog("run one");
    logKeeper.shutDown();
    ASSERT_EQ(logKeeper.startUp(true), 0);
    logKeeper.writeLog("run two");
    logKeeper.shutDown();

    // Below, the search for number 0 begins at "run one", past the prefix of that line, so the 0
    // it finds has to belong to the second run.
    std::string text = readLog();
    EXPECT_NE(text.find("> run one\n"), std::string::npos);
    // The next run's lines number from 0 again.
    EXPECT_NE(text.find("<log number: 0 ", text.find("run one")), std::string::npos);
    // Of the three newlines, the first ends the banner, the second is the blank line closing a run
    // and the third is the blank line opening the next.
    EXPECT_NE(text.find("---brevane log end---\n\n\n---brevane log start---\n"), std::string::npos);

    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.writeLog("run three");
    logKeeper.shutDown();
    text = readLog();
    EXPECT_EQ(text.find("run one"), std::string::npos);
    EXPECT_EQ(text.find("run two"), std::string::npos);
    EXPECT_NE(text.find("> run three\n"), std::string::npos);
    EXPECT_TRUE(text.starts_with("\n---brevane log start---\n"));
}

TEST_F(LogManagerTest, FlushSettingMakesEachLineVisibleAtOnce) {
    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.setFlush(true);
    logKeeper.writeLog("visible now");
    // Read while the log is still open: a shut-down before this would write out the buffer and
    // prove nothing about the setting.
    EXPECT_NE(readLog().find("> visible now\n"), std::string::npos);
}

TEST_F(LogManagerTest, UnwritableFileRefusesToStart) {
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path sandbox = home / "log-sandbox";
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(sandbox);
    // A directory where the file should be cannot be opened for writing.
    std::filesystem::create_directories(sandbox / bv::LOGFILE_NAME);
    // The log's name is relative, so changing the current directory is what leads startUp() to the
    // blocked path.
    std::filesystem::current_path(sandbox);
    const int result = logKeeper.startUp(false);
    const bool started = logKeeper.isStarted();
    const int written = logKeeper.writeLog("nowhere");
    // Go home before removing the sandbox, so that the directory being deleted is not the current
    // one. The results wait in locals until this is done.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(sandbox);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(started);
    EXPECT_EQ(written, -1);
}

// A copy that finds the log locked by another running copy writes a log of
// its own beside it, says so on standard error, and leaves the other one's
// alone; started again, it goes on with its own.
TEST_F(LogManagerTest, ACopyThatFindsTheLogInUseWritesALogOfItsOwn) {
    const std::string others = "another copy's lines\n";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the lock is taken.
    std::ofstream(bv::LOGFILE_NAME, std::ios::binary) << others;
    // A flock lock belongs to the open file description, not to the process, so this separate open
    // conflicts with the manager's own even though both live in one process. LOCK_NB makes a lock
    // held elsewhere fail the test at once instead of hanging it.
    const int otherCopy = ::open(bv::LOGFILE_NAME, O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(otherCopy, LOCK_EX | LOCK_NB), 0);

    ::testing::internal::CaptureStderr();
    // Started in truncating mode on purpose: the lock has to be noticed before anything is cut, or
    // the other copy's lines would be gone.
    ASSERT_EQ(logKeeper.startUp(false), 0);
    logKeeper.writeLog("this copy");
    logKeeper.shutDown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "brevane: brevane.log is another copy's log; this copy writes its log to "
              "brevane.2.log\n");
    EXPECT_EQ(logKeeper.getLogPath(), "brevane.2.log");

    ::testing::internal::CaptureStderr();
    // Appending this time, so both messages must be found in the second file at the end. The
    // notice is not repeated.
    ASSERT_EQ(logKeeper.startUp(true), 0);
    logKeeper.writeLog("this copy again");
    logKeeper.shutDown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "said once";
    EXPECT_EQ(logKeeper.getLogPath(), "brevane.2.log");

    std::ifstream first(bv::LOGFILE_NAME, std::ios::binary);
    // Compared as a whole, so neither a banner nor a lost byte in the other copy's log goes
    // unnoticed.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), others);
    const std::string own = readLog();
    EXPECT_NE(own.find("> this copy\n"), std::string::npos);
    EXPECT_NE(own.find("> this copy again\n"), std::string::npos);
    ::close(otherCopy);
    std::filesystem::remove("brevane.2.log");
}

// Taking a number and writing the line have to be one step for the threads. If another thread
// could come between them, lines would mix or stand out of numerical order.
TEST_F(LogManagerTest, TwoThreadsWriteWholeLinesWithExactNumbers) {
    ASSERT_EQ(logKeeper.startUp(false), 0);
    constexpr int PER_THREAD = 3000;
    auto writer = [this](char name) {
        for (int i = 0; i < PER_THREAD; ++i) {
            logKeeper.writeLog("thread %c line %d padding-to-make-the-line-longer", name, i);
        }
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    // Both writers must finish before the shut-down, because a write to a stopped log returns -1
    // and its line would be missing.
    a.join();
    b.join();
    logKeeper.shutDown();

    const std::vector<std::string> lines = splitLines(readLog());
    // The 6 are the blank, banner and time lines, three at each end of the file, which makes 6006
    // lines in all.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * PER_THREAD + 6));
    const std::regex message(R"(thread ([AB]) line (\d+) padding-to-make-the-line-longer)");
    // The next line expected from each thread. How the two interleave is left open, but each
    // thread's own lines must appear in the order it wrote them.
    int next[2] = {0, 0};
    for (int i = 0; i < 2 * PER_THREAD; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(3 + i)];
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, LINE)) << line;
        // Messages start at index 3, after the opening lines, and the number must equal the
        // position: no gap, no duplicate, no swap.
        ASSERT_EQ(std::stoi(match[1]), i);
        const std::string text = match[4];
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, message)) << line;
        const int thread = parts[1] == "A" ? 0 : 1;
        ASSERT_EQ(std::stoi(parts[2]), next[thread]);
        ++next[thread];
    }
    EXPECT_EQ(next[0], PER_THREAD);
    EXPECT_EQ(next[1], PER_THREAD);
}

} // namespace
