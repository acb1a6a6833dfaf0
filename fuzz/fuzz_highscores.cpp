// Feeds arbitrary "highscores.csv" contents to the high-score table, then ranks
// and saves a run decoded from the same input, and checks that the saved file
// is the old table with the run in its place.
//
// Input: the file's bytes, optionally followed by a NUL byte and the run:
// seeds (4 bytes), levels (4), time (8, the raw double, so NaN, infinities
// and negative zero come up) and three name bytes. Missing run bytes are zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "fuzz/FuzzScratch.h"
#include "game/HighScores.h"

namespace {

FuzzScratch* scratch = nullptr;

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string readFile(const char* name) {
    std::string text;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return text;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    check(file != nullptr);
    check(std::fwrite(data, 1, size, file) == size);
    check(std::fclose(file) == 0);
}

ScoreEntry decodeRun(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[19] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    ScoreEntry run;
    std::memcpy(&run.seeds, bytes, 4);
    std::memcpy(&run.levels, bytes + 4, 4);
    std::memcpy(&run.time, bytes + 8, 8);
    run.name.assign(reinterpret_cast<const char*>(bytes + 16), 3);
    return run;
}

bool isWellFormed(const ScoreEntry& entry) {
    return entry.seeds >= 0 && entry.levels >= 0 && std::isfinite(entry.time) &&
           entry.time >= 0.0 && (isValidHighScoreName(entry.name) || entry.name == "---");
}

// The time a row holds after a save and a reload: two decimals.
double savedTime(double time) {
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", time + 0.0);
    return std::strtod(text, nullptr);
}

// A save's temporary file beside the table ("highscores.csv.tmp...").
bool temporaryFileLeft() {
    DIR* dir = opendir(".");
    check(dir != nullptr);
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        found = found || std::strncmp(entry->d_name, "highscores.csv.tmp", 18) == 0;
    }
    closedir(dir);
    return found;
}

bool sameRow(const ScoreEntry& saved, const ScoreEntry& expected) {
    return saved.seeds == expected.seeds && saved.levels == expected.levels &&
           saved.name == expected.name && saved.time == savedTime(expected.time);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = new FuzzScratch("highscores");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* end = data + size;
    const std::uint8_t* separator = data;
    while (separator < end && *separator != 0) {
        ++separator;
    }
    const std::size_t fileSize = static_cast<std::size_t>(separator - data);
    const ScoreEntry run =
        separator < end ? decodeRun(separator + 1, static_cast<std::size_t>(end - separator - 1))
                        : ScoreEntry{};

    scratch->enter();
    writeFile("highscores.csv", data, fileSize);

    const std::vector<ScoreEntry> before = loadHighScores();
    check(before.size() <= 10);
    for (const ScoreEntry& entry : before) {
        check(isWellFormed(entry));
    }

    const std::string oldFile = readFile("highscores.csv");
    const int rank = rankHighScore(run);
    check(rank >= -1 && rank <= static_cast<int>(before.size()) && rank < 10);
    const int place = submitHighScore(run);
    check(place == rank);

    const std::string newFile = readFile("highscores.csv");
    if (place < 0) {
        // A refused run writes nothing.
        check(newFile == oldFile);
    } else {
        ScoreEntry inserted = run;
        if (!isValidHighScoreName(inserted.name)) {
            inserted.name = "---";
        }
        std::vector<ScoreEntry> expected = before;
        expected.insert(expected.begin() + place, inserted);
        if (expected.size() > 10) {
            expected.resize(10);
        }
        const std::vector<ScoreEntry> after = loadHighScores();
        check(after.size() == expected.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            check(sameRow(after[i], expected[i]));
        }
        // The saved file is exactly a header and the rows: nothing skipped on
        // reading it back.
        std::size_t lines = 0;
        for (char c : newFile) {
            lines += c == '\n' ? 1 : 0;
        }
        check(lines == after.size() + 1);
        check(newFile.rfind("name,seeds,levels,time\n", 0) == 0);
    }
    check(!temporaryFileLeft());
    scratch->leave();
    return 0;
}
