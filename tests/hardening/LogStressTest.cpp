// The log under its two writers: the map generator's worker logging whole
// plans in debug mode while the frame thread logs its own lines.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/LogManager.h"
#include "game/Levels.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"

namespace {

const std::regex
    ENTRY_HEAD(R"(<log number: (\d+) current time nanoseconds: (\d+) ns since start: (\d+)> (.*))");
const std::regex FRAME_LINE(R"(frame line (\d+) of the main thread)");
const std::regex TIME_BANNER(R"(---current time nanoseconds: \d+---)");

std::vector<std::string> readLogLines() {
    std::ifstream file(bv::LogManager::getInstance().getLogPath(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A row of a debug map: two characters per tile, only tile pictures.
bool isPlanRow(const std::string& line, std::size_t width) {
    if (line.size() != 2 * width) {
        return false;
    }
    for (std::size_t i = 0; i < line.size(); i += 2) {
        const std::string tile = line.substr(i, 2);
        if (tile != ".." && tile != "##" && tile != "@@" && tile != "/\\" && tile != "EE") {
            return false;
        }
    }
    return true;
}

TEST(LogStress, WorkerDebugMapsAndFrameLinesStayWhole) {
    constexpr int PLANS = 150;
    bv::LogManager& log = bv::LogManager::getInstance();
    log.shutDown();
    ASSERT_EQ(log.startUp(false), 0);
    log.setFlush(true); // as the game runs: every line reaches the file at once

    pellun::MapGenConfig config = makeMapConfig();
    config.setGenDebugMode(true);
    const std::size_t width = static_cast<std::size_t>(config.getMapWidth());
    const std::size_t height = static_cast<std::size_t>(config.getMapHeight());

    // The worker's body is generateMap on its own thread, as the builder runs it.
    pellun::MapBuilder builder;
    std::atomic<bool> workerDone(false);
    int plans = 0;
    std::thread worker([&] {
        for (int seed = 1; seed <= PLANS; ++seed) {
            config.setRandomSeed(seed);
            builder.prepareGeneration(config);
            builder.generateMap();
            if (builder.getCurrentMode() == pellun::GenerationStages::WAITING_FOR_THREAD_EXIT) {
                ++plans;
            }
        }
        workerDone.store(true);
    });
    int frameLines = 0;
    while (!workerDone.load() || frameLines < 1000) {
        log.writeLog("frame line %d of the main thread", frameLines);
        ++frameLines;
    }
    worker.join();
    log.setFlush(false);
    log.shutDown();
    ASSERT_EQ(plans, PLANS);

    const std::vector<std::string> lines = readLogLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "---brevane log start---");
    EXPECT_TRUE(std::regex_match(lines[2], TIME_BANNER)) << lines[2];
    const std::size_t end = lines.size() - 3;
    EXPECT_TRUE(std::regex_match(lines[end], TIME_BANNER)) << lines[end];
    EXPECT_EQ(lines[end + 1], "---brevane log end---");
    EXPECT_EQ(lines[end + 2], "");

    unsigned long long nextNumber = 0;
    unsigned long long lastTime = 0;
    int nextFrameLine = 0;
    int debugMaps = 0;
    std::size_t i = 3;
    while (i < end) {
        std::smatch head;
        ASSERT_TRUE(std::regex_match(lines[i], head, ENTRY_HEAD))
            << "line " << i << " is not an entry: " << lines[i];
        ASSERT_EQ(std::stoull(head[1]), nextNumber) << "line " << i;
        ++nextNumber;
        // Whole entries in file order carry readings in clock order.
        const unsigned long long time = std::stoull(head[2]);
        ASSERT_GE(time, lastTime) << "line " << i;
        lastTime = time;
        const std::string message = head[4];
        std::smatch frame;
        if (std::regex_match(message, frame, FRAME_LINE)) {
            ASSERT_EQ(std::stoi(frame[1]), nextFrameLine) << "line " << i;
            ++nextFrameLine;
            ++i;
            continue;
        }
        // Otherwise a debug map: its title, the plan's rows and the empty
        // line of the map's own last line break.
        ASSERT_EQ(message, "debug map 1:") << "line " << i;
        ASSERT_LE(i + height + 1, end) << "debug map cut short at line " << i;
        for (std::size_t row = 1; row <= height; ++row) {
            ASSERT_TRUE(isPlanRow(lines[i + row], width))
                << "line " << i + row << ": " << lines[i + row];
        }
        ASSERT_EQ(lines[i + height + 1], "") << "line " << i + height + 1;
        ++debugMaps;
        i += height + 2;
    }
    EXPECT_EQ(nextFrameLine, frameLines);
    EXPECT_EQ(debugMaps, PLANS);
}

} // namespace
