// The "Errors" batch: bad generation parameters, bad keys and events, the
// window's edges, once-only actions, bad levels, a hostile high-score file
// and a double shut-down; nothing of it may crash or corrupt anything.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventCollision.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/ForestObjectMaker.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/Levels.h"
#include "game/MapExit.h"
#include "game/Seed.h"
#include "game/TitleScreen.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "selftest/GameTests.h"
#include "selftest/Harness.h"
#include "selftest/ScriptedBatch.h"

namespace {

using namespace selftest;
namespace Key = bv::Keyboard;

// Key codes outside the engine's table, which must be ignored like unknown keys.
constexpr auto OUT_OF_RANGE_KEY = static_cast<Key::Key>(500);
constexpr auto NEGATIVE_KEY = static_cast<Key::Key>(-42);
// Sent with otherwise valid keys, Q on the title screen and W for the owl, so the action is the
// only wrong part of the event.
constexpr auto OUT_OF_RANGE_ACTION = static_cast<bv::EventKeyboardAction>(7);

// The methods form one script, not independent tests: each leaves the world in a state that a
// later one builds on, with the owl, the title screen and the high score file carried from step to
// step. The inherited `batch` collects the results and the inherited `owl` is the player object
// that the steps steer, so a new step has to fit in at a point where what it needs still exists.
class ErrorsBatch : public ScriptedBatch {
public:
    explicit ErrorsBatch(TestBatch& tally) : ScriptedBatch(tally) {}

    // Steps that need the game running are nested behind the step that produces it: no title
    // screen means no play, and no owl means no owl checks. The others run regardless, so a
    // failure early on doesn't hide their results. The order matters at the end too, because
    // shutDownTwice() stops the managers that every other step uses.
    void run() {
        removeHighScoreFile();
        badConfigs();
        noOwl();
        if (titleScreen()) {
            if (play()) {
                owlInput();
                windowEdges();
                onceOnly();
            }
        }
        levels();
        // The owl dies here, so this comes after all steps that need it alive. deathScreen() then
        // works on the very screen that this death brings up.
        if (alive() && enemyKillsOwl()) {
            deathScreen();
        }
        highScoreFiles();
        negativeDeathScreen();
        drawTable();
        shutDownTwice();
    }

private:
    // Checks that `act` and the `frames` frames after it leave the state
    // described by `state` as it was.
    template <typename Act>
    void checkUnchanged(std::string (ErrorsBatch::*state)(), Act act, int frames,
                        const char* description) {
        // Taken as text before `act` runs, so the comparison covers every value the state method
        // prints and a failure shows both sides in full. A field missing from that text can change
        // without the check noticing.
        const std::string before = (this->*state)();
        act();
        // An effect may show up only some frames after the input, so the state is read again after
        // these frames and not straight after `act`.
        runFrames(frames);
        batch.check((this->*state)() == before, description,
                    text("before: ", before, "; after: ", (this->*state)()));
    }

    // Hands the owl the same collision with the object twice, as one hop may.
    void collideTwice(bv::Object* other) {
        // The owl is the first object of the event and `other` the second. Both deliveries use the
        // same event with no frame run between them, so the other object has to remember by itself
        // that it was already used; waiting for its removal from the world would be too late.
        const bv::EventCollision hit(owl, other, other->getPosition());
        owl->eventHandler(&hit);
        owl->eventHandler(&hit);
    }

    // Snapshot for checkUnchanged(). A dead owl gives a fixed text and its pointer isn't touched,
    // so an owl that dies during `act` shows up as a difference instead of a bad read.
    std::string owlState() {
        if (!alive()) {
            return "no owl";
        }
        return text("at ", describe(owl->getPosition()), ", facing ", owl->getFacing(), ", moves ",
                    owl->getMoves(), ", seeds ", owl->getSeedsCollected(), ", maps ",
                    owl->getMapsCompleted(), ", game over ",
                    yesNo(bv::GameManager::getInstance().getGameOver()));
    }

    // The screen is looked up again on each call, because the input under test could have removed
    // or replaced it. The count of title screens is part of the text so that a second screen
    // opening on top also counts as a change.
    std::string titleState() {
        auto* title = findNewestAs<TitleScreen>("TitleScreen");
        if (title == nullptr) {
            return "no title screen";
        }
        return text("highlight ", title->getHighlight(), ", pending ", title->getPendingChoice(),
                    ", controls ", yesNo(title->isShowingControls()), ", high scores ",
                    yesNo(title->isShowingHighScores()), ", game over ",
                    yesNo(bv::GameManager::getInstance().getGameOver()), ", title screens ",
                    countOf("TitleScreen"));
    }

    // Each case breaks one rule of a config and expects mapConfigIsRejected() to turn it down. To
    // cover another rule, add a description and a lambda to the table; the loop needs no change.
    void badConfigs() {
        struct BadConfig {
            const char* description;
            std::function<void(pellun::MapGenConfig&)> spoil;
        };
        const BadConfig cases[] = {
            {"a map width of 0 is caught", [](auto& c) { c.setMapWidth(0); }},
            {"a negative map height is caught", [](auto& c) { c.setMapHeight(-5); }},
            {"a generation timeout of 0 seconds is caught",
             [](auto& c) { c.setTimeoutSeconds(0); }},
            {"building 0 objects per frame is caught",
             [](auto& c) { c.setObjectsConstructedPerFrame(0); }},
            {"a negative seed count is caught", [](auto& c) { c.setMinSeeds(-3); }},
            {"more min seeds than max seeds is caught",
             [](auto& c) {
                 // Both ends are set, here and in the other min and max cases, so the pair is the
                 // wrong way round (40 above 10) whatever values makeMapConfig() starts with.
                 c.setMinSeeds(40);
                 c.setMaxSeeds(10);
             }},
            {"more seeds than the map has room for is caught",
             [](auto& c) { c.setMaxSeeds(100000); }},
            {"more min rooms than max rooms is caught",
             [](auto& c) {
                 c.setMinRooms(9);
                 c.setMaxRooms(2);
             }},
            {"a min room width above the max is caught",
             [](auto& c) {
                 c.setMinRoomWidth(20);
                 c.setMaxRoomWidth(5);
             }},
            {"more min random trees than max is caught",
             [](auto& c) {
                 c.setMinRandTrees(200);
                 c.setMaxRandTrees(10);
             }},
        };
        for (const BadConfig& bad : cases) {
            // A fresh config for each case keeps one case's bad value from causing the rejection
            // in the next, which would let a missing rule go unnoticed.
            pellun::MapGenConfig config = makeMapConfig();
            bad.spoil(config);
            std::string detail;
            const bool rejected = mapConfigIsRejected(config, &detail);
            batch.check(rejected, bad.description, detail);
        }
    }

    // Runs before the title screen and the game exist. The map is cleared first so that the object
    // count of 0 at the end can only mean that the builder placed nothing.
    void noOwl() {
        clearMap();
        runFrame();
        auto* builder = new pellun::MapBuilder(std::make_shared<pellun::ForestObjectMaker>());
        // The config is a good one, so the null owl is the only reason left for the -1 that is
        // expected.
        const int result = builder->startGenerateMap(makeMapConfig(), nullptr);
        // A refused start could still leave the builder working, so it gets five frames in which
        // its stage has to stay READY and no map object may appear.
        runFrames(5);
        const int stage = builder->getCurrentMode();
        const int objects = mapObjectCount();
        batch.check(result == -1 && stage == pellun::GenerationStages::READY && objects == 0,
                    "starting a map with no owl is refused",
                    text("start result: ", result, ", stage after 5 frames: ", stage,
                         ", map objects: ", objects));
        removeObjects({builder});
    }

    // Leaves the title screen open for play(), which presses P on it. Returns false only when
    // there is no screen at all; more than one fails the first check but lets the rest go on.
    bool titleScreen() {
        new TitleScreen();
        runFrame();
        batch.check(countOf("TitleScreen") == 1, "title screen appears",
                    text("title screens in the world: ", countOf("TitleScreen")));
        if (countOf("TitleScreen") == 0) {
            return false;
        }

        checkUnchanged(
            &ErrorsBatch::titleState,
            [] {
                pressKeys({Key::K, Key::X, Key::TAB, Key::F1, Key::NUM5, Key::L_SHIFT,
                           Key::BACKSPACE, Key::NUMPAD3, Key::COMMA, Key::A, Key::D});
            },
            1, "title screen ignores keys that aren't menu keys");
        checkUnchanged(
            &ErrorsBatch::titleState,
            [] {
                // Q, P and C are keys that act when pressed, so a handler that looked at the key
                // and forgot the action would quit, start the game or open the guide here and
                // change the state text.
                releaseKeys({Key::Q, Key::P, Key::ENTER, Key::ESCAPE, Key::S, Key::C});
            },
            2, "title screen ignores key releases (releasing Q doesn't quit)");

        pressKey(Key::C);
        runFrame();
        auto* title = findNewestAs<TitleScreen>("TitleScreen");
        // Whether the guide really opened is kept for the check below. Without it, a C key that
        // did nothing would leave the guide closed and look the same as a Q that closed it.
        const bool opened = title != nullptr && title->isShowingControls();
        pressKey(Key::Q);
        runFrame();
        // Found again because Q may have removed the screen if it was handled as quitting; the old
        // pointer can't be relied on after that frame.
        title = findNewestAs<TitleScreen>("TitleScreen");
        // Q has two meanings, closing the guide and quitting, and one press may have only the
        // first. That is why the pending choice must still be -1 and the game not over, besides
        // the guide being closed.
        batch.check(opened && title != nullptr && !title->isShowingControls() &&
                        title->getPendingChoice() == -1 &&
                        !bv::GameManager::getInstance().getGameOver(),
                    "Q on the controls guide only closes the guide, it doesn't quit",
                    text("guide opened: ", yesNo(opened), "; after Q: ", titleState()));

        checkUnchanged(
            &ErrorsBatch::titleState,
            [] {
                // Each event is wrong in one way: a bad key with a good action, or a good key with
                // a bad action. Q and S are used for the bad actions because a handler that
                // ignored the action would respond to them.
                sendKeyboardEvent(Key::UNDEFINED_KEY, bv::KEY_PRESSED);
                sendKeyboardEvent(Key::S, bv::UNDEFINED_KEYBOARD_ACTION);
                sendKeyboardEvent(Key::Q, OUT_OF_RANGE_ACTION);
                sendKeyboardEvent(OUT_OF_RANGE_KEY, bv::KEY_PRESSED);
                sendKeyboardEvent(NEGATIVE_KEY, bv::KEY_PRESSED);
            },
            2,
            "title screen ignores an undefined key, an undefined action and an out-of-range key");
        return true;
    }

    // Starts the game from the title screen and waits for the first map, for at most
    // MAP_BUILD_FRAMES frames. The return value depends on the owl alone, so the owl checks still
    // run after a build that didn't finish.
    bool play() {
        pressKey(Key::P);
        runFrame();
        int frames = 0;
        const bool built = waitForMapBuilt(MAP_BUILD_FRAMES, &frames);
        batch.check(
            built && alive(), "the map finishes building",
            text(describeMapBuilder(), ", owls: ", countOf("Hero"), ", frames run: ", frames));
        if (!built) {
            // A builder still at work would move the owl under the checks' feet.
            clearMap();
            runFrame();
        }
        return alive();
    }

    void owlInput() {
        checkUnchanged(
            &ErrorsBatch::owlState,
            [] {
                // Keys that do mean something on the title screen, such as P, Q and the ones for
                // moving through a menu, are mixed in here, since they must have no effect once
                // the game is being played.
                pressKeys({Key::K, Key::S, Key::UP, Key::DOWN, Key::LEFT, Key::RIGHT, Key::Q,
                           Key::ENTER, Key::TAB, Key::NUM1, Key::P, Key::H, Key::BACKSPACE});
            },
            7, "owl ignores keys that aren't controls");
        checkUnchanged(
            &ErrorsBatch::owlState,
            [] {
                // These are the owl's own controls, so only the release keeps them from acting. A
                // hop or a turn would show in the position, facing or move count of the state
                // text.
                releaseKeys({Key::W, Key::D, Key::A, Key::SPACE, Key::ESCAPE});
            },
            7, "owl ignores key releases (releasing W or D does nothing)");
        checkUnchanged(
            &ErrorsBatch::owlState,
            [] {
                sendKeyboardEvent(Key::UNDEFINED_KEY, bv::KEY_PRESSED);
                sendKeyboardEvent(Key::W, bv::UNDEFINED_KEYBOARD_ACTION);
                sendKeyboardEvent(Key::D, bv::UNDEFINED_KEYBOARD_ACTION);
                sendKeyboardEvent(Key::W, OUT_OF_RANGE_ACTION);
                sendKeyboardEvent(OUT_OF_RANGE_KEY, bv::KEY_PRESSED);
                sendKeyboardEvent(NEGATIVE_KEY, bv::KEY_PRESSED);
            },
            7, "owl ignores an undefined key, an undefined action and an out-of-range key");

        // The checks above can end with a dead owl if one of them fails, and the lines below use
        // the pointer directly.
        if (!alive()) {
            return;
        }
        const std::string before = owlState();
        const bv::EventCollision empty;
        // One event has no objects at all and the next two have the owl on one side and null on
        // the other. Between them they reach a handler that reads either side without checking it
        // for null.
        const bv::EventCollision nothingHit(owl, nullptr, owl->getPosition());
        const bv::EventCollision hitByNothing(nullptr, owl, owl->getPosition());
        // The handler is called directly, so its answers can be seen; 0 is expected from each,
        // meaning the event wasn't handled. The death screen count in the check catches a missing
        // object being taken for something deadly.
        const int answers = owl->eventHandler(&empty) + owl->eventHandler(&nothingHit) +
                            owl->eventHandler(&hitByNothing);
        runFrame();
        batch.check(answers == 0 && owlState() == before && countOf("GameOver") == 0,
                    "owl ignores a collision event with nothing in it",
                    text("handler answers summed: ", answers, "; before: ", before,
                         "; after: ", owlState()));
    }

    void windowEdges() {
        if (!alive()) {
            return;
        }
        const bv::Vector far(1000, 1000);
        // Set directly, since no series of hops could bring the owl this far out.
        owl->setPosition(far);
        runFrames(3);
        const int before = owl->getMoves();
        // Try every facing: each hop from out there lands outside too.
        for (int i = 0; i < 4 && alive(); ++i) {
            // W tries to hop and D turns the owl to the next facing. Four rounds go through all
            // four facings and leave the owl facing as it did at the start.
            pressKey(Key::W);
            runFrames(3);
            pressKey(Key::D);
        }
        // The four turns count as moves too and are taken off. With 10 moves before, four turns
        // alone give 14, and 14 - 10 - 4 = 0 hops; one hop that got through would give 1. The -1
        // marks an owl that died, which the check must not mistake for 0 hops.
        const int hops = alive() ? owl->getMoves() - before - 4 : -1;
        batch.check(alive() && sameTile(owl->getPosition(), far) && hops == 0,
                    "an owl placed far outside the window can't hop",
                    text("owl at ", alive() ? describe(owl->getPosition()) : "(gone)",
                         ", hops counted: ", hops));
        if (!alive()) {
            return;
        }

        // The facing has to be left, or the hop would go along the edge or inward and succeed.
        placeOwl(owl, LEFT, LEFT_EDGE_TILE);
        const int movesBefore = moves();
        pressKey(Key::W);
        // Includes alive(), so the check on the next line reads the owl's move count only when the
        // owl still exists.
        const bool stayed = alive() && sameTile(owl->getPosition(), LEFT_EDGE_TILE);
        batch.check(stayed && owl->getMoves() == movesBefore,
                    "owl can't hop off the left edge of the window",
                    text("owl at ", alive() ? describe(owl->getPosition()) : "(gone)",
                         " facing left, moves before: ", movesBefore, ", after: ", moves()));
        // One more frame, because a death caused by the hop might bring up its death screen only
        // after the hop itself.
        runFrame();
        batch.check(alive() && countOf("GameOver") == 0,
                    "hopping into the window edge doesn't kill the owl",
                    text("owls: ", countOf("Hero"), ", dead: ", yesNo(!alive()),
                         ", death screens: ", countOf("GameOver")));
    }

    // Ends with the owl on a second map that has no enemies, which levels() and enemyKillsOwl()
    // then start from. The seed and the exit are made by hand and put on column 0, next to the
    // forest, so the map's own objects play no part.
    void onceOnly() {
        if (!alive()) {
            return;
        }
        // One hop hands the same collision over more than once; deliver it
        // twice by hand and then try a third collect.
        auto* seed = new pellun::Seed();
        seed->setPosition(bv::Vector(0, 17));
        // Read before the collisions, so only the difference counts and seeds collected earlier
        // don't matter.
        const int collected = owl->getSeedsCollected();
        collideTwice(seed);
        // Called before the next frame runs, while the seed object still exists. It must answer
        // false, since the first of the two collisions already used the seed up.
        const bool collectedAgain = seed->collect();
        const int counted = owl->getSeedsCollected() - collected;
        runFrame();
        const bool removed = !isInWorld(seed);
        batch.check(counted == 1 && !collectedAgain && removed, "a seed can only be collected once",
                    text("seeds counted for two collisions: ", counted,
                         ", a later collect() answered: ", yesNo(collectedAgain),
                         ", seed removed: ", yesNo(removed)));
        if (!alive()) {
            return;
        }

        auto* exit = new pellun::MapExit();
        exit->setPosition(bv::Vector(0, 19));
        // Ids grow as objects are made, so this is the dividing line between builders that were
        // there already and those the exit starts. If the newest has id 57, a builder with id 58
        // counts as new and 57 itself doesn't.
        const unsigned long long oldBuilderId = newestId("mapBuilder");
        const int maps = owl->getMapsCompleted();
        collideTwice(exit);
        const bool usedAgain = exit->use();
        const int mapsCounted = owl->getMapsCompleted() - maps;
        // Counted before the next frame, so that a new builder can't finish or remove itself
        // first. Two builders here would mean two maps being built over each other from one exit.
        int newBuilders = 0;
        const bv::ObjectList builders = bv::WorldManager::getInstance().objectsOfType("mapBuilder");
        for (int i = 0; i < builders.getCount(); ++i) {
            newBuilders += builders[i]->getId() > oldBuilderId ? 1 : 0;
        }
        runFrame();
        batch.check(mapsCounted == 1 && !usedAgain && newBuilders == 1,
                    "an exit can only start one new map",
                    text("maps counted for two collisions: ", mapsCounted,
                         ", a later use() answered: ", yesNo(usedAgain),
                         ", new map builders: ", newBuilders));

        // Level 2 now: let the new map finish and take its enemy away, so
        // the checks below meet only the enemies they make.
        if (!waitForMapBuilt()) {
            clearMap();
        }
        const bv::ObjectList enemies = bv::WorldManager::getInstance().objectsOfType("Enemy");
        // Deletion is only marked here and happens in the frame run after the loop, so the list
        // stays valid while it is walked.
        for (int i = 0; i < enemies.getCount(); ++i) {
            bv::WorldManager::getInstance().markForDelete(enemies[i]);
        }
        runFrame();
    }

    void levels() {
        // Without an owl a plain object marks the place to keep away from.
        bv::Object* standIn = alive() ? nullptr : new bv::Object();
        bv::Object* subject = standIn != nullptr ? standIn : owl;
        // Compared as a difference, because enemies may be left over if the owl steps were skipped
        // or cut short.
        const int enemiesBefore = countOf("Enemy");
        // INT_MIN is included because a formula that subtracts from the level or negates it would
        // overflow there, and could turn a negative level into a large enemy count.
        const int counts[] = {enemyCountForLevel(0), enemyCountForLevel(-1), enemyCountForLevel(-7),
                              enemyCountForLevel(INT_MIN)};
        // The counts are also put through spawnEnemies(), so the check covers the way the game
        // uses them and not just the formula.
        const int spawned =
            spawnEnemies(enemyCountForLevel(0), enemyMoveStepsForLevel(0), subject) +
            spawnEnemies(enemyCountForLevel(-3), enemyMoveStepsForLevel(-3), subject);
        runFrame();
        batch.check(counts[0] == 0 && counts[1] == 0 && counts[2] == 0 && counts[3] == 0 &&
                        spawned == 0 && countOf("Enemy") == enemiesBefore,
                    "level 0 or a negative level has no enemies",
                    text("enemies for levels 0, -1, -7 and the lowest int: ", counts[0], ", ",
                         counts[1], ", ", counts[2], ", ", counts[3], "; spawned: ", spawned));
        if (standIn != nullptr) {
            removeObjects({standIn});
        }

        // Left of the forest: the window's edge on one side, trees on the others.
        const bv::Vector boxedAt(0, 25);
        // Passing -1 leaves no side open; enemyKillsOwl() passes a direction instead to leave one
        // gap. The walls are returned so that they can be removed again afterwards.
        std::vector<bv::Object*> made = wallOff(boxedAt, -1);
        auto* boxed = new pellun::Enemy();
        boxed->setPosition(boxedAt);
        // At interval 1 the enemy is due to move in every frame, so the five frames below are five
        // more attempts after the direct moveOnce() call.
        boxed->setMoveInterval(1);
        const bool moved = boxed->moveOnce();
        runFrames(5);
        batch.check(!moved && sameTile(boxed->getPosition(), boxedAt),
                    "an enemy with nowhere to go stays put",
                    text("moveOnce answered: ", yesNo(moved), ", enemy at ",
                         describe(boxed->getPosition()), " after 5 frames at interval 1"));
        made.push_back(boxed);
        removeObjects(made);

        auto* enemy = new pellun::Enemy();
        enemy->setPosition(bv::Vector(0, 27));
        // A valid value goes in first, so there is something to keep: 0 and -5 must both be
        // ignored and leave 12. An interval of 0 that was accepted would leave no wait between
        // steps.
        enemy->setMoveInterval(12);
        enemy->setMoveInterval(0);
        enemy->setMoveInterval(-5);
        const int interval = enemy->getMoveInterval();
        removeObjects({enemy});
        // The bad levels must all give 30, the interval of a normal start, since a formula that
        // shortens the wait by level could otherwise run the wrong way for negative numbers.
        const int steps[] = {enemyMoveStepsForLevel(0), enemyMoveStepsForLevel(-1),
                             enemyMoveStepsForLevel(-50), enemyMoveStepsForLevel(INT_MIN)};
        batch.check(interval == 12 && steps[0] == 30 && steps[1] == 30 && steps[2] == 30 &&
                        steps[3] == 30,
                    "an enemy move interval below 1 is ignored, and a bad level number gives the "
                    "normal interval",
                    text("interval after setting 12, 0 and -5: ", interval,
                         "; intervals for levels 0, -1, -50 and the lowest int: ", steps[0], ", ",
                         steps[1], ", ", steps[2], ", ", steps[3]));
    }

    // Returns whether exactly one death screen came up, which is what deathScreen() needs, and not
    // whether the whole check passed.
    bool enemyKillsOwl() {
        bv::Vector tile;
        int direction = 0;
        // Fills in `tile`, where the owl will stand, and `direction`, which way it will face.
        // Without a suitable spot there is no approach to stage and the step ends here.
        if (!checkEnemyApproach(tile, direction)) {
            return false;
        }
        placeOwl(owl, direction, tile);
        // The enemy's only way out leads onto the owl.
        const bv::Vector enemyAt = hopFrom(tile, direction);
        // The enemy stands one hop ahead of the owl, so the gap it needs is on the opposite side
        // from the owl's facing. With four directions that is two further on, wrapped round: 1
        // gives 3, and 3 gives 5 % 4 = 1. An enemy that moves at all therefore has to move onto
        // the owl.
        const std::vector<bv::Object*> made = wallOff(enemyAt, (direction + 2) % 4);
        auto* enemy = new pellun::Enemy();
        enemy->setPosition(enemyAt);
        // With a wait of one frame, the single runFrame() below is enough for the move and the
        // kill.
        enemy->setMoveInterval(1);
        runFrame();
        batch.check(countOf("Hero") == 0 && countOf("GameOver") == 1,
                    "an enemy moving onto the owl kills it",
                    text("owls left: ", countOf("Hero"), ", death screens: ", countOf("GameOver"),
                         ", enemy at ", describe(enemy->getPosition())));
        std::vector<bv::Object*> cleanup = made;
        // The enemy goes together with its walls. Left behind without them, it would wander into
        // the later steps.
        cleanup.push_back(enemy);
        removeObjects(cleanup);
        return countOf("GameOver") == 1;
    }

    void deathScreen() {
        auto* screen = findNewestAs<GameOver>("GameOver");
        if (screen == nullptr) {
            return;
        }
        // Letters, a number, enter and escape: keys that would type an initial, confirm or leave
        // if the delay didn't hold them back. The loop goes round them by remainder, so press
        // number 7 uses keys[2], which is K.
        const Key::Key keys[] = {Key::A, Key::ENTER, Key::K, Key::NUM1, Key::ESCAPE};
        int pressed = 0;
        // A key in a frame that starts with more than one frame of delay
        // left still falls inside the delay.
        while (screen->getInputDelay() > 1 && pressed < 40) {
            pressKey(keys[pressed % 5]);
            ++pressed;
        }
        // At least one key must have been pressed; a delay that had already run out would skip the
        // loop and make the rest of the check pass without testing anything.
        batch.check(pressed > 0 && screen->getInitials().empty() && screen->isAwaitingInitials() &&
                        !screen->isReturnRequested() && countOf("GameOver") == 1 &&
                        countOf("TitleScreen") == 0,
                    "death screen ignores keys pressed during its input delay",
                    text("keys pressed during the delay: ", pressed, ", initials typed: \"",
                         screen->getInitials(),
                         "\", return requested: ", yesNo(screen->isReturnRequested()),
                         ", title screens: ", countOf("TitleScreen")));
        // Ranks count from 0, so an empty table gives this run the first place. The file must
        // still be empty, because the run is saved only once its initials are confirmed.
        batch.check(screen->isAwaitingInitials() && screen->getRank() == 0 &&
                        readHighScoreFile().empty(),
                    "the run asks for initials (empty table)",
                    text("awaiting initials: ", yesNo(screen->isAwaitingInitials()),
                         ", rank: ", screen->getRank()));

        // The loop above stops with a little of the delay left. It has to be over before the next
        // keys, or they would be ignored for the wrong reason.
        waitForInput(screen, 5);
        pressKeys({Key::TAB, Key::SPACE, Key::ESCAPE, Key::COMMA, Key::PERIOD, Key::F1,
                   Key::L_SHIFT, Key::UP, Key::HYPHEN, Key::SLASH});
        runFrame();
        batch.check(screen->getInitials().empty() && screen->isAwaitingInitials() &&
                        !screen->isReturnRequested() && countOf("GameOver") == 1 &&
                        countOf("TitleScreen") == 0,
                    "keys that aren't letters or numbers don't type initials or leave the prompt",
                    text("initials: \"", screen->getInitials(),
                         "\", awaiting initials: ", yesNo(screen->isAwaitingInitials()),
                         ", title screens: ", countOf("TitleScreen")));

        // Two of the three initials: enter must be refused, and it must also keep what was typed
        // so the player can go on with the third.
        typeInitials("AB");
        pressKey(Key::ENTER);
        runFrame();
        batch.check(screen->isAwaitingInitials() && screen->getInitials() == "AB" &&
                        readHighScoreFile().empty(),
                    "enter with fewer than 3 initials doesn't save the run",
                    text("initials: \"", screen->getInitials(),
                         "\", awaiting initials: ", yesNo(screen->isAwaitingInitials()),
                         ", high score file: \"", readHighScoreFile(), "\""));
        // The prompt is still open because the run was never saved, so the screen is removed by
        // hand. The frame after clearMap() carries the deletions out before the high score steps
        // begin.
        bv::WorldManager::getInstance().markForDelete(screen);
        clearMap();
        runFrame();
    }

    // Works on the file and the table functions alone and needs no owl or screen. Each block
    // writes or removes the file first, so it doesn't depend on what the block before it left.
    void highScoreFiles() {
        removeHighScoreFile();
        const std::vector<ScoreEntry> none = loadHighScores();
        // The fields of a ScoreEntry are seeds, levels, time and name, in that order. With no rows
        // to beat, the run takes rank 0.
        const int firstRank = rankHighScore(ScoreEntry{3, 1, 10.0, "---"});
        batch.check(none.empty() && firstRank == 0,
                    "a missing high score file loads as an empty table",
                    text("rows loaded: ", none.size(), ", rank of a run: ", firstRank));

        // Only 7,1,12.50 is well formed: three numbers without a name, which loads with
        // NO_HIGH_SCORE_NAME. The others have a wrong separator, too few or too many fields, a
        // word for a number, or text after the number as in 2.00junk, which a lenient conversion
        // would read as 2.
        writeHighScoreFile("abc\n1;2;3\n4,5\n,,\n\n7,1,12.50\nABC,x,1,2.00\nABC,3,1,2.00junk\n"
                           "1,2,3,4,5\n");
        const std::vector<ScoreEntry> malformed = loadHighScores();
        batch.check(malformed.size() == 1 && malformed[0].seeds == 7 && malformed[0].levels == 1 &&
                        malformed[0].time == 12.5 && malformed[0].name == NO_HIGH_SCORE_NAME,
                    "malformed high score rows are skipped", describeTable(malformed));

        writeHighScoreFile(fullHighScoreFile());
        // Ten seeds is one below the lowest row of the full table, so the run must miss out even
        // though its time is very short.
        const ScoreEntry worse{10, 5, 0.5, "LOW"};
        const int worseRank = rankHighScore(worse);
        batch.check(
            worseRank == -1, "a run worse than a full top 10 isn't ranked",
            text("rank of a 10-seed run against a full table down to 11 seeds: ", worseRank));
        const int worsePlace = submitHighScore(worse);
        batch.check(worsePlace == -1 && readHighScoreFile() == fullHighScoreFile(),
                    "a run that isn't ranked leaves the saved table unchanged",
                    text("place given: ", worsePlace,
                         ", file unchanged: ", yesNo(readHighScoreFile() == fullHighScoreFile())));

        // With one row the table has plenty of room and 2 seeds would beat its 1, so the runs
        // below can be turned down only for their bad values and not for a poor rank.
        const std::string oneRow = "name,seeds,levels,time\nAAA,1,0,5.00\n";
        writeHighScoreFile(oneRow);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        struct Refused {
            const char* description;
            std::vector<ScoreEntry> runs;
        };
        // Both infinities belong to one case, as a test for negative times alone would catch -inf
        // and let +inf through. NaN has its own case because every ordered comparison with it is
        // false, so a plain `time < 0` test doesn't stop it.
        const Refused refused[] = {
            {"a run with negative seeds is refused", {{-1, 0, 1.0, "NEG"}}},
            {"a run with negative levels is refused", {{2, -1, 1.0, "NEG"}}},
            {"a run with a negative time is refused", {{2, 0, -1.0, "NEG"}}},
            {"a run with a time that isn't a number is refused", {{2, 0, nan, "NAN"}}},
            {"a run with an infinite time is refused", {{2, 0, inf, "INF"}, {2, 0, -inf, "INF"}}},
        };
        for (const Refused& refusal : refused) {
            bool allRefused = true;
            std::string answers;
            for (const ScoreEntry& run : refusal.runs) {
                const int rank = rankHighScore(run);
                const int place = submitHighScore(run);
                // Both functions must refuse: a run turned down by the ranking but accepted by
                // submitHighScore() would still end up in the file.
                allRefused = allRefused && rank == -1 && place == -1;
                answers += text(answers.empty() ? "" : "; ", describeEntry(run), ": rank ", rank,
                                ", place ", place);
            }
            batch.check(allRefused, refusal.description, answers);
        }
        batch.check(readHighScoreFile() == oneRow, "refused runs aren't saved",
                    text("high score file: \"", readHighScoreFile(), "\""));

        removeHighScoreFile();
        // The seeds run from 4 down to 0, so the five runs differ and all fit in a top 10. None
        // may be dropped: only the name is replaced.
        for (const ScoreEntry& run : {ScoreEntry{4, 0, 1.0, "A,B"}, ScoreEntry{3, 0, 1.0, "ABCD"},
                                      ScoreEntry{2, 0, 1.0, "ab1"}, ScoreEntry{1, 0, 1.0, ""},
                                      ScoreEntry{0, 0, 1.0, "A B"}}) {
            submitHighScore(run);
        }
        const std::vector<ScoreEntry> renamed = loadHighScores();
        // The count is checked first, since the loop below would accept an empty table as having
        // nothing but dashes.
        bool allDashes = renamed.size() == 5;
        for (const ScoreEntry& entry : renamed) {
            allDashes = allDashes && entry.name == NO_HIGH_SCORE_NAME;
        }
        batch.check(allDashes,
                    "names with a comma, the wrong length or lower case are saved as ---",
                    describeTable(renamed));

        // The bad values come in rows with and without a name, since both forms can be loaded. The
        // words nan and inf matter because standard number parsing accepts them as valid doubles.
        // Only 4,1,3.00 may remain, and the header line is skipped as well.
        writeHighScoreFile("name,seeds,levels,time\n-3,1,2.00\n2,-1,2.00\n2,1,-2.00\n2,1,nan\n"
                           "2,1,inf\nBAD,-1,0,1.00\nBAD,1,x,1.00\nBAD,1,1,nope\n4,1,3.00\n");
        const std::vector<ScoreEntry> filtered = loadHighScores();
        batch.check(filtered.size() == 1 && filtered[0].seeds == 4 && filtered[0].levels == 1 &&
                        filtered[0].time == 3.0,
                    "saved rows with negative or non-number values are skipped",
                    describeTable(filtered));
    }

    void negativeDeathScreen() {
        removeHighScoreFile();
        auto* screen = new GameOver(-1, -5, -2, -3.0);
        // The rank and the prompt are read now because the key press below closes the screen,
        // after which the pointer must not be used.
        const int rank = screen->getRank();
        const bool asks = screen->isAwaitingInitials();
        waitForInput(screen);
        // Any key leaves a screen that asks for nothing.
        pressKey(Key::ENTER);
        runFrame();
        const bool left = countOf("GameOver") == 0;
        batch.check(rank == -1 && !asks && readHighScoreFile().empty() && left,
                    "a death screen given negative totals doesn't record a high score",
                    text("rank: ", rank, ", asks for initials: ", yesNo(asks),
                         ", high score file: \"", readHighScoreFile(),
                         "\", back at the title: ", yesNo(left)));
    }

    void drawTable() {
        writeHighScoreFile(fullHighScoreFile());
        const bv::DisplayManager& display = bv::DisplayManager::getInstance();
        // Vertices already queued are taken off below, and no frame runs in between, so the
        // difference is what the one table added.
        const std::size_t before = display.getQueuedVertexCount();
        // Start row 8 lies in the window, so this call has something to draw and its count can be
        // checked; highlight 99 matches no row of a top 10. The calls after it aren't measured,
        // and only have to return without crashing.
        drawHighScoreTable(8, 99);
        const std::size_t queued = display.getQueuedVertexCount() - before;
        drawHighScoreTable(8, -1);
        drawHighScoreTable(8, INT_MIN);
        drawHighScoreTable(-40, 3);
        drawHighScoreTable(29, 12);
        drawHighScoreTable(500, 0);
        // The extreme values would overflow or index out of bounds if the row or highlight were
        // used in arithmetic without a range check.
        drawHighScoreTable(-1000000, INT_MAX);
        // The frame takes everything queued above through the real drawing, so bad vertices would
        // cause trouble here and not in some later step.
        runFrame();
        batch.check(queued > 0,
                    "the high score table draws with an out-of-range highlight or start row "
                    "without crashing",
                    text("vertices queued by a table in the window with highlight 99: ", queued,
                         "; also drew highlights -1, INT_MIN, 12, INT_MAX and start rows -40, 29, "
                         "500, -1000000"));
    }

    // Has to stay the last step, because no manager is running once it ends.
    void shutDownTwice() {
        bv::ResourceManager& resources = bv::ResourceManager::getInstance();
        const int sound = resources.loadSound("Resources/Sounds/move.wav", "shutdown test sound");
        const int music1 =
            resources.loadMusic("Resources/Sounds/outside.wav", "shutdown test music 1");
        // A second track makes music outnumber sounds, two to one. A shut-down that used the sound
        // count to go through the music would miss a track or index wrongly.
        const int music2 =
            resources.loadMusic("Resources/Sounds/outside.wav", "shutdown test music 2");
        batch.check(sound == 0 && music1 == 0 && music2 == 0,
                    "one sound and two music tracks load for the shutdown test",
                    text("sound: ", sound, ", music 1: ", music1, ", music 2: ", music2));

        // Done while the world is still running, so the -1 answers come from the null check and
        // not from a manager that has stopped.
        bv::WorldManager& world = bv::WorldManager::getInstance();
        const int marked = world.markForDelete(nullptr);
        const int removed = world.removeObject(nullptr);
        batch.check(marked == -1 && removed == -1, "deleting a null object is refused",
                    text("markForDelete(null): ", marked, ", removeObject(null): ", removed));

        bv::GameManager& game = bv::GameManager::getInstance();
        game.shutDown();
        // Lists the managers that still report being started, so an empty text means that all have
        // stopped. It is taken after each call, as the second shut-down must neither fail nor
        // start anything again.
        const std::string afterFirst = startedManagers();
        game.shutDown();
        const std::string afterSecond = startedManagers();
        batch.check(afterFirst.empty() && afterSecond.empty() && game.getFrameTime() == -1,
                    "shutting down twice (with more music than sounds loaded) is harmless",
                    text("managers started after the first shut-down: ",
                         afterFirst.empty() ? "none" : afterFirst,
                         ", after the second: ", afterSecond.empty() ? "none" : afterSecond,
                         ", frame time: ", game.getFrameTime()));
    }
};

} // namespace

// The tally starts with both counts at zero and is returned after the script has run, holding the
// results its checks added.
TestBatch runBatchError() {
    TestBatch batch{"Errors", 0, 0};
    runScript<ErrorsBatch>(batch, true);
    return batch;
}
