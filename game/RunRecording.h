#pragma once
#include <functional>
#include <optional>
#include <string>

#include "game/HighScores.h"

namespace bv {
struct Recording;
}

// The game records everything from one title screen to the next (the menus,
// a run, its death screen, the initials), with the engine's recorder: a run
// recorded so is replayed exactly, frame by frame. A run that made the
// high-score table keeps its recording beside the table, and loses it when
// its row drops out.

// The game's name and version as recordings carry them.
std::string recordingGameName();
std::string recordingGameVersion();
// A file each recorded run is written to as well (--record), "" for none.
void setRunRecordingFile(const std::string& path);
// Called with each recorded run as well (a tool that plays many), or none.
void setRunRecordingObserver(std::function<void(const bv::Recording&)> observer);
// Ends the recording under way and starts the next one. The title screen
// calls it as it appears; so does a replay's setting-up.
void beginRunRecording();
// The run under way has begun, died (with its figures) or been saved as a row.
void noteRunBegun();
void noteRunDied(int seeds, int maps, double seconds);
void noteRunSaved(const ScoreEntry& row);
// The game's summary of the recorded run: "seeds S, levels L, time T" (T in
// seconds to two decimals, as the table writes it), from its death or, for a
// run that did not die, from the owl as it is; "no run" when none began.
std::string runOutcome();

// Where the recordings of the table's runs are kept: a folder beside the
// table.
std::string highScoreRecordingsFolder();
// The file of a row's recording in that folder.
std::string highScoreRecordingPath(const ScoreEntry& row);
