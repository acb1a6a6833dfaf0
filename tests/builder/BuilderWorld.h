#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/Event.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/Vector.h"
#include "engine/WorldManager.h"
#include "game/ForestObjectMaker.h"
#include "game/GameAssets.h"
#include "game/Levels.h"
#include "mapgen/EventMapGenDone.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"
#include "tests/common/GameFixture.h"

namespace buildertest {

using pellun::MapBuilder;
using pellun::MapGenConfig;
using pellun::MapPlan;
namespace Stage = pellun::GenerationStages;
namespace Tile = pellun::mapTileIds;

// What a receiver keeps of one map-generation-done event; the event itself
// lives only for its dispatch.
struct DoneReport {
    bool error = false;
    std::vector<std::string> messages;
    std::vector<bv::Object*> objects;
    unsigned long long genTime = 0;
    unsigned long long buildTime = 0;
    unsigned long long frame = 0;
};

// Records every done event, the way the owl hears them.
class DoneListener : public bv::Object {
public:
    explicit DoneListener(const unsigned long long* frameCounter) : frameCounter(frameCounter) {
        setType("DoneListener");
        setVisible(false);
        bv::EventManager::getInstance().registerEvent(this, pellun::GEN_DONE_EVENT);
    }

    int eventHandler(const bv::Event* event) override {
        const auto* done = dynamic_cast<const pellun::EventMapGenDone*>(event);
        if (done == nullptr) {
            return 0;
        }
        DoneReport report;
        report.error = done->getError();
        report.messages = done->getErrorMessage();
        const bv::ObjectList list = done->getMapObjects();
        for (int i = 0; i < list.getCount(); ++i) {
            report.objects.push_back(list[i]);
        }
        report.genTime = done->getGenTime();
        report.buildTime = done->getBuildTime();
        report.frame = *frameCounter;
        reports.push_back(report);
        return 1;
    }

    std::vector<DoneReport> reports;

private:
    const unsigned long long* frameCounter;
};

// The game's trees, seeds and exit, for builders that build.
inline std::shared_ptr<pellun::MapObjectMaker> forestObjects() {
    return std::make_shared<pellun::ForestObjectMaker>();
}

// The owl as far as the builder is concerned: an object it can place.
inline bv::Object* makeOwl() {
    auto* owl = new bv::Object();
    owl->setType("Hero");
    owl->setSolidness(bv::HARD);
    owl->setSprite("hero");
    owl->setPosition(bv::Vector(100.0f, 20.0f));
    return owl;
}

// Rows written top row first, one character per tile: '.' open, '#' tree,
// '@' seed, 'O' owl start, 'E' exit, digits for raw ids.
inline MapPlan planFromRows(const std::vector<std::string>& rows) {
    MapPlan plan(rows.empty() ? 0 : rows.front().size());
    for (std::size_t x = 0; x < plan.size(); ++x) {
        for (const std::string& row : rows) {
            Tile::mapTileId id = Tile::OPEN;
            switch (row[x]) {
            case '#':
                id = Tile::TREE;
                break;
            case '@':
                id = Tile::SEED;
                break;
            case 'O':
                id = Tile::OWL;
                break;
            case 'E':
                id = Tile::EXIT;
                break;
            case '.':
                break;
            default:
                id = static_cast<Tile::mapTileId>(row[x] - '0');
                break;
            }
            plan[x].push_back(id);
        }
    }
    return plan;
}

inline MapPlan openPlan(int width, int height) {
    return MapPlan(static_cast<std::size_t>(width),
                   std::vector<Tile::mapTileId>(static_cast<std::size_t>(height), Tile::OPEN));
}

// A configuration whose every attempt fails at once in the worker: a time
// limit below one second is refused before any planning.
inline MapGenConfig failingConfig(int seed) {
    MapGenConfig config = makeMapConfig();
    config.setTimeoutSeconds(0);
    config.setRandomSeed(seed);
    return config;
}

inline std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The whole engine with the game's sprites, a done-event listener, and
// frames run the way the game loop runs them. Waiting for the worker takes
// real time; the engine's time moves only with frames.
class BuilderWorld : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        bv::LogManager::getInstance().setFlush(true);
        loadResources();
        listener = new DoneListener(&frameCount);
    }

    static bv::WorldManager& world() { return bv::WorldManager::getInstance(); }

    // One frame: the step event to everyone, the world's update and drawing,
    // and its end, where the engine's time (the worker's clock too) moves on.
    void frame() {
        bv::Clock work;
        ++frameCount;
        const bv::EventStep step(frameCount);
        bv::GameManager::getInstance().onEvent(&step);
        world().update();
        world().draw();
        bv::DisplayManager::getInstance().swapBuffers();
        bv::GameManager::getInstance().endFrame(work.delta(), false);
    }

    // Waits, without running frames, until the builder's worker has said it
    // is done. The deadline only turns a hang into a failure.
    static bool waitForWorker(MapBuilder* builder) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!builder->getBaseFunctionExit()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Runs frames until `count` done events have arrived in all (or a
    // generous deadline passes).
    bool runUntilReports(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (listener->reports.size() < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // From a finished plan the machine takes six steps: join, two hand-over
    // steps, the build, the done step and the send; the done event comes
    // with the last.
    void stepFromPlanToDone(MapBuilder* builder) {
        const std::vector<Stage::GenerationStage> after = {
            Stage::MAP_GENERATION_DONE, Stage::WAITING_FOR_BUILD_START, Stage::BUILDING_MAP,
            Stage::MAP_BUILDING_DONE,   Stage::SENDING_EVENT,           Stage::DONE};
        const std::size_t reportsBefore = listener->reports.size();
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(listener->reports.size(), reportsBefore) << "before step " << i + 1;
            frame();
            EXPECT_EQ(builder->getCurrentMode(), after[i]) << "after step " << i + 1;
        }
    }

    static std::string log() { return readFile(bv::LogManager::getInstance().getLogPath()); }

    static MapBuilder* onlyBuilder() {
        const bv::ObjectList builders = world().objectsOfType("mapBuilder");
        return builders.getCount() == 1 ? dynamic_cast<MapBuilder*>(builders[0]) : nullptr;
    }

    unsigned long long frameCount = 0;
    DoneListener* listener = nullptr;
};

} // namespace buildertest
