#pragma once
#include <string>

// Writes the game's sound effects and music into `folder` as 16-bit mono PCM WAV
// files: move.wav, getseed.wav, nextlevel.wav, death.wav and outside.wav. False when
// any of them could not be written (the reason is on standard error).
bool writeGameSounds(const std::string& folder);
