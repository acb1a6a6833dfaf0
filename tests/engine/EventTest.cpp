#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventCollision.h"
#include "engine/EventManager.h"
#include "engine/EventOut.h"
#include "engine/EventRegistrationKeeper.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "tests/engine/Probe.h"

namespace {

using bv::EventManager;
using bv::EventRegistrationKeeper;
using bv::Vector;

TEST(Events, TypesAndFields) {
    const bv::Event plain;
    EXPECT_EQ(plain.getType(), "bv::undefined");

    bv::EventStep step;
    EXPECT_EQ(step.getType(), "bv::step");
    EXPECT_EQ(step.getStepCount(), 0u);
    step.setStepCount(41);
    EXPECT_EQ(step.getStepCount(), 41u);
    EXPECT_EQ(bv::EventStep(7).getStepCount(), 7u);

    const bv::EventCollision empty;
    EXPECT_EQ(empty.getType(), "bv::collision");
    EXPECT_EQ(empty.getObject1(), nullptr);
    EXPECT_EQ(empty.getObject2(), nullptr);
    EXPECT_TRUE(empty.getPosition() == Vector(0, 0));

    EXPECT_EQ(bv::EventOut().getType(), "bv::out");

    bv::Event custom;
    custom.setType("pellun::mapGenDone");
    EXPECT_EQ(custom.getType(), "pellun::mapGenDone");
}

using KeeperTest = WorldTest;

TEST_F(KeeperTest, RegistersDispatchesAndSumsAnswers) {
    EventRegistrationKeeper unnamed;
    EXPECT_EQ(unnamed.getEventId(), "Undefined_Event");
    EventRegistrationKeeper keeper("ping");
    EXPECT_EQ(keeper.getEventId(), "ping");
    EXPECT_TRUE(keeper.isEmpty());

    std::vector<Sighting> journal;
    Probe* handles = new Probe(&journal, 1);
    Probe* ignores = new Probe(&journal, 0);
    EXPECT_EQ(keeper.registerInterest(handles), 0);
    EXPECT_EQ(keeper.registerInterest(ignores), 0);
    EXPECT_EQ(keeper.registerInterest(handles), -1);
    EXPECT_EQ(keeper.registerInterest(nullptr), -1);
    EXPECT_EQ(keeper.getRegistrationCount(), 2);

    bv::Event ping;
    ping.setType("ping");
    EXPECT_EQ(keeper.sendEvent(&ping), 1);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].receiver, handles);
    EXPECT_EQ(journal[1].receiver, ignores);

    EXPECT_EQ(keeper.unregisterInterest(handles), 0);
    EXPECT_EQ(keeper.unregisterInterest(handles), -1);
    EXPECT_EQ(keeper.unregisterInterest(nullptr), -1);
    EXPECT_EQ(keeper.getRegisteredObjects().getCount(), 1);
    keeper.clearRegistration();
    EXPECT_TRUE(keeper.isEmpty());
    EXPECT_EQ(keeper.sendEvent(&ping), 0);
    keeper.setEventId("pong");
    EXPECT_EQ(keeper.getEventId(), "pong");
}

using EventManagerTest = WorldTest;

TEST_F(EventManagerTest, DispatchGoesToTheMatchingTypeInRegistrationOrder) {
    std::vector<Sighting> journal;
    Probe* a = new Probe(&journal);
    Probe* b = new Probe(&journal);
    Probe* c = new Probe(&journal);
    ASSERT_EQ(events.registerEvent(b, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(a, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(c, "bv::Step"), 0); // case matters
    EXPECT_EQ(events.registerEvent(a, bv::STEP_EVENT), -1);
    EXPECT_EQ(events.registerEvent(nullptr, "fresh type"), -1);
    EXPECT_EQ(events.getEventRegistrationKeeperForEventType("fresh type"), nullptr);

    const bv::EventStep step(3);
    EXPECT_EQ(events.sendEvent(&step), 2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].receiver, b);
    EXPECT_EQ(journal[1].receiver, a);
    EXPECT_EQ(journal[1].step, 3u);
    EXPECT_EQ(c->received.size(), 0u);

    // onEvent of any manager forwards to the same dispatch.
    EXPECT_EQ(bv::GameManager::getInstance().onEvent(&step), 2);

    journal.clear();
    bv::Event nobody;
    nobody.setType("nobody listens");
    EXPECT_EQ(events.sendEvent(&nobody), -1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventManagerTest, ObjectRegisteredDuringDispatchGetsTheSameEvent) {
    std::vector<Sighting> journal;
    Probe* spawner = new Probe(&journal);
    Probe* spawned = nullptr;
    spawner->onEvent = [&](const bv::Event*) {
        if (spawned == nullptr) {
            spawned = new Probe(&journal);
            events.registerEvent(spawned, bv::STEP_EVENT);
            // A keeper for a new type is appended while this dispatch runs.
            events.registerEvent(spawned, "brand new type");
        }
    };
    ASSERT_EQ(events.registerEvent(spawner, bv::STEP_EVENT), 0);
    const bv::EventStep step(9);
    EXPECT_EQ(events.sendEvent(&step), 2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].receiver, spawned);
    EXPECT_EQ(journal[1].step, 9u);
}

TEST_F(EventManagerTest, ObjectRemovedDuringDispatchIsNotCalled) {
    std::vector<Sighting> journal;
    Probe* first = new Probe(&journal);
    Probe* second = new Probe(&journal);
    Probe* third = new Probe(&journal);
    first->onEvent = [&](const bv::Event*) { delete second; };
    for (Probe* probe : {first, second, third}) {
        events.registerEvent(probe, "tick");
    }
    bv::Event tick;
    tick.setType("tick");
    EXPECT_EQ(events.sendEvent(&tick), 2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].receiver, first);
    EXPECT_EQ(journal[1].receiver, third);
}

TEST_F(EventManagerTest, TypesAreAddedAndRemovedAsTheyShould) {
    EXPECT_EQ(events.getRegisteredEventCount(), 0);
    EXPECT_FALSE(events.hasRegisteredEvents());
    EXPECT_EQ(events.addEventType("a"), 0);
    EXPECT_EQ(events.addEventType("a"), -1);
    EXPECT_EQ(events.addEventType("b"), 0);
    EXPECT_EQ(events.addEventType("c"), 0);
    EXPECT_EQ(events.addEventType("d"), 0);
    EXPECT_TRUE(events.hasRegisteredEvents());

    // Removing moves the last keeper into the freed place.
    EXPECT_EQ(events.removeEventType("b"), 0);
    EXPECT_EQ(events.getRegisteredEventTypes(), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(events.removeEventType("b"), -1);
    EXPECT_EQ(events.removeEventType("c"), 0);
    EXPECT_EQ(events.getRegisteredEventTypes(), (std::vector<std::string>{"a", "d"}));
    EXPECT_NE(events.getEventRegistrationKeeperForEventType("d"), nullptr);
    EXPECT_EQ(events.getEventRegistrationKeeperForEventType("c"), nullptr);

    EXPECT_EQ(events.clearEvents(), 0);
    EXPECT_EQ(events.getRegisteredEventCount(), 0);
    EXPECT_EQ(events.removeEventType("a"), -1);
}

TEST_F(EventManagerTest, UnregisteringKeepsTheEmptiedKeeper) {
    Probe* probe = new Probe();
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), -1);
    ASSERT_EQ(events.registerEvent(probe, "tick"), 0);
    EXPECT_EQ(events.unregisterEvent(probe, "tock"), -1);
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), 0);
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), -1);
    EXPECT_EQ(events.getRegisteredEventCount(), 1);
    EXPECT_FALSE(events.hasregisteredObjects());
    bv::Event tick;
    tick.setType("tick");
    EXPECT_EQ(events.sendEvent(&tick), 0);
    EXPECT_TRUE(probe->received.empty());
}

TEST_F(EventManagerTest, RegisteredObjectsAreListedOnceInKeeperOrder) {
    Probe* a = new Probe();
    Probe* b = new Probe();
    Probe* c = new Probe();
    events.registerEvent(b, "x");
    events.registerEvent(a, "x");
    events.registerEvent(a, "y");
    events.registerEvent(c, "y");
    const bv::ObjectList all = events.getRegisteredObjectsList();
    ASSERT_EQ(all.getCount(), 3);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], a);
    EXPECT_EQ(all[2], c);
    EXPECT_EQ(events.getregistedObjectsCount(), 3);
    EXPECT_TRUE(events.hasregisteredObjects());

    EXPECT_EQ(events.removeObjectFromAll(a), 2);
    EXPECT_EQ(events.removeObjectFromAll(a), 0);
    EXPECT_EQ(events.getregistedObjectsCount(), 2);
}

TEST_F(EventManagerTest, RestartForgetsEveryRegistration) {
    Probe* probe = new Probe();
    events.registerEvent(probe, bv::STEP_EVENT);
    EXPECT_EQ(events.startUp(), -1); // already started: nothing changes
    EXPECT_EQ(events.getRegisteredEventCount(), 1);
    events.shutDown();
    ASSERT_EQ(events.startUp(), 0);
    EXPECT_EQ(events.getRegisteredEventCount(), 0);
    const bv::EventStep step;
    EXPECT_EQ(events.sendEvent(&step), -1);
    EXPECT_TRUE(probe->received.empty());
}

TEST(EventManagerStopped, AnswersWithItsSentinels) {
    EventManager& events = EventManager::getInstance();
    ASSERT_FALSE(events.isStarted());
    EXPECT_EQ(events.getType(), "EventManager");
    Probe* probe = new Probe(); // the world is stopped too: not owned by it
    const bv::EventStep step;
    EXPECT_EQ(events.registerEvent(probe, bv::STEP_EVENT), -1);
    EXPECT_EQ(events.unregisterEvent(probe, bv::STEP_EVENT), -1);
    EXPECT_EQ(events.removeObjectFromAll(probe), -1);
    EXPECT_EQ(events.addEventType("a"), -1);
    EXPECT_EQ(events.removeEventType("a"), -1);
    EXPECT_EQ(events.clearEvents(), -1);
    EXPECT_EQ(events.sendEvent(&step), -1);
    EXPECT_EQ(events.getEventRegistrationKeeperForEventType("a"), nullptr);
    EXPECT_TRUE(events.getRegisteredEventTypes().empty());
    EXPECT_EQ(events.getRegisteredEventCount(), -1);
    EXPECT_TRUE(events.hasRegisteredEvents());
    EXPECT_TRUE(events.getRegisteredObjectsList().isEmpty());
    EXPECT_EQ(events.getregistedObjectsCount(), -1);
    EXPECT_FALSE(events.hasregisteredObjects());
    delete probe;
}

} // namespace
