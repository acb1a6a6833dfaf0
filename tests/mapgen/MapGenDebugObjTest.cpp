/*
 * These tests exercise pellun::MapGenDebugObj, which collects error messages, debug maps, strips
 * and visited positions in memory and can write some of them to the log. The plain tests look at
 * the stored state alone. Those built on the fixture open the log through the bv::LogManager
 * singleton, let the store write to it, then close it and search the file's text. As the log is
 * shared by the whole program, each fixture test shuts it down again, and one plain test relies on
 * no log being open.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LogManager.h"
#include "engine/Vector.h"
#include "mapgen/MapGenDebugObj.h"

namespace {

using pellun::MapGenDebugObj;
using Strip = std::vector<std::string>;

// Starts a fresh log in the test's scratch folder and hands back what was
// written once the test is done with it.
class MapGenLoggedTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test searches a log that
    // never opened.
    void SetUp() override { ASSERT_EQ(bv::LogManager::getInstance().startUp(false), 0); }
    // Tests that call logText have already shut the log down by now, so for them this is a second
    // call. It still matters for a test that ends early, which would otherwise leave the log open
    // for the next one.
    void TearDown() override { bv::LogManager::getInstance().shutDown(); }

    // Closes the log before reading its file, so it belongs after the last logging call of a test.
    // If the file cannot be opened the result is an empty string, and the searches in the tests
    // then fail.
    std::string logText() {
        bv::LogManager::getInstance().shutDown();
        std::ifstream file(bv::LogManager::getInstance().getLogPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST(MapGenDebugObj, QueueKeepsMessagesInOrderWhateverTheDebugMode) {
    MapGenDebugObj store;
    EXPECT_FALSE(store.getDebugMode());
    EXPECT_TRUE(store.errorMessageQueueEmpty());
    store.queueErrorMessage("first");
    store.queueErrorMessage("second");
    // Read twice in a row to show that the getter leaves the queue as it was. The extra
    // parentheses keep the macro from taking the comma inside the braces as an argument separator.
    EXPECT_EQ(store.getErrorMessages(), (Strip{"first", "second"}));
    EXPECT_EQ(store.getErrorMessages(), (Strip{"first", "second"}));
    EXPECT_EQ(store.getErrorMessageQueueSize(), 2);
    EXPECT_FALSE(store.errorMessageQueueEmpty());
    store.setErrorMessages({"replaced"});
    EXPECT_EQ(store.getErrorMessages(), Strip{"replaced"});
    store.clearErrorMessages();
    EXPECT_TRUE(store.errorMessageQueueEmpty());
}

TEST(MapGenDebugObj, StripsCompileIntoOneLinePerWorldColumn) {
    MapGenDebugObj store(true);
    // A world of two columns and three rows, walked row by row.
    for (const Strip& row : {Strip{"##", ".."}, Strip{"@@", "EE"}, Strip{"/\\", "##"}}) {
        for (const std::string& picture : row) {
            store.addToCurrentDebugStrip(picture);
        }
        store.storeCurrentDebugStrip();
        EXPECT_TRUE(store.getCurrentDebugStrip().empty());
    }
    EXPECT_EQ(store.getDebugStripAtIndex(1), (Strip{"@@", "EE"}));
    EXPECT_TRUE(store.getDebugStripAtIndex(-1).empty());
    EXPECT_TRUE(store.getDebugStripAtIndex(3).empty());
    EXPECT_EQ(store.compileDebugStripsIntoMap2(), 0);
    EXPECT_EQ(store.getDebugMap2(), "##@@/\\\n..EE##\n");
}

TEST(MapGenDebugObj, UnequalStripsLeaveMap2Empty) {
    MapGenDebugObj store(true);
    // The old text tells two results apart: compiling with no strips returns 0 and leaves it in
    // place, whereas strips of lengths 2 and 1 return -1 and wipe it.
    store.setDebugMap2("old");
    EXPECT_EQ(store.compileDebugStripsIntoMap2(), 0);
    EXPECT_EQ(store.getDebugMap2(), "old");
    store.setCurrentDebugStrip({"##", "##"});
    store.storeCurrentDebugStrip();
    store.setCurrentDebugStrip({"##"});
    store.storeCurrentDebugStrip();
    EXPECT_EQ(store.compileDebugStripsIntoMap2(), -1);
    EXPECT_EQ(store.getDebugMap2(), "");
}

TEST(MapGenDebugObj, IndexedGettersOutsideTheListsGiveZero) {
    MapGenDebugObj store;
    store.addDebugCoord(bv::Vector(3, 4));
    store.addDebugMapPosition(bv::Vector(1, 2));
    // Only index 0 is filled in either list. The stored components are not zero, so a zero can
    // only come from the out-of-range answer.
    EXPECT_FLOAT_EQ(store.getDebugCoordAtIndex(0).getX(), 3.0f);
    EXPECT_FLOAT_EQ(store.getDebugCoordAtIndex(1).getX(), 0.0f);
    EXPECT_FLOAT_EQ(store.getDebugCoordAtIndex(-1).getY(), 0.0f);
    EXPECT_FLOAT_EQ(store.getDebugMapPositionAtIndex(0).getY(), 2.0f);
    EXPECT_FLOAT_EQ(store.getDebugMapPositionAtIndex(5).getY(), 0.0f);
}

TEST(MapGenDebugObj, ResetEmptiesEverything) {
    MapGenDebugObj store(true);
    store.queueErrorMessage("x");
    store.setDebugMap1("a");
    store.setDebugMap2("b");
    // One strip is stored and a second left pending, so that both the list and the current strip
    // have something to lose in the reset.
    store.addToCurrentDebugStrip("..");
    store.storeCurrentDebugStrip();
    store.addToCurrentDebugStrip("##");
    store.addDebugCoord(bv::Vector(1, 1));
    store.addDebugMapPosition(bv::Vector(1, 1));
    store.reset();
    EXPECT_TRUE(store.getErrorMessages().empty());
    EXPECT_EQ(store.getDebugMap1(), "");
    EXPECT_EQ(store.getDebugMap2(), "");
    EXPECT_TRUE(store.getCurrentDebugStrip().empty());
    EXPECT_TRUE(store.getCurrentDebugStripList().empty());
    EXPECT_TRUE(store.getDebugCoords().empty());
    EXPECT_TRUE(store.getDebugMapPositions().empty());
    // The debug mode is a setting and not collected data, so it survives the reset.
    EXPECT_TRUE(store.getDebugMode());
}

TEST(MapGenDebugObj, DeleteModeIgnoresEveryCall) {
    MapGenDebugObj store(true);
    store.queueErrorMessage("kept");
    store.setDeleteMode();
    store.queueErrorMessage("dropped");
    EXPECT_TRUE(store.getErrorMessages().empty());
    EXPECT_EQ(store.getErrorMessageQueueSize(), 0);
    // In delete mode the answers are fixed and do not describe the queue: size gives 0 while this
    // gives false. Draining likewise returns 0, the same value as a successful drain.
    EXPECT_FALSE(store.errorMessageQueueEmpty());
    EXPECT_FALSE(store.getDebugMode());
    EXPECT_EQ(store.drainErrorMessageQueueToLog(), 0);
    store.setDebugMap1("x");
    EXPECT_EQ(store.getDebugMap1(), "");
}

// This must stay outside the fixture, since it needs the log to be closed. The messages are gone
// even though -1 is returned, so a caller cannot drain again later to recover them.
TEST(MapGenDebugObj, DrainingWithoutALogStillEmptiesTheQueue) {
    MapGenDebugObj store;
    store.queueErrorMessage("lost");
    EXPECT_EQ(store.drainErrorMessageQueueToLog(), -1);
    EXPECT_TRUE(store.errorMessageQueueEmpty());
}

TEST_F(MapGenLoggedTest, DrainWritesEachMessageAsItsOwnEntry) {
    MapGenDebugObj store;
    store.queueErrorMessage("drawLineError: error 0 map empty!");
    // The %s must reach the file unchanged, which shows that a message is treated as text and not
    // as a format string.
    store.queueErrorMessage("percent %s stays as written");
    EXPECT_EQ(store.drainErrorMessageQueueToLog(), 0);
    EXPECT_TRUE(store.errorMessageQueueEmpty());
    const std::string text = logText();
    const auto first = text.find("> drawLineError: error 0 map empty!\n");
    const auto second = text.find("> percent %s stays as written\n");
    // Both positions must exist before they are compared, as npos is the largest value and would
    // distort the order check.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
}

TEST_F(MapGenLoggedTest, LoggingADebugMapEmptiesIt) {
    MapGenDebugObj store(true);
    store.setDebugMap1("");
    store.addToDebugMap1("..##\n");
    store.addToDebugMap1("@@EE\n");
    store.logDebugMap1();
    EXPECT_EQ(store.getDebugMap1(), "");
    store.logDebugMap1();
    store.setDebugMap2("##\n");
    store.logDebugMap2();
    EXPECT_EQ(store.getDebugMap2(), "");
    const std::string text = logText();
    EXPECT_NE(text.find("> debug map 1:\n..##\n@@EE\n\n"), std::string::npos);
    // The second call logs the heading alone.
    EXPECT_NE(text.find("> debug map 1:\n\n"), std::string::npos);
    EXPECT_NE(text.find("> debug map 2:\n##\n\n"), std::string::npos);
}

TEST_F(MapGenLoggedTest, VisitedCoordinatesAreLoggedInOneEntry) {
    MapGenDebugObj store;
    store.setDebugCoords({bv::Vector(4, 1), bv::Vector(6, 2)});
    store.setDebugMapPositions({bv::Vector(2, 1), bv::Vector(3, 2)});
    store.logDebugMapPositionsAndCoords();
    // Position and coordinate are paired by index, with the position printed first although it is
    // the second list set: entry 0 joins position (2, 1) with coordinate (4, 1). The separator
    // also follows the last entry. The store is not in debug mode, and the entry is written all
    // the same.
    EXPECT_NE(logText().find("> visited coords: < coord: 0 map pos:  x:2.000000 y: 1.000000 object "
                             "pos: x: 4.000000 y: 1.000000 >, < coord: 1 map pos:  x:3.000000 y: "
                             "2.000000 object pos: x: 6.000000 y: 2.000000 >, \n"),
              std::string::npos);
}

} // namespace
