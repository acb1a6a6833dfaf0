#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventCollision.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/Object.h"
#include "engine/WorldManager.h"

// What one probe saw, in the order all probes saw it.
struct Sighting {
    const bv::Object* receiver;
    std::string type;
    const bv::Object* object1 = nullptr;
    const bv::Object* object2 = nullptr;
    bv::Vector position;
    unsigned long long step = 0;
};

// A test object that writes every event it gets (and every draw) into a shared
// journal and can run a hook from its handler.
class Probe : public bv::Object {
public:
    explicit Probe(std::vector<Sighting>* journal = nullptr, int answer = 1)
        : journal(journal), answer(answer) {}
    ~Probe() override {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }

    int eventHandler(const bv::Event* event) override {
        Sighting seen{this, event->getType(), nullptr, nullptr, bv::Vector(), 0};
        if (const auto* collision = dynamic_cast<const bv::EventCollision*>(event)) {
            seen.object1 = collision->getObject1();
            seen.object2 = collision->getObject2();
            seen.position = collision->getPosition();
        }
        if (const auto* step = dynamic_cast<const bv::EventStep*>(event)) {
            seen.step = step->getStepCount();
        }
        received.push_back(seen);
        if (journal != nullptr) {
            journal->push_back(seen);
        }
        if (onEvent) {
            onEvent(event);
        }
        return answer;
    }

    int draw() override {
        ++draws;
        if (journal != nullptr) {
            journal->push_back(Sighting{this, "draw", nullptr, nullptr, bv::Vector(), 0});
        }
        return 0;
    }

    int count(const std::string& type) const {
        int n = 0;
        for (const Sighting& seen : received) {
            n += seen.type == type ? 1 : 0;
        }
        return n;
    }

    std::vector<Sighting>* journal;
    int answer;
    std::vector<Sighting> received;
    int draws = 0;
    bool* destroyed = nullptr;
    std::function<void(const bv::Event*)> onEvent;
};

// Runs the world and event managers alone, without a window.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(bv::WorldManager::getInstance().startUp(), 0);
        ASSERT_EQ(bv::EventManager::getInstance().startUp(), 0);
    }

    void TearDown() override {
        // The world first: destructors still unregister from the event manager.
        bv::WorldManager::getInstance().shutDown();
        bv::EventManager::getInstance().shutDown();
    }

    bv::WorldManager& world = bv::WorldManager::getInstance();
    bv::EventManager& events = bv::EventManager::getInstance();
};

// Runs `work` on a thread of its own and gives back what it returns. When it
// has not returned within a minute the test binary stops with a message: a
// move that walks every cell of a far path then fails instead of hanging the
// suite.
template <typename Work> auto finishesWithinAMinute(const char* what, Work work) {
    auto result = std::async(std::launch::async, work);
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not finish within a minute\n", what);
        std::abort();
    }
    return result.get();
}
