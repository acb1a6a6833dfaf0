#include "game/ScreenFlow.h"

#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/Levels.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/TitleScreen.h"

void showTitleScreen() {
    // Everything from here to the next title screen is one recording.
    beginRunRecording();
    new TitleScreen();
}

void startRun() {
    noteRunBegun();
    beginRunSeed();
    startNewMap(new Hero());
}

void showDeathScreen(int moves, int seeds, int maps, double seconds) {
    new GameOver(moves, seeds, maps, seconds);
}

void endRun() {
    clearMap();
    showTitleScreen();
}
