#pragma once

// The order of the game's screens, decided here and nowhere else: the title
// screen, a run (the owl on one forest after another), the death screen, and
// back to the title screen. Each screen asks for the next one through these
// calls and knows nothing of the others. Every screen enters the world, which
// owns it from then on.

// The title screen, at the start of the program and after a death screen.
void showTitleScreen();
// Play on the title screen: a new owl on its first forest.
void startRun();
// The owl's death: the death screen with the run's figures.
void showDeathScreen(int moves, int seeds, int maps, double seconds);
// The death screen is done: the run's last forest goes, the title comes back.
void endRun();
