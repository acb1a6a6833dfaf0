// world_collisions_test: plays world_collisions with no window, no display and
// no sound device, on the engine's headless platform, and checks the screen.
//
// Shows: choosing the headless platform before start-up
// (bv::GameManager::setPlatform), running frames in batches without the frame
// sleep (runFrames: each frame is 33 ms of game time however fast it runs),
// injecting key presses (bv::HeadlessPlatform::tapKey) and reading the frame
// back as text (getLine, getCell). A game's own test needs no test framework
// and no Xvfb to do the same.
//
// Calls: bv::GameManager (setPlatform, startUp, runFrames, getGameOver,
// shutDown), bv::HeadlessPlatform (getInstance, tapKey, getLine, getCell).
//
// Run from the examples' run folder: ./world_collisions_test
// Exit status 0 when every check passed; each failure is printed.
//
// It compiles the example's own source, with the example's main renamed so
// that this file's main runs instead.

#define main world_collisions_main
#include "world_collisions.cpp"
#undef main

#include "engine/headless/HeadlessPlatform.h"

namespace {

int failures = 0;

void check(bool passed, const std::string& what) {
    if (!passed) {
        std::fprintf(stderr, "world_collisions_test: FAILED: %s\n", what.c_str());
        ++failures;
    }
}

// The column of the ball ('O') on its row, or -1.
int ballColumn(const bv::HeadlessPlatform& screen) {
    const std::size_t at = screen.getLine(14).find('O');
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

} // namespace

int main() {
    bv::GameManager& game = bv::GameManager::getInstance();
    game.setPlatform(bv::PlatformType::HEADLESS);
    if (game.startUp(false) != 0 || setUpWorld(0) != 0) {
        std::fprintf(stderr, "world_collisions_test: the example did not start: %s\n",
                     game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::HeadlessPlatform& screen = bv::HeadlessPlatform::getInstance();

    game.runFrames(1);
    check(screen.getLine(1).find("bumps: 0") != std::string::npos, "the status line shows no bump");
    check(screen.getCell(20, 4).character == '#', "the room's corner is a wall");
    // The first frame has already rolled it half a cell, from 30 to 30.5:
    // the screen shows it in the nearest whole cell.
    check(ballColumn(screen) == 31, "the ball set off from column 30");

    // Half a cell a frame to the right: the pillar's left side (column 45)
    // stops it in column 44 within a second and a half.
    game.runFrames(45);
    check(ballColumn(screen) == 44, "the ball rolled right up to the pillar");
    check(screen.getLine(1).find("bumps: 1") != std::string::npos, "the bump was counted");

    // Left rolls it across the room to the wall in column 20.
    screen.tapKey(bv::Keyboard::LEFT);
    game.runFrames(60);
    check(ballColumn(screen) == 21, "the ball rolled left up to the wall");
    check(screen.getLine(1).find("bumps: 2") != std::string::npos, "the second bump was counted");

    // Escape ends the game in the frame it arrives in.
    screen.tapKey(bv::Keyboard::ESCAPE);
    check(game.runFrames(10) == 1, "Escape ended the game");
    check(game.getGameOver(), "the game is over");
    game.shutDown();

    if (failures == 0) {
        std::printf("world_collisions_test: passed\n");
    }
    return failures == 0 ? 0 : 1;
}
