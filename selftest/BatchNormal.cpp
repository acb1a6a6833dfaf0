// The "Normal" batch: a whole run as a player makes it, from the title screen
// through two maps and a death to a saved high score and back again.
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/WorldManager.h"
#include "game/Enemy.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/Levels.h"
#include "game/TitleScreen.h"
#include "mapgen/GenerationStages.h"
#include "mapgen/MapBuilder.h"
#include "selftest/GameTests.h"
#include "selftest/Harness.h"
#include "selftest/ScriptedBatch.h"

namespace {

using namespace selftest;
namespace Key = bv::Keyboard;

// Plays one scripted run against the real engine, sending keys, stepping frames and recording a
// check after each action. The steps share one world and the inherited owl pointer, so each begins
// in the state the previous one left. A step that can't find what it needs returns early, and the
// return values of menu, firstMap and death decide how far the script goes.
class NormalBatch : public ScriptedBatch {
public:
    explicit NormalBatch(TestBatch& tally) : ScriptedBatch(tally) {}

    // Order matters here: the high score file goes first because death expects an empty table and
    // rank 0. A failed menu ends the script, while a failed map or death still reaches escape,
    // which does nothing without a live owl. After a full run, escape acts on the second game that
    // backToTitle starts.
    void run() {
        removeHighScoreFile();
        if (menu()) {
            if (firstMap()) {
                turnsAndHops();
                collectSeed();
                nextMap();
                if (death()) {
                    backToTitle();
                }
            }
            escape();
        }
    }

private:
    // Walks the menu with one TitleScreen pointer, which is valid until Play closes the screen at
    // the end. The highlight carries over between the steps, so adding or removing a key press
    // changes what the later checks should expect.
    bool menu() {
        TitleScreen* title = openTitleScreen();
        if (title == nullptr) {
            return false;
        }
        batch.check(title->getHighlight() == 0, "title screen starts with Play highlighted",
                    text("highlight: ", title->getHighlight()));
        pressKey(Key::S);
        batch.check(title->getHighlight() == 1, "S moves the highlight down one option",
                    text("highlight after S: ", title->getHighlight()));
        pressKey(Key::W);
        batch.check(title->getHighlight() == 0, "W moves the highlight up one option",
                    text("highlight after W: ", title->getHighlight()));

        pressKey(Key::C);
        runFrame();
        batch.check(title->isShowingControls(), "C opens the controls guide",
                    text("showing controls: ", yesNo(title->isShowingControls())));
        // K is used as the "any key" because the script doesn't use it as a menu shortcut. The
        // check covers the score table too, so swapping one sub-screen for the other would fail.
        pressKey(Key::K);
        batch.check(!title->isShowingControls() && !title->isShowingHighScores(),
                    "any key closes the controls guide and returns to the menu",
                    text("showing controls after K: ", yesNo(title->isShowingControls()),
                         ", showing high scores: ", yesNo(title->isShowingHighScores())));

        pressKey(Key::H);
        runFrame();
        batch.check(title->isShowingHighScores(), "H opens the high score table",
                    text("showing high scores: ", yesNo(title->isShowingHighScores())));
        // Options count from 0, and this puts High Scores at 2. The enter test below starts from
        // this highlight.
        batch.check(title->getHighlight() == 2, "a shortcut key also highlights its option",
                    text("highlight after H: ", title->getHighlight()));
        pressKey(Key::K);
        batch.check(!title->isShowingHighScores() && !title->isShowingControls(),
                    "any key closes the high score table",
                    text("showing high scores after K: ", yesNo(title->isShowingHighScores())));

        // The H shortcut left the highlight at 2, so one W brings it to 1, the Controls option. It
        // is read before enter is pressed, so the check shows which option was selected and not
        // just what opened.
        pressKey(Key::W);
        const int highlighted = title->getHighlight();
        pressKey(Key::ENTER);
        runFrame();
        batch.check(highlighted == 1 && title->isShowingControls(),
                    "enter selects the highlighted option (Controls)",
                    text("highlight before enter: ", highlighted,
                         ", showing controls: ", yesNo(title->isShowingControls())));
        // Closes the guide first. While it is open, a key press closes it, so Q would be used up
        // on that instead of choosing Quit.
        pressKey(Key::K);

        bv::GameManager& game = bv::GameManager::getInstance();
        pressKey(Key::Q);
        runFrame();
        batch.check(game.getGameOver(), "Q chooses Quit, which ends the game loop",
                    text("game over flag after Q: ", yesNo(game.getGameOver())));
        // The script goes on after the loop would have ended.
        game.setGameOver(false);

        // The clock is reset between the key press and the frame that carries out Play, so the
        // time read in death covers the same span as the run's own time. The title pointer must
        // not be used after this frame, as the screen is expected to be gone.
        pressKey(Key::P);
        runClock.delta();
        runFrame();
        batch.check(countOf("TitleScreen") == 0, "P chooses Play and the title screen closes",
                    text("title screens left: ", countOf("TitleScreen")));
        return true;
    }

    // Returns false when there is no owl or the map doesn't finish, since the later steps need
    // both. Other failed checks are recorded and the script goes on.
    bool firstMap() {
        const bool made = alive() && countOf("Hero") == 1;
        batch.check(made, "Play creates the owl", text("owls in the world: ", countOf("Hero")));
        if (!alive()) {
            return false;
        }
        // A stage of -1 stands for no builder, so the detail text can still be written when none
        // was found.
        auto* builder = findNewestAs<pellun::MapBuilder>("mapBuilder");
        const int stage = builder != nullptr ? builder->getCurrentMode() : -1;
        batch.check(countOf("mapBuilder") == 1 && stage >= pellun::GenerationStages::GENERATING_MAP,
                    "Play starts building a map",
                    text(describeMapBuilder(), ", stage: ", stage,
                         ", map builders: ", countOf("mapBuilder")));

        // The counts below are only meaningful on a finished map, so an unfinished one ends this
        // step.
        if (!checkMapBuilt("the first map finishes building", false)) {
            return false;
        }

        // Both limits are included: 15 and 30 pass, 14 and 31 fail. The count is kept as the
        // expected "remaining" figure for the status line check further down.
        const int seeds = countOf("Seed");
        batch.check(seeds >= 15 && seeds <= 30, "the map has between 15 and 30 seeds",
                    text("seeds on map: ", seeds));
        batch.check(countOf("mapExit") == 1, "the map has exactly one exit",
                    text("exits on map: ", countOf("mapExit")));
        batch.check(countOf("Tree") > 0, "the map has trees",
                    text("trees on map: ", countOf("Tree")));
        const bv::Vector start = owl->getPosition();
        batch.check(isInsideWindow(start),
                    "the owl is placed inside the window, below the status line",
                    "owl at " + describe(start));
        // Other types may share the tile without failing the check. They still appear in the
        // detail text.
        const std::vector<std::string> there = solidTypesAt(owl, start);
        batch.check(!containsAny(there, {"Tree", "Seed", "mapExit"}),
                    "the owl doesn't start on a tree, seed or the exit",
                    text("owl at ", describe(start), ", objects there: ", joinNames(there)));
        // The four numbers are seeds collected, seeds remaining, moves and maps completed, in that
        // order. With 20 seeds on the map the line should show 0, 20, 0 and 0.
        batch.check(statusShows(owl, 0, seeds, 0, 0),
                    "status line starts at 0 seeds, every seed remaining, 0 moves, 0 maps",
                    statusDetail(owl, 0, seeds, 0, 0));
        batch.check(countOf("Enemy") == 0, "level 1 has no enemy",
                    text("enemies on level 1: ", countOf("Enemy")));
        const std::string shown = levelTimeText(owl);
        // The whole text has to match: digits, a point and exactly one digit. "0.3" and "12.0"
        // pass, while "12" and "12.34" fail.
        batch.check(std::regex_match(shown, std::regex("[0-9]+\\.[0-9]")),
                    "Level Time is shown to one decimal place",
                    text("level time shown: \"", shown, "\""));
        return true;
    }

    // Turns right and back again, so the owl ends facing the way it began, then tests a single hop
    // and the two W timing rules. The hop must come after the turns, as the first check expects
    // the owl's starting direction.
    void turnsAndHops() {
        if (!alive()) {
            return;
        }
        const int moves0 = owl->getMoves();
        const int facing0 = owl->getFacing();
        pressKey(Key::D);
        const int afterD = facing();
        batch.check(facing0 == RIGHT && afterD == DOWN,
                    "D turns the owl right (from facing right to facing down)",
                    text("facing before: ", facing0, ", after D: ", afterD,
                         " (0 up, 1 right, 2 down, 3 left)"));
        pressKey(Key::A);
        const int afterA = facing();
        batch.check(afterA == RIGHT, "A turns the owl left (back to facing right)",
                    text("facing after A: ", afterA));
        // Turning back undoes the facing but not the count: from 0 moves, D and then A give 2.
        batch.check(moves() == moves0 + 2, "each turn counts as a move",
                    text("moves before: ", moves0, ", after two turns: ", moves()));
        if (!alive()) {
            return;
        }

        // Hop to a free neighbour of the start; a start boxed in by seeds
        // and trees has none, and then any free pair of tiles serves.
        const bv::Vector start = owl->getPosition();
        // A negative direction means that no neighbour is free. The search then widens to a run of
        // one free tile anywhere, which fills in both the position and the direction, and the owl
        // is moved there.
        int direction = freeDirection(owl, start);
        std::string where = "next to the start";
        if (direction < 0) {
            bv::Vector elsewhere;
            if (findStraightRun(owl, 1, elsewhere, direction)) {
                placeOwl(owl, direction, elsewhere);
                where = "elsewhere, the start " + describe(start) + " has none";
            }
        }
        batch.check(direction >= 0, "the owl has a free tile next to it",
                    text("owl at ", describe(owlAt()), ", free tile in direction ", direction, " (",
                         where, ")"));
        if (direction >= 0 && alive()) {
            // Turning costs moves, so the count is read after it. Otherwise a hop that needed two
            // turns would seem to add three moves instead of one.
            turnTo(direction);
            const bv::Vector from = owlAt();
            const int before = moves();
            pressKey(Key::W);
            const bv::Vector expected = hopFrom(from, direction);
            batch.check(sameTile(owlAt(), expected), "W hops the owl one tile forward",
                        text("owl moved from ", describe(from), " to ", describe(owlAt()),
                             ", expected ", describe(expected)));
            batch.check(moves() == before + 1, "a hop counts as a move",
                        text("moves before the hop: ", before, ", after: ", moves()));
        }

        holdTiming();
        tapTiming();
    }

    // Checks for `n` free tiles in a row and puts the owl at their start,
    // facing along them; true when they were found.
    bool placeForRun(int n, const char* description, const char* none, bv::Vector& start,
                     int& direction) {
        if (!alive()) {
            return false;
        }
        // The start and direction are meant for use only when this returns true. On false the
        // check has already been recorded as failed, so callers simply return.
        const bool found = findStraightRun(owl, n, start, direction);
        batch.check(found, description,
                    found ? text("from ", describe(start), " in direction ", direction) : none);
        if (found) {
            placeOwl(owl, direction, start);
        }
        return found;
    }

    // Holds W across three free tiles and counts frames from the press. Hops are expected in
    // frames 0, 6 and 12, and the frame before each repeat is checked too, so a repeat that comes
    // too early fails as well as one that comes too late.
    void holdTiming() {
        bv::Vector start;
        int direction = 0;
        if (!placeForRun(3, "found three free tiles in a row to hold W along",
                         "no three free tiles in a row on the map", start, direction)) {
            return;
        }
        const int before = moves();
        // Moves stand in for hops here. That holds because the owl doesn't turn between this point
        // and the end of the test, and turns would count as moves too.
        const auto hops = [&] { return moves() - before; };

        // Sends the press without a release. The frames that follow send no key event, so further
        // hops come from W still being held.
        runFrame(Key::W, bv::KEY_PRESSED);
        batch.check(
            hops() == 1 && sameTile(owlAt(), hopFrom(start, direction)),
            "pressing W hops straight away",
            text("hops in the frame of the press: ", hops(), ", owl at ", describe(owlAt())));
        // Five frames after the press the count should still be 1, and the sixth should make it 2.
        // Reading it on both sides of the boundary pins the interval to exactly 6 frames.
        runFrames(5);
        const int after5 = hops();
        runFrame();
        const int after6 = hops();
        batch.check(after5 == 1 && after6 == 2,
                    "holding W hops again after 6 frames (0.2 s), not sooner",
                    text("hops after 5 frames: ", after5, ", after 6: ", after6));
        // Five more frames make 11 and one more makes 12, the second repeat. The owl should then
        // be on the third and last tile of the run, so holding W for longer would take it past the
        // tiles known to be free.
        runFrames(5);
        const int after11 = hops();
        runFrame();
        const int after12 = hops();
        batch.check(after11 == 2 && after12 == 3 && sameTile(owlAt(), hopFrom(start, direction, 3)),
                    "holding W keeps hopping every 6 frames",
                    text("hops after 11 frames: ", after11, ", after 12: ", after12, ", owl at ",
                         describe(owlAt())));
        // The release is sent before the wait and the position is noted at once. Thirteen frames
        // cover two full 6-frame intervals and one frame more, so a W still treated as held would
        // show up as extra hops.
        sendKeyboardEvent(Key::W, bv::KEY_RELEASED);
        const bv::Vector released = owlAt();
        runFrames(13);
        batch.check(hops() == after12 && sameTile(owlAt(), released),
                    "letting go of W stops the hopping",
                    text("hops in the 13 frames after the release: ", hops() - after12));
    }

    // Taps W in four frames in a row, numbered 0 to 3. Frame 0 hops, frames 1 and 2 fall inside
    // the 0.1 s pause, and frame 3 hops again, so two free tiles are enough.
    void tapTiming() {
        bv::Vector start;
        int direction = 0;
        if (!placeForRun(2, "found two free tiles in a row to tap W along",
                         "no two free tiles in a row on the map", start, direction)) {
            return;
        }
        const int before = moves();
        pressKey(Key::W);
        pressKey(Key::W);
        pressKey(Key::W);
        const int tapped = moves() - before;
        batch.check(tapped == 1 && sameTile(owlAt(), hopFrom(start, direction)),
                    "W taps within 0.1 s of a hop are ignored",
                    text("hops after a tap and taps 1 and 2 frames later: ", tapped));
        // This tap comes 3 frames after the first hop. It also shows that the two ignored taps
        // didn't restart the pause, or it would have been ignored as well.
        pressKey(Key::W);
        const int later = moves() - before;
        batch.check(later == 2 && sameTile(owlAt(), hopFrom(start, direction, 2)),
                    "a W tap 0.1 s after a hop hops again",
                    text("hops after a tap 3 frames after the hop: ", later, ", owl at ",
                         describe(owlAt())));
        // Lets the pause after the last hop run out, so that the next step's W isn't ignored.
        runFrames(3);
    }

    // The status line check expects exactly 1 seed and 0 maps, so this must be the first seed of
    // the run and must come before nextMap. The earlier hops use free tiles, which leaves the
    // collected count at 0.
    void collectSeed() {
        if (!alive()) {
            return;
        }
        bv::Object* seed = placeBefore(SEED, "found a seed the owl can hop onto");
        if (seed == nullptr) {
            return;
        }
        // The position and the counts are read before the hop because the hop removes the seed,
        // and its pointer must not be used afterwards.
        const bv::Vector seedAt = seed->getPosition();
        const int collected = seedsCollected();
        const int remaining = countOf("Seed");
        const int before = moves();
        pressKey(Key::W);
        const int collectedNow = seedsCollected();
        batch.check(collectedNow == collected + 1, "hopping onto a seed collects it",
                    text("seeds collected before: ", collected, ", after: ", collectedNow));
        // Looks for a seed by tile instead of by pointer. Together with the count this tells the
        // right seed being removed from a different one vanishing.
        bool stillThere = false;
        const bv::ObjectList seeds = bv::WorldManager::getInstance().objectsOfType("Seed");
        for (int i = 0; i < seeds.getCount(); ++i) {
            stillThere = stillThere || sameTile(seeds[i]->getPosition(), seedAt);
        }
        batch.check(!stillThere && countOf("Seed") == remaining - 1,
                    "the collected seed is removed from the map",
                    text("seeds on map before: ", remaining, ", after: ", countOf("Seed"),
                         ", a seed still at ", describe(seedAt), ": ", yesNo(stillThere)));
        batch.check(sameTile(owlAt(), seedAt), "the owl lands on the seed's tile",
                    text("owl at ", describe(owlAt()), ", seed was at ", describe(seedAt)));
        // With 20 seeds on the map and 9 moves before the hop, the line should show 1, 19, 10 and
        // 0.
        batch.check(statusShows(owl, 1, remaining - 1, before + 1, 0),
                    "status line shows 1 seed collected and one fewer remaining",
                    statusDetail(owl, 1, remaining - 1, before + 1, 0));
    }

    // Hops onto the exit and checks that the old map is replaced while the run's totals carry on.
    // The values to compare are gathered before the hop, as the old objects can't be asked
    // afterwards.
    void nextMap() {
        if (!alive()) {
            return;
        }
        if (placeBefore(EXIT, "found the exit and a free tile next to it") == nullptr) {
            return;
        }
        // Ids tell the old map from the new one, as both use the same type names. This relies on
        // later objects getting higher ids.
        unsigned long long lowest = 0;
        unsigned long long highest = 0;
        mapObjectIdRange(lowest, highest);
        const unsigned long long oldBuilderId = newestId("mapBuilder");
        const int collected = seedsCollected();
        const int maps = mapsCompleted();
        pressKey(Key::W);
        const int mapsNow = mapsCompleted();
        batch.check(mapsNow == maps + 1, "reaching the exit counts a completed map",
                    text("maps completed before: ", maps, ", after: ", mapsNow));

        if (!checkMapBuilt("the next map finishes building", false)) {
            return;
        }
        int leftovers = 0;
        for (const char* type : {"Tree", "Ground", "Seed", "mapExit"}) {
            const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
            for (int i = 0; i < found.getCount(); ++i) {
                // An id at or below the old map's highest marks a leftover. If the old ids ended
                // at 900, a tree with id 850 would count and one with id 901 would not.
                leftovers += found[i]->getId() <= highest ? 1 : 0;
            }
        }
        batch.check(leftovers == 0, "every object from the old map is removed",
                    text("objects of the old map (ids ", lowest, " to ", highest,
                         ") still in the world: ", leftovers));
        const int seeds = countOf("Seed");
        batch.check(seeds >= 15 && seeds <= 30, "the next map has between 15 and 30 seeds",
                    text("seeds on map: ", seeds));
        batch.check(countOf("mapExit") == 1, "the next map has exactly one exit",
                    text("exits on map: ", countOf("mapExit")));
        const unsigned long long builderId = newestId("mapBuilder");
        // The count alone could be met by the old builder staying and no new one appearing, so the
        // newest id must also be higher than before.
        batch.check(countOf("mapBuilder") == 1 && builderId > oldBuilderId,
                    "only the new map builder is left",
                    text("map builders: ", countOf("mapBuilder"),
                         ", old builder id: ", oldBuilderId, ", newest builder id: ", builderId));
        batch.check(owl->getSeedsCollected() == collected,
                    "collected seeds carry over to the next map",
                    text("seeds collected before the exit: ", collected,
                         ", on the new map: ", owl->getSeedsCollected()));
        const bv::Vector start = owl->getPosition();
        batch.check(isFreeTile(owl, start), "the owl is placed on a free tile of the new map",
                    text("owl at ", describe(start),
                         ", objects there: ", joinNames(solidTypesAt(owl, start))));
        // The moves come from the owl itself, so this checks that the status line agrees with the
        // owl, not how many moves were made. The map count of 1 holds because this is the run's
        // first exit.
        batch.check(statusShows(owl, collected, seeds, owl->getMoves(), 1),
                    "status line shows 1 map completed and the new map's seeds",
                    statusDetail(owl, collected, seeds, owl->getMoves(), 1));
        // Runs last because it steps up to 62 frames, in which the enemy moves. The checks above
        // need the map as it was just after building.
        levelTwoEnemy();
    }

    // Checks where the enemy starts before any further frame is run, then times its steps. The
    // distance is counted in hops along reachable tiles, not in a straight line.
    void levelTwoEnemy() {
        const int enemies = countOf("Enemy");
        batch.check(enemies == 1, "level 2 has one enemy", text("enemies on level 2: ", enemies));
        auto* enemy = findNewestAs<pellun::Enemy>("Enemy");
        if (enemy == nullptr || !alive()) {
            return;
        }
        const TileDistances distances = hopDistances(owl->getPosition());
        int farthest = 0;
        for (const auto& [tile, hops] : distances) {
            farthest = std::max(farthest, hops);
        }
        const bv::Vector at = enemy->getPosition();
        const auto found = distances.find(tileKey(at));
        // A tile missing from the table can't be reached from the owl. It gets -1, which fails the
        // check below.
        const int hops = found != distances.end() ? found->second : -1;
        // A small map may have no tile 10 hops away, so the farthest reachable one is then enough.
        // If the farthest is 7 hops away, 7 are required; if it is 24, 10 are.
        const int required = std::min(farthest, 10);
        batch.check(hops >= 1 && hops >= required, "the enemy spawns at least 10 hops from the owl",
                    text("enemy at ", describe(at), " is ", hops,
                         " hops from the owl; the farthest reachable tile is ", farthest,
                         " hops away"));
        batch.check(enemy->getMoveInterval() == 30 && enemyMoveStepsForLevel(2) == 30,
                    "the level 2 enemy uses level 2's move interval (30 frames)",
                    text("enemy interval: ", enemy->getMoveInterval(),
                         ", level 2 interval: ", enemyMoveStepsForLevel(2)));
        const std::vector<std::string> there = solidTypesAt(enemy, at);
        batch.check(!containsAny(there, {"Tree", "Seed", "mapExit"}),
                    "the enemy spawns on a free tile (no tree, seed or exit)",
                    text("enemy at ", describe(at), ", objects there: ", joinNames(there)));

        // Time two consecutive steps: the first move after an unknown part
        // of the interval, then the frames to the next one.
        const auto enemyAt = [] { return newestPosition("Enemy"); };
        bv::Vector last = enemyAt();
        bool moved = false;
        // At one step every 30 frames, the first move has to show within 30 frames wherever the
        // interval stands. The 31st is a spare.
        for (int i = 0; i < 31 && !moved; ++i) {
            runFrame();
            moved = enemyAt() != last;
        }
        last = enemyAt();
        int between = -1;
        bv::Vector step;
        // Counts from the frame of the first move, so an enemy on time gives exactly 30. One that
        // moves sooner gives a smaller number, and one that hasn't moved after 31 frames leaves
        // -1; both fail.
        for (int i = 1; i <= 31 && between < 0; ++i) {
            runFrame();
            if (enemyAt() != last) {
                between = i;
                step = enemyAt() - last;
            }
        }
        batch.check(moved && between == 30 && isOneHop(step),
                    "the enemy steps one tile every 30 frames (1 s)",
                    text("first move seen: ", yesNo(moved), ", frames to the next step: ", between,
                         ", step: ", describe(step)));
    }

    // Flies the owl into a tree and follows the death screen up to the saved table. Returns true
    // once that is done, so that backToTitle runs only with a death screen to leave.
    bool death() {
        if (!alive()) {
            return false;
        }
        if (placeBefore(TREE, "found a tree the owl can fly into") == nullptr) {
            return false;
        }
        // Read before the fatal hop, since the owl is gone afterwards and these are the figures
        // the death screen and the saved row are compared with.
        const int seeds = seedsCollected();
        const int maps = mapsCompleted();
        pressKey(Key::W);
        auto* screen = findNewestAs<GameOver>("GameOver");
        batch.check(countOf("Hero") == 0 && screen != nullptr, "flying into a tree kills the owl",
                    text("owls left: ", countOf("Hero"), ", death screens: ", countOf("GameOver")));
        // The pointer is cleared because the owl it pointed to should no longer exist.
        owl = nullptr;
        batch.check(screen != nullptr && countOf("GameOver") == 1, "the death screen appears",
                    text("death screens: ", countOf("GameOver")));
        if (screen == nullptr) {
            return false;
        }

        // Starts at -1 so that it stays below 4 when nothing else is visible. Hidden objects are
        // skipped, as they aren't drawn and can't cover the screen.
        int highestOther = -1;
        const bv::ObjectList all = bv::WorldManager::getInstance().getAllObjects();
        for (int i = 0; i < all.getCount(); ++i) {
            if (all[i] != screen && all[i]->getVisible()) {
                highestOther = std::max(highestOther, all[i]->getAltitude());
            }
        }
        batch.check(screen->getAltitude() == 4 && screen->getVisible() && highestOther < 4,
                    "the death screen is drawn above everything else, enemies included",
                    text("death screen altitude: ", screen->getAltitude(),
                         ", highest altitude of the other visible objects: ", highestOther,
                         ", enemies: ", countOf("Enemy")));
        batch.check(screen->getSeeds() == seeds, "death screen shows the seeds collected",
                    text("death screen seeds: ", screen->getSeeds(), ", the owl had: ", seeds));
        batch.check(screen->getMaps() == maps, "death screen shows the maps completed",
                    text("death screen maps: ", screen->getMaps(), ", the owl had: ", maps));
        // The clock counts in microseconds, hence the division, and has been running since Play
        // was chosen. Half a second of difference is allowed between it and the game's own time.
        const double measured = static_cast<double>(runClock.split()) / 1e6;
        batch.check(screen->getSeconds() > 0 && std::fabs(screen->getSeconds() - measured) < 0.5,
                    "death screen shows how long the run lasted",
                    text("run time on the death screen: ", screen->getSeconds(),
                         " s, measured since Play: ", measured, " s"));
        // Ranks count from 0, so 0 is first place. This depends on the score file having been
        // removed at the start of the run.
        batch.check(screen->getRank() == 0, "the run would rank first in an empty high score table",
                    text("rank: ", screen->getRank()));
        batch.check(screen->isAwaitingInitials(), "a top-10 run asks for the player's initials",
                    text("awaiting initials: ", yesNo(screen->isAwaitingInitials())));
        batch.check(readHighScoreFile().empty(),
                    "the run isn't saved before the initials are entered",
                    text("high score file: \"", readHighScoreFile(), "\""));

        waitForInput(screen);
        typeInitials("ABX");
        // Each stage is copied into its own string before the next key, so one check can compare
        // all three: "ABX", then "AB", then "ABC".
        const std::string typed = screen->getInitials();
        pressKey(Key::BACKSPACE);
        const std::string fixed = screen->getInitials();
        typeInitials("C");
        const std::string final = screen->getInitials();
        batch.check(typed == "ABX" && fixed == "AB" && final == "ABC",
                    "letters type the initials and backspace removes the last one",
                    text("after A B X: \"", typed, "\", after backspace: \"", fixed,
                         "\", after C: \"", final, "\""));
        pressKey(Key::ENTER);
        batch.check(!screen->isAwaitingInitials() && screen->getRank() == 0,
                    "enter saves the run with its initials",
                    text("awaiting initials: ", yesNo(screen->isAwaitingInitials()),
                         ", rank: ", screen->getRank()));

        const std::vector<ScoreEntry> table = loadHighScores();
        batch.check(table.size() == 1, "the run is saved to the high score table",
                    text("rows in the table: ", table.size()));
        const ScoreEntry saved = table.empty() ? ScoreEntry{-1, -1, -1.0, ""} : table[0];
        batch.check(saved.name == "ABC", "the saved run has the player's initials",
                    text("saved name: \"", saved.name, "\""));
        batch.check(saved.seeds == seeds && saved.levels == maps,
                    "the saved run has the run's seeds and levels",
                    text("saved seeds: ", saved.seeds, ", levels: ", saved.levels, "; the run had ",
                         seeds, " and ", maps));
        // The tolerance leaves room for a time kept to two decimals: 12.345 saved as 12.35 is off
        // by 0.005, and the last 0.0001 allows for floating-point error.
        batch.check(std::fabs(saved.time - screen->getSeconds()) <= 0.0051,
                    "the saved run has the run's time",
                    text("saved time: ", saved.time, ", run time: ", screen->getSeconds()));
        const std::string file = readHighScoreFile();
        // Searching backwards from position 0 can match only at the very start of the text, which
        // makes this a "starts with" test.
        batch.check(file.rfind("name,seeds,levels,time\n", 0) == 0,
                    "the high score file starts with its header row",
                    text("first line: \"", file.substr(0, file.find('\n')), "\""));
        // This run is ranked but not submitted, so "BTR" must not appear in the table checked
        // below.
        const ScoreEntry better{seeds + 1, maps, screen->getSeconds() + 100.0, "BTR"};
        batch.check(rankHighScore(better) == 0,
                    "a run with more seeds is ranked above the saved one",
                    text("rank of a run with ", better.seeds, " seeds: ", rankHighScore(better)));

        // The places depend on the order of these calls. TOP has the most seeds and takes place 0,
        // which moves ABC to 1, so LOW, added afterwards with no seeds or maps, gets 2.
        const int topPlace = submitHighScore(ScoreEntry{99, 0, 50.0, "TOP"});
        const int lowPlace = submitHighScore(ScoreEntry{0, 0, 9999.0, "LOW"});
        const std::vector<std::string> names = namesOf(loadHighScores());
        batch.check(topPlace == 0 && lowPlace == 2 &&
                        names == std::vector<std::string>{"TOP", "ABC", "LOW"},
                    "the high score table is saved best first",
                    text("places given: ", topPlace, " and ", lowPlace,
                         ", saved order: ", joinNames(names)));
        return true;
    }

    // Leaves the death screen, then starts a second game to show that nothing from the first one
    // blocks it. The initials must already be saved, since K is a letter and would otherwise be
    // typed as one.
    void backToTitle() {
        pressKey(Key::K);
        runFrame();
        batch.check(countOf("TitleScreen") == 1 && countOf("GameOver") == 0,
                    "a key on the death screen returns to the title screen",
                    text("title screens: ", countOf("TitleScreen"),
                         ", death screens: ", countOf("GameOver")));
        // Checked on the title screen before Play is pressed again, as the new game brings its own
        // map and builder.
        batch.check(mapObjectCount() == 0 && countOf("mapBuilder") == 0,
                    "the old map is cleared when returning to the title screen",
                    text("map objects left: ", mapObjectCount(),
                         ", map builders left: ", countOf("mapBuilder")));
        if (countOf("TitleScreen") == 0) {
            return;
        }
        pressKey(Key::P);
        runFrame();
        int frames = 0;
        // The frame count goes into the detail text, which helps tell a build that ran out of
        // frames from one that never began.
        const bool built = waitForMapBuilt(MAP_BUILD_FRAMES, &frames);
        batch.check(alive() && countOf("Hero") == 1 && countOf("TitleScreen") == 0 && built,
                    "Play works again after a death",
                    text("owls: ", countOf("Hero"), ", title screens: ", countOf("TitleScreen"),
                         ", ", describeMapBuilder(), ", frames run: ", frames));
    }

    // Comes last because it leaves the game over flag set, whereas the Quit test in menu clears it
    // again to go on.
    void escape() {
        if (!alive()) {
            return;
        }
        bv::GameManager& game = bv::GameManager::getInstance();
        pressKey(Key::ESCAPE);
        batch.check(game.getGameOver(), "escape during play ends the game loop",
                    text("game over flag after Escape: ", yesNo(game.getGameOver())));
    }

    // Started with the frame in which Play is carried out, like the run's own clock.
    bv::Clock runClock;
};

} // namespace

// The manager check comes after runScript has returned, because it looks at what is left once the
// engine has shut down. It is skipped when runScript returns false. The script adds its results to
// this same batch by reference, so the returned tally holds both.
TestBatch runBatchNormal() {
    TestBatch batch{"Normal", 0, 0};
    if (runScript<NormalBatch>(batch, false)) {
        const std::string stillStarted = startedManagers();
        batch.check(stillStarted.empty(), "shutting down stops every engine manager",
                    stillStarted.empty() ? "" : "managers still started: " + stillStarted);
    }
    return batch;
}
