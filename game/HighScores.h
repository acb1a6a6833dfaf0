#pragma once
#include <string>
#include <vector>

// One run in the high-score table.
struct ScoreEntry {
    int seeds = 0;
    int levels = 0;
    double time = 0.0;
    std::string name = "---";
};

inline const std::string NO_HIGH_SCORE_NAME = "---";
inline const std::string HIGH_SCORE_FILE = "highscores.csv";

// Exactly three characters, each A-Z or 0-9.
bool isValidHighScoreName(const std::string& name);
// The table as read from the file, at most ten rows, best first; empty when missing.
std::vector<ScoreEntry> loadHighScores();
// The 0-based place the run would take, or -1 when refused or outside the top ten.
int rankHighScore(const ScoreEntry& run);
// Inserts the run and saves the table; returns the place, or -1 (nothing written).
int submitHighScore(const ScoreEntry& run);
// Draws the table from `startRow`, the row `highlight` in yellow.
void drawHighScoreTable(int startRow, int highlight);
