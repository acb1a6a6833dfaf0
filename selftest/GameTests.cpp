#include "selftest/GameTests.h"

#include <cstdio>
#include <vector>

#include "engine/FileLocations.h"
#include "engine/LogManager.h"
#include "game/HighScoresAside.h"

namespace {

const char* const RESULTS_FILE = "gametests_results.txt";

} // namespace

void TestBatch::check(bool ok, const char* description, const std::string& detail) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
    }
    const char* result = ok ? "passed" : "failed";
    bv::LogManager& log = bv::LogManager::getInstance();
    if (log.isStarted()) {
        if (!detail.empty()) {
            log.writeLog("%s", detail.c_str());
        }
        log.writeLog("test: %s result: %s", description, result);
        return;
    }
    if (!detail.empty()) {
        std::printf("%s\n", detail.c_str());
    }
    std::printf("test: %s result: %s\n", description, result);
}

int runGameTests() {
    // The self-test keeps every file it writes (log, results, its high-score
    // tables) in the working directory, even when the game it tests is an
    // installed copy that would write to the player's folders.
    bv::FileLocations::getInstance().setWriteFolder(".");
    std::remove(RESULTS_FILE);
    std::vector<TestBatch> batches;
    {
        // The player's table waits in highscores.csv.testbackup, locked, while
        // the checks write their own; one that an interrupted self-test left
        // there is put back first.
        const HighScoresAside aside;
        if (!aside.isHeld()) {
            std::printf("testing not started! the high-score table could not be set aside: %s\n",
                        aside.getError().c_str());
            std::fflush(stdout);
            return 1;
        }
        batches = {runBatchNormal(), runBatchError(), runBatchEdgeCases()};
    }

    int passed = 0;
    int failed = 0;
    bv::LogManager& log = bv::LogManager::getInstance();
    log.startUp(true);
    log.setFlush(true);
    for (const TestBatch& batch : batches) {
        if (batch.failed == 0) {
            log.writeLog("suite passed: %s", batch.name);
        } else {
            log.writeLog("suite failed: %s failures: %d", batch.name, batch.failed);
        }
        passed += batch.passed;
        failed += batch.failed;
    }
    log.writeLog("game tests: %d passed, %d failed", passed, failed);
    log.shutDown();

    if (std::FILE* results = std::fopen(RESULTS_FILE, "w")) {
        std::fprintf(results, "%d %d\n", passed + failed, failed);
        std::fclose(results);
    }
    std::printf("testing complete! %d passed, %d failed\ntesting log saved to brevane.log\n",
                passed, failed);
    std::fflush(stdout);
    return failed;
}
