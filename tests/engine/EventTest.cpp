/*
 * Checks what types and values events carry, and how they reach registered objects: first through
 * a single keeper, then through the event manager, which holds one keeper per type. Probes write
 * each call into a journal shared by the test, so the journal gives the order of delivery while
 * the result of sendEvent gives the sum of the handlers' answers. Later tests let a handler change
 * registrations, delete objects or stop the engine in the middle of a dispatch and check who still
 * hears the event. The final test does without the fixture and needs the manager to be stopped.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/EventCollision.h"
#include "engine/EventKeyboard.h"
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

    // A game can have event types of its own by setting the string alone; no subclass is needed,
    // since dispatch compares type strings.
    bv::Event custom;
    custom.setType("pellun::mapGenDone");
    EXPECT_EQ(custom.getType(), "pellun::mapGenDone");
}

using KeeperTest = WorldTest;

TEST_F(KeeperTest, RegistersDispatchesAndSumsAnswers) {
    EventRegistrationKeeper unnamed;
    // This default differs from the "bv::undefined" of a plain event, so an unnamed keeper and an
    // untyped event do not carry the same string.
    EXPECT_EQ(unnamed.getEventId(), "Undefined_Event");
    EventRegistrationKeeper keeper("ping");
    EXPECT_EQ(keeper.getEventId(), "ping");
    EXPECT_TRUE(keeper.isEmpty());

    std::vector<Sighting> journal;
    // The second argument is what the probe answers from its handler. The probes are not deleted
    // here, because the running world owns the objects created in it.
    Probe* handles = new Probe(&journal, 1);
    Probe* ignores = new Probe(&journal, 0);
    EXPECT_EQ(keeper.registerInterest(handles), 0);
    EXPECT_EQ(keeper.registerInterest(ignores), 0);
    // A duplicate and a null pointer are both refused with -1 and leave the count at 2; a
    // duplicate let in would hear each event twice.
    EXPECT_EQ(keeper.registerInterest(handles), -1);
    EXPECT_EQ(keeper.registerInterest(nullptr), -1);
    EXPECT_EQ(keeper.getRegistrationCount(), 2);

    bv::Event ping;
    ping.setType("ping");
    // The result is the sum of the answers, 1 + 0 = 1, not the number of objects called: the
    // journal shows that both were.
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
    // An empty keeper answers 0. The manager's -1 is kept for a type that has no keeper at all.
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
    // Registered b before a, against the order of creation, so that the journal can only match if
    // registration order decides.
    ASSERT_EQ(events.registerEvent(b, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(a, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(c, "bv::Step"), 0); // case matters
    EXPECT_EQ(events.registerEvent(a, bv::STEP_EVENT), -1);
    EXPECT_EQ(events.registerEvent(nullptr, "fresh type"), -1);
    // The refused registration must not leave an empty keeper behind, or the type would count as
    // registered and sending it would give 0 instead of -1.
    EXPECT_EQ(events.getEventRegistrationKeeperForEventType("fresh type"), nullptr);

    const bv::EventStep step(3);
    // Each of the two step listeners answers 1, which gives 2; the probe under "bv::Step" adds
    // nothing.
    EXPECT_EQ(events.sendEvent(&step), 2);
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].receiver, b);
    EXPECT_EQ(journal[1].receiver, a);
    EXPECT_EQ(journal[1].step, 3u);
    EXPECT_EQ(c->received.size(), 0u);

    // onEvent of any manager forwards to the same dispatch.
    EXPECT_EQ(bv::GameManager::getInstance().onEvent(&step), 2);

    // Emptied first, so that the check below speaks only of the event nobody listens to.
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
    // The null check makes a single newcomer however often the handler runs. The captured locals
    // have to outlive the dispatch, which they do because sendEvent returns before the test ends.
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
    // The newcomer is placed behind the spawner in the same keeper and is reached by the dispatch
    // already running: 1 from the spawner and 1 from the newcomer.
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
    // Deletes a listener that is still registered and whose turn is next. The dispatch must
    // neither call the dead object nor lose its place and skip the third, so two of the three
    // answer.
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
    // From a, b, c, d the last one, d, takes the place of b, which gives a, d, c. Code that holds
    // an index or relies on the order of types must therefore look again after a removal.
    EXPECT_EQ(events.getRegisteredEventTypes(), (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(events.removeEventType("b"), -1);
    // By now c is the last keeper, so its removal moves nothing and a, d keep their places.
    EXPECT_EQ(events.removeEventType("c"), 0);
    EXPECT_EQ(events.getRegisteredEventTypes(), (std::vector<std::string>{"a", "d"}));
    // The lookup has to find d at the place it was moved to, not only where it was added.
    EXPECT_NE(events.getEventRegistrationKeeperForEventType("d"), nullptr);
    EXPECT_EQ(events.getEventRegistrationKeeperForEventType("c"), nullptr);

    EXPECT_EQ(events.clearEvents(), 0);
    EXPECT_EQ(events.getRegisteredEventCount(), 0);
    // Clearing took the keepers themselves away, so "a" is an unknown type again.
    EXPECT_EQ(events.removeEventType("a"), -1);
}

TEST_F(EventManagerTest, UnregisteringKeepsTheEmptiedKeeper) {
    Probe* probe = new Probe();
    // The answer -1 stands for three cases in this test: no keeper exists yet, the type "tock" is
    // unknown, and the type is known but the object is no longer in it.
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), -1);
    ASSERT_EQ(events.registerEvent(probe, "tick"), 0);
    EXPECT_EQ(events.unregisterEvent(probe, "tock"), -1);
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), 0);
    EXPECT_EQ(events.unregisterEvent(probe, "tick"), -1);
    // The keeper for "tick" outlives its last object, so the manager counts one type while it has
    // no objects.
    EXPECT_EQ(events.getRegisteredEventCount(), 1);
    EXPECT_FALSE(events.hasregisteredObjects());
    bv::Event tick;
    tick.setType("tick");
    // A type with an empty keeper gives 0, where a type without one would give -1.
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
    // Four registrations hold three objects. Keeper "x" gives b and a; keeper "y" adds only c,
    // because a is already listed.
    const bv::ObjectList all = events.getRegisteredObjectsList();
    ASSERT_EQ(all.getCount(), 3);
    EXPECT_EQ(all[0], b);
    EXPECT_EQ(all[1], a);
    EXPECT_EQ(all[2], c);
    EXPECT_EQ(events.getregistedObjectsCount(), 3);
    EXPECT_TRUE(events.hasregisteredObjects());

    // The result is the number of types the object was taken out of, here "x" and "y". On a
    // running manager an object found nowhere gives 0, not -1.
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
    // The manager is started again at once, because sending to a stopped one would also give -1
    // and the check below would prove nothing about the registrations.
    ASSERT_EQ(events.startUp(), 0);
    EXPECT_EQ(events.getRegisteredEventCount(), 0);
    const bv::EventStep step;
    EXPECT_EQ(events.sendEvent(&step), -1);
    // The probe itself lives on through the restart; only its registration is gone, and it has to
    // register again to hear anything.
    EXPECT_TRUE(probe->received.empty());
}

// What the second of four "tick" listeners does to the registrations while a
// tick is dispatched, and who must hear that tick: each listener still
// registered exactly once, nobody unregistered before its turn, and never the
// listener of another type.
struct Meddling {
    // Serves both as the failure message and, with other characters replaced, as the test's name,
    // so each case needs a text of its own.
    const char* what;
    // Runs inside the second listener's handler. It gets the vector by reference so that a case
    // can append a listener, which then has index 4.
    std::function<void(EventManager&, std::vector<Probe*>&)> act;
    std::vector<int> hearers; // indices into the listeners, in the order heard
};

// GoogleTest finds this function by its name and the parameter's namespace, and prints the
// description where it would otherwise dump the bytes of the struct.
void PrintTo(const Meddling& meddling, std::ostream* out) {
    *out << meddling.what;
}

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from WorldTest.
class MeddlingDuringDispatch : public WorldTest, public ::testing::WithParamInterface<Meddling> {};

TEST_P(MeddlingDuringDispatch, EveryListenerStillRegisteredHearsTheEventOnce) {
    std::vector<Sighting> journal;
    std::vector<Probe*> listeners;
    for (int i = 0; i < 4; ++i) {
        listeners.push_back(new Probe(&journal));
        ASSERT_EQ(events.registerEvent(listeners.back(), "tick"), 0);
    }
    // The last keeper: the one that used to be copied over a removed type.
    Probe* otherType = new Probe(&journal);
    ASSERT_EQ(events.registerEvent(otherType, "tock"), 0);
    bool meddled = false;
    listeners[1]->onEvent = [&](const bv::Event*) {
        if (!meddled) {
            // Set before the act, because one of the cases sends "tick" again from inside it. That
            // nested dispatch calls this handler too, and without the flag it would never end.
            meddled = true;
            GetParam().act(events, listeners);
        }
    };

    bv::Event tick;
    tick.setType("tick");
    events.sendEvent(&tick);

    // Built after the dispatch and not before, since the act may have appended the listener that
    // index 4 refers to.
    std::vector<const bv::Object*> expected;
    for (int index : GetParam().hearers) {
        expected.push_back(listeners[static_cast<std::size_t>(index)]);
    }
    std::vector<const bv::Object*> heard;
    for (const Sighting& seen : journal) {
        heard.push_back(seen.receiver);
    }
    EXPECT_EQ(heard, expected) << GetParam().what;
    EXPECT_TRUE(otherType->received.empty()) << GetParam().what;
    // Nothing is left half-changed: a second tick reaches exactly who is
    // registered now.
    journal.clear();
    events.sendEvent(&tick);
    // Looked up only now, as the act may have removed the type. A null keeper then means that the
    // second tick must reach nobody.
    const bv::EventRegistrationKeeper* keeper =
        events.getEventRegistrationKeeperForEventType("tick");
    EXPECT_EQ(static_cast<int>(journal.size()),
              keeper == nullptr ? 0 : keeper->getRegistrationCount())
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Dispatch, MeddlingDuringDispatch,
                         ::testing::Values(
                             Meddling{"unregisters itself",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          // All four still hear the tick, as this one is already
                                          // being called. A dispatch that walked by index over a
                                          // list that closes its gaps would skip l[2] here.
                                          e.unregisterEvent(l[1], "tick");
                                      },
                                      {0, 1, 2, 3}},
                             Meddling{"unregisters one that was already called",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          // Here the entry that goes lies before the current one;
                                          // l[2] must still be called, and called once.
                                          e.unregisterEvent(l[0], "tick");
                                      },
                                      {0, 1, 2, 3}},
                             Meddling{"unregisters the next one",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          e.unregisterEvent(l[2], "tick");
                                      },
                                      {0, 1, 3}},
                             Meddling{"deletes the next one",
                                      [](EventManager&, std::vector<Probe*>& l) { delete l[2]; },
                                      {0, 1, 3}},
                             Meddling{"takes the next one out of every type",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          e.removeObjectFromAll(l[2]);
                                      },
                                      {0, 1, 3}},
                             Meddling{"unregisters and registers the last one again",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          e.unregisterEvent(l[3], "tick");
                                          // Registered again before its turn, l[3] must be heard
                                          // once: neither lost with the old registration nor
                                          // called for both.
                                          e.registerEvent(l[3], "tick");
                                      },
                                      {0, 1, 2, 3}},
                             Meddling{"removes the type being dispatched",
                                      [](EventManager& e, std::vector<Probe*>&) {
                                          // The keeper of "tock" takes the freed place, so a
                                          // dispatch that went on by index would hand this tick to
                                          // the wrong listener. l[2] and l[3] are no longer
                                          // registered and hear nothing.
                                          e.removeEventType("tick");
                                      },
                                      {0, 1}},
                             Meddling{"clears every type",
                                      [](EventManager& e, std::vector<Probe*>&) {
                                          e.clearEvents();
                                      },
                                      {0, 1}},
                             Meddling{"shuts the event manager down",
                                      [](EventManager& e, std::vector<Probe*>&) {
                                          e.shutDown();
                                          // Started again so that the second tick is sent through
                                          // a running manager, which by then has no types left.
                                          e.startUp();
                                      },
                                      {0, 1}},
                             Meddling{"registers a newcomer",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          // The newcomer shares the journal of the others,
                                          // otherwise its call would not show up in the order
                                          // heard.
                                          l.push_back(new Probe(l[0]->journal));
                                          e.registerEvent(l.back(), "tick");
                                      },
                                      {0, 1, 2, 3, 4}},
                             Meddling{"sends the same event again, unregistering the last one",
                                      [](EventManager& e, std::vector<Probe*>& l) {
                                          bv::Event again;
                                          again.setType("tick");
                                          e.sendEvent(&again);
                                          // The outer tick has reached 0 and 1 when the nested one
                                          // runs through 0, 1, 2, 3. Then l[3] is unregistered, so
                                          // the outer dispatch goes on with 2 alone, which gives
                                          // 0, 1, 0, 1, 2, 3, 2.
                                          e.unregisterEvent(l[3], "tick");
                                      },
                                      {0, 1, 0, 1, 2, 3, 2}}),
                         [](const ::testing::TestParamInfo<Meddling>& info) {
                             std::string name = info.param.what;
                             for (char& c : name) {
                                 // Parameter names may hold only letters, digits and underscores,
                                 // so "clears every type" becomes "clears_every_type". The cast is
                                 // needed because isalnum is undefined for negative char values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// A listener that stops the whole engine from its handler and, as it must,
// touches nothing of itself afterwards: the world deleted it.
class EngineStopper : public bv::Object {
public:
    explicit EngineStopper(int* calls) : calls(calls) {}
    int eventHandler(const bv::Event*) override {
        // Counted before the shut-down, because the member pointer is gone with the object
        // afterwards. The counter itself belongs to the test, which can read it once the listener
        // is deleted.
        ++*calls;
        bv::GameManager::getInstance().shutDown();
        return 1;
    }
    int* calls;
};

TEST_F(EventManagerTest, ShuttingTheGameDownFromAHandlerEndsTheDispatch) {
    std::vector<Sighting> journal;
    Probe* before = new Probe(&journal);
    int stopperCalls = 0;
    auto* stopper = new EngineStopper(&stopperCalls);
    bool afterDestroyed = false;
    Probe* after = new Probe(&journal);
    // Lets the test learn of the deletion through its own variable, without touching an object
    // that is gone.
    after->destroyed = &afterDestroyed;
    for (bv::Object* listener :
         {static_cast<bv::Object*>(before), static_cast<bv::Object*>(stopper),
          static_cast<bv::Object*>(after)}) {
        ASSERT_EQ(events.registerEvent(listener, bv::STEP_EVENT), 0);
    }
    const bv::EventStep step(1);
    events.sendEvent(&step);
    EXPECT_EQ(stopperCalls, 1);
    // Only the first listener is in the journal: the third was still registered when the dispatch
    // began, but must not be called once the world has deleted it.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].receiver, before);
    EXPECT_TRUE(afterDestroyed) << "the world's shut-down deleted every object";
    EXPECT_FALSE(events.isStarted());
    EXPECT_FALSE(world.isStarted());
    ASSERT_EQ(world.startUp(), 0); // as the fixture expects to find it
    ASSERT_EQ(events.startUp(), 0);
}

TEST_F(EventManagerTest, AMarkedObjectHearsNoMoreEvents) {
    std::vector<Sighting> journal;
    Probe* marker = new Probe(&journal);
    Probe* marked = new Probe(&journal);
    ASSERT_EQ(events.registerEvent(marker, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(marked, bv::STEP_EVENT), 0);
    ASSERT_EQ(events.registerEvent(marked, bv::KEYBOARD_EVENT), 0);
    // Marks the object while it is still waiting for its turn in this dispatch, so only the marker
    // answers and the sum is 1.
    marker->onEvent = [&](const bv::Event*) { world.markForDelete(marked); };
    const bv::EventStep step(1);
    EXPECT_EQ(events.sendEvent(&step), 1) << "marked by an earlier listener of the same step";
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].receiver, marker);
    // Marking takes the object out of the keyboard type as well as the step type, although it
    // stays alive until the world's next update.
    EXPECT_FALSE(events.getRegisteredObjectsList().contains(marked));
    EXPECT_TRUE(world.isInWorld(marked)) << "deleted only at the next update";
    world.update();
    EXPECT_FALSE(world.isInWorld(marked));
}

TEST(EventManagerStopped, AnswersWithItsSentinels) {
    EventManager& events = EventManager::getInstance();
    // The manager is a single shared instance, so this holds only if the tests before have left it
    // stopped.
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
    // A stopped manager answers true here, although its list of types is empty and its count is
    // -1.
    EXPECT_TRUE(events.hasRegisteredEvents());
    EXPECT_TRUE(events.getRegisteredObjectsList().isEmpty());
    EXPECT_EQ(events.getregistedObjectsCount(), -1);
    EXPECT_FALSE(events.hasregisteredObjects());
    delete probe;
}

} // namespace
