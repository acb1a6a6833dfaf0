// world_push_boxes_test: plays world_push_boxes headless through its three
// levels and checks the screen.
//
// Shows: reading a board off the screen in one call
// (bv::HeadlessPlatform::getRectangle), finding a text wherever it shows
// (findText), and asking the world what it holds (objectsOfTypeCount) right
// after a level was started again.
//
// Calls: bv::GameManager (setPlatform, startUp, runFrames, getGameOver,
// shutDown), bv::HeadlessPlatform (getInstance, tapKey, getRectangle,
// findText), bv::WorldManager::objectsOfTypeCount.
//
// Run from the examples' run folder: ./world_push_boxes_test
// Exit status 0 when every check passed; each failure is printed.
//
// It compiles the example's own source, with the example's main renamed so
// that this file's main runs instead.

#define main world_push_boxes_main
#include "world_push_boxes.cpp"
#undef main

#include <initializer_list>

#include "engine/headless/HeadlessPlatform.h"

namespace {

int failures = 0;

void check(bool passed, const std::string& what) {
    if (!passed) {
        std::fprintf(stderr, "world_push_boxes_test: FAILED: %s\n", what.c_str());
        ++failures;
    }
}

bv::HeadlessPlatform& screen() {
    return bv::HeadlessPlatform::getInstance();
}

// Each key pressed and let go in a frame of its own.
void play(std::initializer_list<bv::Keyboard::Key> keys) {
    for (bv::Keyboard::Key key : keys) {
        screen().tapKey(key);
        bv::GameManager::getInstance().runFrames(1);
    }
}

bool shows(const std::string& text) {
    return screen().findText(text).isFound();
}

// The first level's board: seven tiles of two cells from column 50, five
// rows from row 8.
std::vector<std::string> firstBoard() {
    return screen().getRectangle(50, 8, 14, 5);
}

} // namespace

int main() {
    namespace K = bv::Keyboard;
    bv::GameManager& game = bv::GameManager::getInstance();
    game.setPlatform(bv::PlatformType::HEADLESS);
    if (game.startUp(false) != 0 || setUpPuzzle(0) != 0) {
        std::fprintf(stderr, "world_push_boxes_test: the example did not start: %s\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::WorldManager& world = bv::WorldManager::getInstance();

    game.runFrames(1);
    check(firstBoard() == std::vector<std::string>{"##############", "##          ##",
                                                   "##  ()[]  ::##", "##          ##",
                                                   "##############"},
          "the first level shows as planned");
    const bv::CellPosition status = screen().findText("level 1 of 3");
    check(status.row == 1 && status.column == 2, "the status line is on row 1");
    check(shows("crates in place: 0 of 1"), "no crate is in place yet");

    // Two pushes to the right put the crate on its place; a third meets the
    // wall behind it and moves nothing.
    play({K::RIGHT});
    check(firstBoard()[2] == "##    ()[]::##", "the first push moved the crate one tile");
    play({K::RIGHT, K::RIGHT});
    check(firstBoard()[2] == "##      ()[]##", "the crate covers its place, the wall held it");
    check(shows("crates in place: 1 of 1"), "the crate counts as in place");

    // R starts the level again: at once there is one crate and one pusher,
    // nothing of the level before.
    play({K::R});
    check(firstBoard()[2] == "##  ()[]  ::##", "R put the level back as it started");
    check(world.objectsOfTypeCount("Crate") == 1 && world.objectsOfTypeCount("Pusher") == 1,
          "no crate or pusher of the level before is left");

    // Solved, the level stays a second, then the next one starts.
    play({K::RIGHT, K::RIGHT});
    game.runFrames(40);
    check(shows("level 2 of 3") && shows("crates in place: 0 of 2"), "the second level started");
    play({K::RIGHT, K::RIGHT, K::RIGHT, K::LEFT, K::UP});
    check(shows("crates in place: 2 of 2"), "the second level is solved");
    game.runFrames(40);
    check(shows("level 3 of 3") && shows("crates in place: 1 of 3"),
          "the third level started with one crate already in place");
    play({K::LEFT, K::LEFT, K::RIGHT, K::RIGHT, K::RIGHT});
    check(shows("crates in place: 3 of 3") && shows("all levels done!"), "every level is solved");

    // Escape ends the game in the frame it arrives in.
    screen().tapKey(K::ESCAPE);
    check(game.runFrames(10) == 1, "Escape ended the game");
    check(game.getGameOver(), "the game is over");
    game.shutDown();

    if (failures == 0) {
        std::printf("world_push_boxes_test: passed\n");
    }
    return failures == 0 ? 0 : 1;
}
