// Frame cost with a full map: every tile of the 57 x 30 tile world (the map
// with its border, as the map builder lays it out) holds a tree or a seed,
// about 1,700 objects, plus the owl drawing its status line.
//
// Needs a display and the run folder's files (sprites, font): run it from a
// copy of the run folder, for example
//   cd build/scratch/game && ../../../scripts/with-display.sh ../../bin/frame_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/DisplayManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Hero.h"
#include "game/Seed.h"
#include "game/Tree.h"

namespace {

constexpr int WORLD_TILES_WIDE = 57;
constexpr int WORLD_TILES_HIGH = 30;
constexpr float ORIGIN_X = 2.0F;
constexpr int TILE_WIDTH = 2;
constexpr int OWL_TILE_X = 20;
constexpr int OWL_TILE_Y = 15;

const char* const SPRITES[][2] = {
    {"Resources/Sprites/player.sprite", "hero"}, {"Resources/Sprites/tree.sprite", "tree"},
    {"Resources/Sprites/seed.sprite", "seed"},   {"Resources/Sprites/exit.sprite", "exit"},
    {"Resources/Sprites/enemy.sprite", "enemy"},
};

bv::Vector tilePosition(int x, int y) {
    return bv::Vector(ORIGIN_X + static_cast<float>(TILE_WIDTH * x), static_cast<float>(y));
}

// Fills the world once; the objects stay for every benchmark of the run.
Hero* buildFullMap() {
    Hero* owl = new Hero();
    owl->setPosition(tilePosition(OWL_TILE_X, OWL_TILE_Y));
    for (int x = 0; x < WORLD_TILES_WIDE; ++x) {
        for (int y = 0; y < WORLD_TILES_HIGH; ++y) {
            if (x == OWL_TILE_X && y == OWL_TILE_Y) {
                continue;
            }
            bv::Object* object = nullptr;
            if ((x * 7 + y * 3) % 11 == 0) {
                object = new pellun::Seed();
            } else {
                object = new pellun::Tree();
            }
            object->setPosition(tilePosition(x, y));
            object->setAltitude(0);
        }
    }
    return owl;
}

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

// One hop and back across open ground: each cell of the path is tested
// against every object of the full map.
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
    for (const auto& sprite : SPRITES) {
        bv::ResourceManager::getInstance().loadSprite(sprite[0], sprite[1]);
    }
    Hero* owl = buildFullMap();
    // The hop needs open ground above the owl.
    const bv::Vector above(owl->getPosition().getX(), owl->getPosition().getY() - 1);
    bv::ObjectList blockers = bv::WorldManager::getInstance().getCollisions(owl, above);
    for (int i = 0; i < blockers.getCount(); ++i) {
        delete blockers[i];
    }
    benchmark::RegisterBenchmark("BM_OwlHop", BM_OwlHop, owl)->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.shutDown();
    return 0;
}
