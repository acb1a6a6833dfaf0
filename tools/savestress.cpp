// Helper of scripts/test-killsave.sh, which kills it at random moments to
// show that a save of the high-score table is never half done.
//
//   savestress --save DIR      writes the starting table (ten "OLD" rows) in
//                              DIR, creates DIR/saving, then saves runs into the
//                              table until killed; each run beats every row, so
//                              each save changes the file
//   savestress --check DIR     exits 0 and prints how many saves finished when
//                              DIR's table is the starting one or one that a
//                              series of those saves leaves behind, whole;
//                              otherwise prints why and exits 1
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/HighScores.h"

namespace {

constexpr int TABLE_ROWS = 10;
constexpr int FIRST_NEW_SEEDS = 1000;

std::string oldRow(int i) {
    return "OLD," + std::to_string(100 - i) + ",2,10.50";
}

std::string newRow(int seeds) {
    return "NEW," + std::to_string(seeds) + ",1,1.25";
}

int prepare() {
    std::FILE* file = std::fopen(HIGH_SCORE_FILE.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    std::fputs("name,seeds,levels,time\n", file);
    for (int i = 0; i < TABLE_ROWS; ++i) {
        std::fprintf(file, "%s\n", oldRow(i).c_str());
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

int saveForever() {
    if (prepare() != 0) {
        std::fprintf(stderr, "savestress: could not write the starting table\n");
        return 1;
    }
    // Tells the killing script that start-up is over and saving begins.
    if (std::FILE* started = std::fopen("saving", "wb")) {
        std::fclose(started);
    }
    for (int seeds = FIRST_NEW_SEEDS;; ++seeds) {
        ScoreEntry run;
        run.seeds = seeds;
        run.levels = 1;
        run.time = 1.25;
        run.name = "NEW";
        if (submitHighScore(run) != 0) {
            std::fprintf(stderr, "savestress: run %d did not take the first place\n", seeds);
            return 1;
        }
    }
}

int fail(const std::string& why) {
    std::printf("savestress: %s\n", why.c_str());
    return 1;
}

// The file, read strictly: every byte must belong to the table.
int check() {
    std::FILE* file = std::fopen(HIGH_SCORE_FILE.c_str(), "rb");
    if (file == nullptr) {
        return fail("the table is gone");
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    if (text.empty() || text.back() != '\n') {
        return fail("the table does not end with a whole line");
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.front() != "name,seeds,levels,time") {
        return fail("the header is \"" + lines.front() + "\"");
    }
    const int rows = static_cast<int>(lines.size()) - 1;
    if (rows != TABLE_ROWS) {
        return fail("the table has " + std::to_string(rows) + " rows");
    }
    // The newest runs on top, best (latest) first, then the starting rows
    // that are left, in their order.
    int newRows = 0;
    while (newRows < rows && lines[1 + newRows].rfind("NEW,", 0) == 0) {
        ++newRows;
    }
    int latest = FIRST_NEW_SEEDS - 1;
    if (newRows > 0) {
        latest = std::atoi(lines[1].c_str() + 4);
        for (int i = 0; i < newRows; ++i) {
            if (lines[1 + i] != newRow(latest - i) || latest - i < FIRST_NEW_SEEDS) {
                return fail("row " + std::to_string(i + 1) + " is \"" + lines[1 + i] + "\"");
            }
        }
    }
    for (int i = newRows; i < rows; ++i) {
        if (lines[1 + i] != oldRow(i - newRows)) {
            return fail("row " + std::to_string(i + 1) + " is \"" + lines[1 + i] + "\"");
        }
    }
    if (static_cast<int>(loadHighScores().size()) != rows) {
        return fail("the game reads a different number of rows");
    }
    // How many saves had finished.
    std::printf("%d\n", latest - FIRST_NEW_SEEDS + 1);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: savestress --save|--check DIR\n");
        return 2;
    }
    if (chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "--save") {
        return saveForever();
    }
    if (mode == "--check") {
        return check();
    }
    std::fprintf(stderr, "usage: savestress --save|--check DIR\n");
    return 2;
}
