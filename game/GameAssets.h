#pragma once

// Loads every sprite, sound and music track of the game. A missing asset is logged and
// skipped: the game still runs, showing placeholders and staying silent where it is missing.
void loadResources();
