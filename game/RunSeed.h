#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Every run has one run seed, from which everything random in it is drawn:
// each map's generation seed and the enemies' two engines. Played again with
// the same seed (brevane --seed N), a run has the same forests and, played
// the same way, the same bugs.

// The seed every run is to have from now on (--seed, --daily), or none for a
// fresh one each run. A setting: it holds until changed.
void setChosenRunSeed(std::optional<std::uint32_t> seed);
// Begins a run: takes its seed (the chosen one, else a fresh one from the
// system's random device; a replay takes the recorded one), seeds the enemies'
// engines from it, starts its maps from the first and writes it to the log.
std::uint32_t beginRunSeed();
// The seed of the run under way (or of the last one), 0 before the first.
std::uint32_t currentRunSeed();
// The generation seed of the run's next map (never 0, which would ask the
// generator for a clock seed); each call moves on to the map after.
int nextMapSeed();
// The generation seed of the map last handed out, for trying that map again.
int currentMapSeed();

// The seed of a day (every player gets the same one that day): the date's
// digits as a number, 20261219 for 19 December 2026.
std::uint32_t dailySeed(int year, int month, int day);
// Today's, by the UTC date.
std::uint32_t todaysSeed();
// Reads a seed as given on the command line: a whole number from 0 to
// 4294967295, nothing else; false for anything else.
bool parseRunSeed(const std::string& text, std::uint32_t& seed);
