#include "game/ScreenFlow.h"

#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/Levels.h"
#include "game/TitleScreen.h"

void showTitleScreen() {
    new TitleScreen();
}

void startRun() {
    startNewMap(new Hero());
}

void showDeathScreen(int moves, int seeds, int maps, double seconds) {
    new GameOver(moves, seeds, maps, seconds);
}

void endRun() {
    clearMap();
    showTitleScreen();
}
