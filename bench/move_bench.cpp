// The cost of WorldManager::moveObject with a thousand objects in the world:
// moves of a thousand, a million and a billion cells, along a row and
// diagonally, with and without a hard object at the far end; a soft mover
// passing through a row of a hundred objects; walks that stick where the
// float cursor can no longer advance; and a move by velocity through the
// world update.
//
// Needs no display and no files: the world and event managers run alone.
//   build/bin/move_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/Box.h"
#include "engine/EventManager.h"
#include "engine/Object.h"
#include "engine/WorldManager.h"

namespace {

constexpr int OBJECTS = 1000;
constexpr int ROW_OBJECTS = 100;
constexpr int PATH_ROW = 250;    // the mover's row, kept clear
constexpr int CROWDED_ROW = 100; // a row with an object every fifth cell

bv::Object* makeObject(bv::Vector at, bv::Box box, bv::Solidness solidness) {
    auto* object = new bv::Object();
    object->setPosition(at);
    object->setBox(box);
    object->setSolidness(solidness);
    return object;
}

bv::Object* makeCell(bv::Vector at, bv::Solidness solidness) {
    return makeObject(at, bv::Box(bv::Vector(0, 0), 1, 1), solidness);
}

// Hard cells over the world box, clear of the mover's row and of the diagonal
// from its start, with a row of hard cells that a soft mover passes through;
// a thousand objects in all.
void buildWorld() {
    for (int i = 1; i <= ROW_OBJECTS; ++i) {
        makeCell(bv::Vector(static_cast<float>(5 * i), static_cast<float>(CROWDED_ROW)), bv::HARD);
    }
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(0, 499);
    for (int placed = ROW_OBJECTS; placed < OBJECTS;) {
        const int x = coordinate(random);
        const int y = coordinate(random);
        if (y != PATH_ROW && y != CROWDED_ROW && std::abs(y - PATH_ROW - x) > 3) {
            makeCell(bv::Vector(static_cast<float>(x), static_cast<float>(y)), bv::HARD);
            ++placed;
        }
    }
}

const bv::Vector START(0, static_cast<float>(PATH_ROW));

bv::Vector target(long long cells, bool diagonal) {
    const float distance = static_cast<float>(cells);
    return START + (diagonal ? bv::Vector(distance, distance) : bv::Vector(distance, 0));
}

// A hard object around the target, wide enough to have width where floats
// are 64 apart, so the mover is blocked at the far end of its move.
bv::Object* obstacleAt(bv::Vector where) {
    return makeObject(where, bv::Box(bv::Vector(-64, -64), 129, 129), bv::HARD);
}

// Arguments: cells, diagonal (0 or 1), obstacle at the far end (0 or 1).
void BM_Move(benchmark::State& state) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bool diagonal = state.range(1) != 0;
    const bv::Vector where = target(state.range(0), diagonal);
    bv::Object* obstacle = state.range(2) != 0 ? obstacleAt(where) : nullptr;
    bv::Object* mover = makeCell(START, bv::HARD);
    int result = 0;
    for (auto _ : state) {
        mover->setPosition(START);
        result = world.moveObject(mover, where);
    }
    state.counters["blocked"] = result == -1 ? 1 : 0;
    delete mover;
    delete obstacle;
}
BENCHMARK(BM_Move)
    ->ArgsProduct({{1000, 1000000, 1000000000}, {0, 1}, {0, 1}})
    ->ArgNames({"cells", "diagonal", "obstacle"})
    ->Unit(benchmark::kMicrosecond);

// A soft mover through the crowded row: a hundred steps hand out collisions,
// and what lies ahead is looked at again after each of them.
void BM_SoftMoverThroughARow(benchmark::State& state) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bv::Vector start(0, static_cast<float>(CROWDED_ROW));
    const bv::Vector where(static_cast<float>(state.range(0)), static_cast<float>(CROWDED_ROW));
    bv::Object* mover = makeCell(start, bv::SOFT);
    for (auto _ : state) {
        mover->setPosition(start);
        world.moveObject(mover, where);
    }
    delete mover;
}
BENCHMARK(BM_SoftMoverThroughARow)
    ->Arg(1000)
    ->Arg(1000000000)
    ->ArgName("cells")
    ->Unit(benchmark::kMicrosecond);

// Moves whose cursor can no longer advance, each with a soft object where
// the walk sticks: a move of 3e19 cells (its squared length overflows the
// float) and one from x = 2^24, where x + 1 rounds back to x. Each walk ends
// where it stuck, so what lies there hears of it once; they used to deliver
// a collision at every one of up to two billion steps on the spot.
void BM_StuckWalk(benchmark::State& state) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    const bool overflowing = state.range(0) == 0;
    constexpr float STUCK = 16777216.0f;
    const bv::Vector start = overflowing ? START : bv::Vector(STUCK, START.getY());
    const bv::Vector where = overflowing ? bv::Vector(3e19f, START.getY())
                                         : bv::Vector(STUCK + 1073741824.0f, START.getY());
    const bv::Box square(bv::Vector(0, 0), 4, 4);
    bv::Object* atStart = makeObject(start, square, bv::SOFT);
    bv::Object* whereStuck = makeObject(bv::Vector(STUCK, START.getY()), square, bv::SOFT);
    bv::Object* mover = makeObject(start, square, bv::SOFT);
    for (auto _ : state) {
        mover->setPosition(start);
        world.moveObject(mover, where);
    }
    delete mover;
    delete whereStuck;
    delete atStart;
}
BENCHMARK(BM_StuckWalk)->Arg(0)->Arg(1)->ArgName("from_2^24")->Unit(benchmark::kMicrosecond);

// A velocity of that many cells a frame, moved by the world update.
void BM_MoveByVelocity(benchmark::State& state) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::Object* mover = makeCell(START, bv::HARD);
    mover->setVelocity(bv::Vector(static_cast<float>(state.range(0)), 0));
    for (auto _ : state) {
        mover->setPosition(START);
        world.update();
    }
    delete mover;
}
BENCHMARK(BM_MoveByVelocity)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(1000000000)
    ->ArgName("cells")
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::EventManager& events = bv::EventManager::getInstance();
    if (world.startUp() != 0 || events.startUp() != 0) {
        std::fprintf(stderr, "move_bench: the world or event manager did not start\n");
        return 1;
    }
    buildWorld();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.shutDown();
    events.shutDown();
    return 0;
}
