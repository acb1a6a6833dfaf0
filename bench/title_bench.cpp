// Frame time of the title screen's high-score view, which reads the table on
// every frame it draws, and the time of that read alone, with ordinary and hostile things in the
// table's place: no table, a full table, a 64 MB junk line, two rows followed by 200 MB (and two
// more after it, which the reader finds), a FIFO, a link to /dev/zero and a folder. Each of them
// should cost what an ordinary table costs: a file larger than any table is read once and then
// only when it changes, which BM_ReadChangedHugeTable times.
//
// Needs a display and the run folder's files (font, sprites), and writes the
// files it needs in its working directory: run it from a copy of the run
// folder, for example
//   cd build/scratch/game && ../../../scripts/with-display.sh ../../bin/title_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "engine/DisplayManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "game/HighScores.h"
#include "game/TitleScreen.h"

namespace {

namespace fs = std::filesystem;

constexpr int HIGH_SCORES_OPTION = 2;

std::string fullTable() {
    std::string text = "name,seeds,levels,time\n";
    for (int seeds = 20; seeds > 10; --seeds) {
        text += "AAA," + std::to_string(seeds) + ",1,10.00\n";
    }
    return text;
}

void writeTable(const std::string& text) {
    std::ofstream(highScoreFilePath(), std::ios::binary | std::ios::trunc) << text;
}

void removeTable() {
    std::error_code ignored;
    fs::remove_all(highScoreFilePath(), ignored);
}

struct TableCase {
    const char* name;
    std::function<void()> make;
};

const TableCase CASES[] = {
    {"none", [] {}},
    {"full_table", [] { writeTable(fullTable()); }},
    {"junk_line_64MB", [] { writeTable(std::string(64 << 20, 'x')); }},
    // Two rows, so that a reader that stops after the tenth row does not stop
    // early; the 200 MB are a hole, which reads as NUL bytes.
    {"two_rows_then_200MB",
     [] {
         writeTable("name,seeds,levels,time\nAAA,20,1,10.00\nAAA,19,1,10.00\n");
         fs::resize_file(highScoreFilePath(), 200'000'000);
     }},
    {"rows_after_200MB",
     [] {
         writeTable("name,seeds,levels,time\nAAA,20,1,10.00\nAAA,19,1,10.00\n");
         fs::resize_file(highScoreFilePath(), 200'000'000);
         std::ofstream(highScoreFilePath(), std::ios::binary | std::ios::app)
             << "\nAAA,18,1,10.00\nAAA,17,1,10.00\n";
     }},
    {"fifo", [] { ::mkfifo(highScoreFilePath().c_str(), 0600); }},
    {"link_to_dev_zero", [] { fs::create_symlink("/dev/zero", highScoreFilePath()); }},
    {"folder", [] { fs::create_directory(highScoreFilePath()); }},
};

unsigned long long stepCount = 0;

// The whole frame of the frame loop but its sleep: step, world update,
// drawing, and showing the frame.
void BM_TitleHighScores(benchmark::State& state, const TableCase* table) {
    bv::GameManager& game = bv::GameManager::getInstance();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    removeTable();
    table->make();
    auto* title = new TitleScreen();
    title->carryOut(HIGH_SCORES_OPTION);
    for (auto _ : state) {
        bv::EventStep step(stepCount++);
        game.onEvent(&step);
        world.update();
        world.draw();
        display.swapBuffers();
    }
    state.counters["rows"] = static_cast<double>(loadHighScores().size());
    world.markForDelete(title);
    world.update();
    removeTable();
}

// The table's read alone, as every drawing of it does it.
void BM_LoadHighScores(benchmark::State& state, const TableCase* table) {
    removeTable();
    table->make();
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = loadHighScores().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    removeTable();
}

// One whole read of a 200 MB table, as the reader makes it each time the
// file changed: its size alternates by a byte between reads.
void BM_ReadChangedHugeTable(benchmark::State& state) {
    removeTable();
    writeTable("name,seeds,levels,time\nAAA,20,1,10.00\n");
    std::uintmax_t size = 200'000'000;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        size ^= 1;
        fs::resize_file(highScoreFilePath(), size);
        state.ResumeTiming();
        rows = loadHighScores().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    removeTable();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // It replaces the table over and over: never the player's.
    std::error_code ignored;
    if (fs::exists(fs::symlink_status(highScoreFilePath(), ignored))) {
        std::fprintf(stderr,
                     "title_bench: %s is in the working folder; run the benchmark from a copy "
                     "of the run folder without one, so no player's table is touched\n",
                     highScoreFilePath().c_str());
        return 1;
    }
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr,
                     "title_bench: the engine did not start (%s); run it with a display "
                     "from a copy of the run folder\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    for (const TableCase& table : CASES) {
        benchmark::RegisterBenchmark((std::string("BM_TitleHighScores/") + table.name).c_str(),
                                     BM_TitleHighScores, &table)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_LoadHighScores/") + table.name).c_str(),
                                     BM_LoadHighScores, &table)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_ReadChangedHugeTable", BM_ReadChangedHugeTable)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.shutDown();
    return 0;
}
