/*
 * Compares the game's live world with what the map builder planned and what the done event
 * reported. The checks keep no state of their own: they look objects up through selftest and
 * WorldManager, build a message that names what differs, and hand it to soakFault, which throws,
 * so a check ends at its first fault. checkNewMap relies on this, since it uses the owl and the
 * builder right after testing them for null.
 */
#include "tools/GameInvariants.h"

#include <cstdio>
#include <string>

#include "engine/WorldManager.h"
#include "game/Hero.h"
#include "game/Levels.h"
#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "mapgen/MapPlan.h"
#include "selftest/Harness.h"
#include "tools/SoakFault.h"

void checkDoneEventListsWorldObjects(const MapDoneWatcher::Report& report) {
    if (report.strays.empty()) {
        return;
    }
    std::string listed;
    // The addresses are printed, not followed, since a stray may already be destroyed.
    for (const auto& [index, address] : report.strays) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s#%d at %p", listed.empty() ? "" : ", ", index,
                      address);
        listed += text;
    }
    soakFault(selftest::text("a map-generation-done event lists ", report.strays.size(), " of its ",
                             report.objectCount, " objects that are not in the world (", listed,
                             "; the owl is listed last)"));
}

NewMap checkNewMap(const MapDoneWatcher::Report& report) {
    Hero* owl = selftest::currentOwl();
    if (owl == nullptr) {
        soakFault("a map was built but the owl is missing");
    }
    auto* builder = selftest::findNewestAs<pellun::MapBuilder>("mapBuilder");
    if (builder == nullptr) {
        soakFault("a map was built but there is no map builder");
    }
    if (report.last != owl) {
        soakFault("the done event does not list the owl last");
    }
    const pellun::MapGenConfig config = builder->getConfig();
    const pellun::MapPlan plan = builder->getMapPlan();
    const int border = config.getMapBorderThickness();
    const int width = config.getMapWidth();
    const int height = config.getMapHeight();
    int planTrees = 0;
    int planSeeds = 0;
    // Stays at -1, -1 when the plan has no OWL tile, which makes the start check below fail for an
    // owl standing on the map.
    Tile start{-1, -1};
    for (int x = 0; x < static_cast<int>(plan.size()); ++x) {
        for (int y = 0; y < static_cast<int>(plan[x].size()); ++y) {
            switch (plan[x][y]) {
            case pellun::mapTileIds::TREE:
                ++planTrees;
                break;
            case pellun::mapTileIds::SEED:
                ++planSeeds;
                break;
            case pellun::mapTileIds::OWL:
                // Plan coordinates leave out the border, so it is added before scaling. With
                // origin (2, 0), border 2 and objects 2 by 1, plan tile (3, 4) lies at x = 2 + (3
                // + 2) * 2 = 12 and y = (4 + 2) * 1 = 6.
                start = tileOf(
                    config.getMapOrigin() +
                    bv::Vector(static_cast<float>((x + border) * config.getMapObjectWidth()),
                               static_cast<float>((y + border) * config.getMapObjectHeight())));
                break;
            default:
                break;
            }
        }
    }
    // The border is filled with trees that the plan does not list: a 53 by 26 map with border 2
    // adds 57 * 30 - 53 * 26 = 332.
    const int trees = planTrees + (width + 2 * border) * (height + 2 * border) - width * height;
    const int level = owl->getMapsCompleted() + 1;
    const int bugs = selftest::countOf("Enemy");
    const int expectedBugs = enemyCountForLevel(level);
    struct Count {
        const char* type;
        int expected;
    };
    const Count counts[] = {{"Tree", trees},    {"Seed", planSeeds}, {"mapExit", 1},
                            {"mapBuilder", 1},  {"Hero", 1},         {"Ground", 0},
                            {"TitleScreen", 0}, {"GameOver", 0},     {"SoakWatcher", 0}};
    std::string wrong;
    // Starts from the bugs found, not the level's number, so that fewer bugs do not upset the
    // total; only a surplus is reported below.
    int expectedTotal = bugs;
    for (const Count& count : counts) {
        const int found = selftest::countOf(count.type);
        expectedTotal += count.expected;
        if (found != count.expected) {
            wrong += selftest::text(wrong.empty() ? "" : ", ", count.type, " ", found, " (planned ",
                                    count.expected, ")");
        }
    }
    if (bugs > expectedBugs) {
        wrong += selftest::text(wrong.empty() ? "" : ", ", "Enemy ", bugs, " (level ", level,
                                " has ", expectedBugs, ")");
    }
    // Catches objects of types the table does not name. It is skipped after a mismatch, which
    // would already throw the total off.
    const int total = bv::WorldManager::getInstance().AllObjectsCount();
    if (wrong.empty() && total != expectedTotal) {
        wrong = selftest::text("world objects ", total, " (expected ", expectedTotal, ")");
    }
    if (!wrong.empty()) {
        soakFault("the world does not hold what the new map planned: " + wrong);
    }
    // The event lists two objects besides the trees and seeds, the owl among them; bugs are not
    // counted in it.
    if (report.objectCount != trees + planSeeds + 2) {
        soakFault(selftest::text("the done event lists ", report.objectCount, " objects, expected ",
                                 trees + planSeeds + 2));
    }
    if (tileOf(owl->getPosition()) != start) {
        soakFault(selftest::text("the owl stands at ", describe(tileOf(owl->getPosition())),
                                 ", not on its start tile ", describe(start)));
    }
    bool exitReachable = false;
    const int unreachable = selftest::unreachableSeeds(owl->getPosition(), exitReachable);
    if (unreachable != 0 || !exitReachable) {
        soakFault(selftest::text("from its start the owl cannot reach ", unreachable, " seeds",
                                 exitReachable ? "" : " and the exit"));
    }
    return {level, planSeeds, bugs};
}

void checkMapCleared(const char* when) {
    std::string left;
    // Gathers the leftovers of each type before faulting, so one message can read "3 Tree, 1
    // Hero".
    for (const char* type : {"Tree", "Ground", "Seed", "mapExit", "Enemy", "mapBuilder", "Hero"}) {
        const int count = selftest::countOf(type);
        if (count != 0) {
            left += selftest::text(left.empty() ? "" : ", ", count, " ", type);
        }
    }
    if (!left.empty()) {
        soakFault(selftest::text("objects left in the world ", when, ": ", left));
    }
}

void checkOwlAt(Tile expected, const char* what) {
    const Hero* owl = selftest::currentOwl();
    // A hop can end the game, and then the owl is gone or the GameOver screen is up; neither is a
    // fault here.
    if (owl == nullptr || selftest::countOf("GameOver") != 0) {
        return;
    }
    if (tileOf(owl->getPosition()) != expected) {
        soakFault(selftest::text(what, ": the owl stands at ", describe(tileOf(owl->getPosition())),
                                 ", expected ", describe(expected)));
    }
}
