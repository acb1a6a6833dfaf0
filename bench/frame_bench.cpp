// Frame cost with a full map (bench/full_map.h): the CPU side of a frame, the
// flush and swap of the window, and one hop of the owl.
//
// Needs a display and the run folder's files (sprites, font): run it from a
// copy of the run folder, for example
//   cd build/scratch/game && ../../../scripts/with-display.sh ../../bin/frame_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/DisplayManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/WorldManager.h"
#include "full_map.h"

namespace {

unsigned long long stepCount = 0;

// What the frame loop does on the CPU before the frame is shown: the step
// event, the world update, and drawing every object into the vertex array.
void BM_FrameCpu(benchmark::State& state) {
    bv::GameManager& game = bv::GameManager::getInstance();
    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    for (auto _ : state) {
        bv::EventStep step(stepCount++);
        game.onEvent(&step);
        world.update();
        world.draw();
        state.PauseTiming();
        display.clear();
        state.ResumeTiming();
    }
    state.counters["objects"] = world.AllObjectsCount();
}
BENCHMARK(BM_FrameCpu)->Unit(benchmark::kMillisecond);

// Handing the queued characters to the window and showing the frame.
void BM_FlushAndSwap(benchmark::State& state) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    std::size_t queued = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.draw();
        queued = display.getQueuedVertexCount();
        state.ResumeTiming();
        display.swapBuffers();
    }
    state.counters["vertices"] = static_cast<double>(queued);
}
BENCHMARK(BM_FlushAndSwap)->Unit(benchmark::kMillisecond);

// One hop and back across open ground, with every object of the full map in
// the world to look at along the way.
void BM_OwlHop(benchmark::State& state, Hero* owl) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::Vector start = owl->getPosition();
    const bv::Vector away(start.getX(), start.getY() - 1);
    for (auto _ : state) {
        world.moveObject(owl, away);
        world.moveObject(owl, start);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        std::fprintf(stderr,
                     "frame_bench: the engine did not start (%s); run it with a display "
                     "from a copy of the run folder\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    Hero* owl = fullmap::build();
    benchmark::RegisterBenchmark("BM_OwlHop", BM_OwlHop, owl)->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.shutDown();
    return 0;
}
