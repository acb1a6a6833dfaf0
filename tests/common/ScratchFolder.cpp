#include "tests/common/ScratchFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// What a test finds in its folder: the run folder's files, as the suite's
// scratch folder holds them.
const char* const RUN_FOLDER_FILES[] = {"Resources", "bv-font.ttf"};

// "Suite.Name/3" becomes "Suite.Name-3": a parameterised test's name holds
// slashes, which a folder name cannot.
std::string folderName(const ::testing::TestInfo& test) {
    std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (char& c : name) {
        if (c == '/') {
            c = '-';
        }
    }
    return name;
}

[[noreturn]] void giveUp(const std::string& what, const std::error_code& error) {
    std::fprintf(stderr, "scratch folder: %s: %s\n", what.c_str(), error.message().c_str());
    std::exit(1);
}

} // namespace

void ScratchFolder::OnTestStart(const ::testing::TestInfo& test) {
    std::error_code error;
    suiteFolder = fs::current_path(error);
    if (error) {
        giveUp("no working directory", error);
    }
    // A name of its own, also when the same test runs in two processes at once
    // (ctest --repeat, or two builds' test runs sharing a tree).
    std::string pattern = (suiteFolder / (folderName(test) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        giveUp("cannot make a folder in " + suiteFolder.string(),
               std::error_code(errno, std::generic_category()));
    }
    testFolder = pattern;
    for (const char* file : RUN_FOLDER_FILES) {
        const fs::path from = suiteFolder / file;
        if (!fs::exists(from, error)) {
            continue;
        }
        fs::copy(from, testFolder / file, fs::copy_options::recursive, error);
        if (error) {
            giveUp("cannot copy " + from.string(), error);
        }
    }
    fs::current_path(testFolder, error);
    if (error) {
        giveUp("cannot enter " + testFolder.string(), error);
    }
}

void ScratchFolder::OnTestEnd(const ::testing::TestInfo& test) {
    std::error_code error;
    fs::current_path(suiteFolder, error);
    if (error) {
        giveUp("cannot go back to " + suiteFolder.string(), error);
    }
    if (test.result()->Failed()) {
        std::printf("The test's files are kept in %s\n", testFolder.string().c_str());
        return;
    }
    fs::remove_all(testFolder, error);
}
