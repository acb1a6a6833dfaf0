#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/LogManager.h"

// The files a fuzz target reads and writes (the input file, highscores.csv,
// brevane.log) live in a private scratch folder, so a run never touches the
// folder it was started from, where libFuzzer keeps its corpus and crash
// files. The target steps into the folder only for its own calls.
class FuzzScratch {
public:
    FuzzScratch(const char* name) {
        // Memory-backed when available: the high-score save syncs every write.
        const char* base = std::getenv("BREVANE_FUZZ_SCRATCH");
        if (base == nullptr) {
            base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        }
        std::string pattern = std::string(base) + "/brevane-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("fuzz scratch folder");
            std::abort();
        }
        dir = pattern;
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) {
            std::perror("fuzz working folder");
            std::abort();
        }
        home = cwd;
        // libFuzzer ends with exit(); the folder goes with the process.
        folders().push_back(dir);
        static const bool cleanupRegistered = std::atexit(removeFolders) == 0;
        (void)cleanupRegistered;
    }

    void enter() const {
        if (chdir(dir.c_str()) != 0) {
            std::abort();
        }
    }
    void leave() const {
        if (chdir(home.c_str()) != 0) {
            std::abort();
        }
    }
    std::string path(const char* file) const { return dir + "/" + file; }

    // The log grows by an entry per input; starting it afresh every so many
    // inputs (append false truncates) keeps it small over millions of runs.
    void restartLogEvery(unsigned long runs) {
        if (++count % runs != 1 && runs != 1) {
            return;
        }
        bv::LogManager& log = bv::LogManager::getInstance();
        log.shutDown();
        if (log.startUp(false) != 0) {
            std::fprintf(stderr, "fuzz: log did not start in %s\n", dir.c_str());
            std::abort();
        }
    }

private:
    static std::vector<std::string>& folders() {
        static std::vector<std::string> list;
        return list;
    }
    static void removeFolders() {
        // The log manager, made after this was registered, is already gone
        // and has closed its file.
        std::error_code ignored;
        for (const std::string& folder : folders()) {
            std::filesystem::remove_all(folder, ignored);
        }
    }

    std::string dir;
    std::string home;
    unsigned long count = 0;
};
