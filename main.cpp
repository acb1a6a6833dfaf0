#include <cstdio>
#include <cstring>

#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "game/GameAssets.h"
#include "game/ScreenFlow.h"
#include "selftest/GameTests.h"

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--test") == 0) {
        return runGameTests();
    }

    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(false) != 0) {
        bv::LogManager::getInstance().writeLog("Error starting game manager!");
        // The roll-back has already closed the log, so the player would see
        // nothing: say it on standard error too, with the reason.
        std::fprintf(stderr, "Error starting game manager! %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::LogManager::getInstance().setFlush(true);
    loadResources();
    // The world owns the title screen from here on; it hands over to the owl
    // and every run ends with a new one.
    showTitleScreen();
    game.run();
    game.shutDown();
    return 0;
}
