/*
 * Holds the settings of map generation as plain values, each with a getter and a setter. A new
 * object starts from fixed defaults, the setters overwrite single fields, and the builder reads
 * them back when it plans. No setter checks a range or compares a minimum with its maximum, so
 * whoever uses a value must cope with what was stored. There is no locking either, so an object
 * shared between threads needs protection from outside. The builder also writes to its own copy:
 * it stores the clock seed it picked when none was given.
 */
#include "mapgen/MapGenConfig.h"

#include <utility>

namespace pellun {

// Everything starts at zero or false except the log file name, so a default object describes a map
// of no size. The zero seed has a meaning of its own: it asks the builder for a clock seed.
MapGenConfig::MapGenConfig()
    : mapWidth(0), mapHeight(0), mapOrigin(0.0f, 0.0f), timeoutSeconds(0),
      objectsConstructedPerFrame(0), mapObjectAltitude(0), genDebugMode(false), genDemoMode(false),
      genDemoModeLogFileName("demo.txt"), minRandTrees(0), maxRandTrees(0), minDiagLines(0),
      maxDiagLines(0), minRightAngleLines(0), maxRightAngleLines(0), maxRightAngleLineWidth(0),
      maxRightAngleLineHeight(0), minRightAngleLineWidth(0), minRightAngleLineHeight(0),
      maxDiagLineWidth(0), maxDiagLineHeight(0), minDiagLineWidth(0), minDiagLineHeight(0),
      randomSeed(0), minRooms(0), maxRooms(0), minRoomWidth(0), maxRoomWidth(0), minRoomHeight(0),
      maxRoomHeight(0), mapBorderThickness(0), minSeeds(0), maxSeeds(0), mapObjectWidth(0),
      mapObjectHeight(0) {}

int MapGenConfig::getMapWidth() const {
    return mapWidth;
}
void MapGenConfig::setMapWidth(int value) {
    mapWidth = value;
}
int MapGenConfig::getMapHeight() const {
    return mapHeight;
}
void MapGenConfig::setMapHeight(int value) {
    mapHeight = value;
}
bv::Vector MapGenConfig::getMapOrigin() const {
    return mapOrigin;
}
void MapGenConfig::setMapOrigin(bv::Vector value) {
    mapOrigin = value;
}
int MapGenConfig::getTimeoutSeconds() const {
    return timeoutSeconds;
}
// The unit is the builder's "second" of 990 ms, so 10 gives a limit of 9900 ms when zones are
// joined. Zero is no exemption there: with more than one zone, the first pass already counts as
// timed out.
void MapGenConfig::setTimeoutSeconds(int value) {
    timeoutSeconds = value;
}
int MapGenConfig::getObjectsConstructedPerFrame() const {
    return objectsConstructedPerFrame;
}
// Zero and negative counts are kept as given, so code that divides by this or loops on it must
// handle them.
void MapGenConfig::setObjectsConstructedPerFrame(int value) {
    objectsConstructedPerFrame = value;
}
int MapGenConfig::getMapObjectAltitude() const {
    return mapObjectAltitude;
}
void MapGenConfig::setMapObjectAltitude(int value) {
    mapObjectAltitude = value;
}
bool MapGenConfig::getGenDebugMode() const {
    return genDebugMode;
}
void MapGenConfig::setGenDebugMode(bool value) {
    genDebugMode = value;
}
// The getter for the flag that setGenDemoMode writes; the odd spelling is the name callers must
// use.
bool MapGenConfig::getaGenDemoMode() const {
    return genDemoMode;
}
void MapGenConfig::setGenDemoMode(bool value) {
    genDemoMode = value;
}
std::string MapGenConfig::getGenDemoModeLogFileName() const {
    return genDemoModeLogFileName;
}
// Taken by value and moved in, so a temporary string is handed over without copying its text.
void MapGenConfig::setGenDemoModeLogFileName(std::string value) {
    genDemoModeLogFileName = std::move(value);
}
int MapGenConfig::getMinRandTrees() const {
    return minRandTrees;
}
// Stored without a look at the maximum, so a pair of bounds can be set in either order and may be
// reversed in between. The other minimum and maximum pairs work the same way.
void MapGenConfig::setMinRandTrees(int value) {
    minRandTrees = value;
}
int MapGenConfig::getMaxRandTrees() const {
    return maxRandTrees;
}
void MapGenConfig::setMaxRandTrees(int value) {
    maxRandTrees = value;
}
int MapGenConfig::getMinDiagLines() const {
    return minDiagLines;
}
void MapGenConfig::setMinDiagLines(int value) {
    minDiagLines = value;
}
int MapGenConfig::getMaxDiagLines() const {
    return maxDiagLines;
}
// Writes the field that getMaxDiagLines reads, though the two names differ in their ending.
void MapGenConfig::setMaxDiagLine(int value) {
    maxDiagLines = value;
}
int MapGenConfig::getMinRightAngleLines() const {
    return minRightAngleLines;
}
void MapGenConfig::setMinRightAngleLines(int value) {
    minRightAngleLines = value;
}
int MapGenConfig::getMaxRightAngleLine() const {
    return maxRightAngleLines;
}
void MapGenConfig::setMaxRightAngleLine(int value) {
    maxRightAngleLines = value;
}
// This getter and the three like it below leave "Right" out of their names but read the
// right-angle fields. The diagonal lines have separate sizes of their own.
int MapGenConfig::getMaxAngleLineWidth() const {
    return maxRightAngleLineWidth;
}
void MapGenConfig::setMaxRightAngleLineWidth(int value) {
    maxRightAngleLineWidth = value;
}
int MapGenConfig::getMaxAngleLineHeight() const {
    return maxRightAngleLineHeight;
}
void MapGenConfig::setMaxRightAngleLineHeight(int value) {
    maxRightAngleLineHeight = value;
}
int MapGenConfig::getMinAngleLineWidth() const {
    return minRightAngleLineWidth;
}
void MapGenConfig::setMinRightAngleLineWidth(int value) {
    minRightAngleLineWidth = value;
}
int MapGenConfig::getMinAngleLineHeight() const {
    return minRightAngleLineHeight;
}
void MapGenConfig::setMinRightAngleLineHeight(int value) {
    minRightAngleLineHeight = value;
}
int MapGenConfig::getMaxDiagLineWidth() const {
    return maxDiagLineWidth;
}
void MapGenConfig::setMaxDiagLineWidth(int value) {
    maxDiagLineWidth = value;
}
int MapGenConfig::getMaxDiagLineHeight() const {
    return maxDiagLineHeight;
}
void MapGenConfig::setMaxDiagLineHeight(int value) {
    maxDiagLineHeight = value;
}
int MapGenConfig::getMinDiagLineWidth() const {
    return minDiagLineWidth;
}
void MapGenConfig::setMinDiagLineWidth(int value) {
    minDiagLineWidth = value;
}
int MapGenConfig::getMinDiagLineHeight() const {
    return minDiagLineHeight;
}
void MapGenConfig::setMinDiagLineHeight(int value) {
    minDiagLineHeight = value;
}
// After MapBuilder::seedEngineFromConfig has replaced a 0, this gives the seed that was really
// used, so storing it again repeats the same random sequence.
int MapGenConfig::getRandomSeed() const {
    return randomSeed;
}
// Negative seeds are usable: the builder converts the value to 32 unsigned bits, so -1 seeds the
// engine with 4294967295.
void MapGenConfig::setRandomSeed(int value) {
    randomSeed = value;
}
int MapGenConfig::getMinRooms() const {
    return minRooms;
}
void MapGenConfig::setMinRooms(int value) {
    minRooms = value;
}
int MapGenConfig::getMaxRooms() const {
    return maxRooms;
}
void MapGenConfig::setMaxRooms(int value) {
    maxRooms = value;
}
int MapGenConfig::getMinRoomWidth() const {
    return minRoomWidth;
}
void MapGenConfig::setMinRoomWidth(int value) {
    minRoomWidth = value;
}
int MapGenConfig::getMaxRoomWidth() const {
    return maxRoomWidth;
}
void MapGenConfig::setMaxRoomWidth(int value) {
    maxRoomWidth = value;
}
int MapGenConfig::getMinRoomHeight() const {
    return minRoomHeight;
}
void MapGenConfig::setMinRoomHeight(int value) {
    minRoomHeight = value;
}
int MapGenConfig::getMaxRoomHeight() const {
    return maxRoomHeight;
}
void MapGenConfig::setMaxRoomHeight(int value) {
    maxRoomHeight = value;
}
int MapGenConfig::getMapBorderThickness() const {
    return mapBorderThickness;
}
void MapGenConfig::setMapBorderThickness(int value) {
    mapBorderThickness = value;
}
// A separate setting from randomSeed: changing the seed counts does not alter how the random
// engine is seeded.
int MapGenConfig::getMinSeeds() const {
    return minSeeds;
}
void MapGenConfig::setMinSeeds(int value) {
    minSeeds = value;
}
int MapGenConfig::getMaxSeeds() const {
    return maxSeeds;
}
void MapGenConfig::setMaxSeeds(int value) {
    maxSeeds = value;
}
int MapGenConfig::getMapObjectWidth() const {
    return mapObjectWidth;
}
// Independent of mapWidth: setting one never rescales the other.
void MapGenConfig::setMapObjectWidth(int value) {
    mapObjectWidth = value;
}
int MapGenConfig::getMapObjectHeight() const {
    return mapObjectHeight;
}
void MapGenConfig::setMapObjectHeight(int value) {
    mapObjectHeight = value;
}

} // namespace pellun
