#include "selftest/GameTests.h"

#include <cstdio>
#include <fstream>

#include "engine/FileLocations.h"
#include "engine/LogManager.h"

namespace {

const char* const RESULTS_FILE = "gametests_results.txt";
const char* const SCORES_FILE = "highscores.csv";
const char* const SCORES_BACKUP = "highscores.csv.testbackup";

bool fileExists(const char* name) {
    std::ifstream in(name);
    return static_cast<bool>(in);
}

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
    // A backup left behind means an earlier self-test was interrupted: the
    // file beside it is the checks' copy, the backup is the player's.
    if (fileExists(SCORES_BACKUP)) {
        std::remove(SCORES_FILE);
        std::rename(SCORES_BACKUP, SCORES_FILE);
    }
    std::rename(SCORES_FILE, SCORES_BACKUP);

    const TestBatch batches[] = {runBatchNormal(), runBatchError(), runBatchEdgeCases()};

    std::remove(SCORES_FILE);
    std::rename(SCORES_BACKUP, SCORES_FILE);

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
