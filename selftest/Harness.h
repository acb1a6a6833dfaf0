#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/EventKeyboard.h"
#include "engine/GameManager.h"
#include "engine/Vector.h"
#include "mapgen/MapGenConfig.h"

namespace bv {
class Object;
}
class GameOver;
class Hero;
struct ScoreEntry;

// The routines the self-test's batches drive the real engine and game with:
// scripted frames, key presses, searches of the world for tiles and objects,
// and the high-score file.
namespace selftest {

namespace {
// The owl's hop offsets by facing (up, right, down, left): one map tile is
// two columns wide and one row high.
constexpr int HOP_X[4] = {0, 2, 0, -2};
constexpr int HOP_Y[4] = {-1, 0, 1, 0};
// A tile on the left edge of the window, left of the forest's border: the
// forest's enemies can never get there.
const bv::Vector LEFT_EDGE_TILE(0, 15);
// Where the checks put an object they can't find: far off the window, so it
// never matches a tile.
const bv::Vector NOWHERE(-1000, -1000);
} // namespace

constexpr int UP = 0;
constexpr int RIGHT = 1;
constexpr int DOWN = 2;
constexpr int LEFT = 3;

// Longest wait for a map to be planned and built, in frames (10 s).
constexpr int MAP_BUILD_FRAMES = 300;

// Where the time of one measured frame went, in microseconds.
using FrameTiming = bv::FrameTiming;

// Whether frames sleep out the rest of the game's 33 ms frame, as the
// game's own loop does (the default). A soak run turns the sleep off to
// play as many frames as the machine can.
void setFramePacing(bool paced);
// Called after every frame with that frame's timing, for a caller that
// measures all frames, those run by the routines below included; an empty
// function stops the calls.
void setFrameObserver(std::function<void(const FrameTiming&)> observer);

// Starts the game manager and loads the game's five sprites; true only when
// everything started and loaded.
bool startGame(bool appendLog);
// Why the last startGame() failed, or what it loaded.
std::string startGameDetail();

// One frame of the game manager's own frame loop, with the window's input
// dropped and `key` handed to the game `repeat` times (at least once) with
// `action` instead, through the same input timeline a replay uses.
void runFrame(bv::Keyboard::Key key = bv::Keyboard::UNDEFINED_KEY,
              bv::EventKeyboardAction action = bv::KEY_PRESSED, int repeat = 1,
              FrameTiming* timing = nullptr);
// A frame with several scripted keyboard events, sent in order after the step.
struct KeyAction {
    bv::Keyboard::Key key;
    bv::EventKeyboardAction action;
};
void runFrameKeys(const std::vector<KeyAction>& keys);
void runFrames(int count);
// A frame in which the key goes down, then its release right after the frame.
void pressKey(bv::Keyboard::Key key);
// Whether the releases pressKey and releaseKeys make between two frames go
// to the game through the scripted timeline, before the next frame's step,
// so that a recording of the run holds them (the soak), rather than as an
// event sent at once, outside any frame (the self-test's checks; the
// default). A setting: it holds until changed.
void setReleasesOnTimeline(bool onTimeline);
// One keyboard event, outside any frame.
void sendKeyboardEvent(bv::Keyboard::Key key, bv::EventKeyboardAction action);
// Presses each key in a frame of its own, in order.
void pressKeys(std::initializer_list<bv::Keyboard::Key> keys);
// Releases each key, outside any frame (see setReleasesOnTimeline).
void releaseKeys(std::initializer_list<bv::Keyboard::Key> keys);
// Runs frames until the death screen takes keys, `maxFrames` at most.
void waitForInput(const GameOver* screen, int maxFrames = 40);

// The world object of the type with the highest id, or null.
bv::Object* findNewest(const std::string& type);
template <typename T> T* findNewestAs(const std::string& type) {
    return dynamic_cast<T*>(findNewest(type));
}
int countOf(const std::string& type);
// The id of the newest object of the type, or 0 when there is none.
unsigned long long newestId(const std::string& type);
// Where the newest object of the type is, or far off the window when there is none.
bv::Vector newestPosition(const std::string& type);
// The newest owl, or null when there is none (or it is dying).
Hero* currentOwl();

std::string describeMapBuilder();
std::string describe(bv::Vector position);
// Inside the window and below the status line.
bool isInsideWindow(bv::Vector position);
// Inside the window, the status line's row included.
bool isOnScreen(bv::Vector position);
// The whole column and row of a position, to key sets and maps of tiles.
std::pair<int, int> tileKey(bv::Vector position);
// A step of one tile: two columns sideways or one row up or down.
bool isOneHop(bv::Vector step);
// Inside the window, and the owl would meet no solid object there.
bool isFreeTile(const bv::Object* owl, bv::Vector tile);
bv::Vector hopFrom(bv::Vector tile, int direction, int hops = 1);
// The first hop direction (up, right, down, left) that leads to a free tile, or -1.
int freeDirection(const bv::Object* owl, bv::Vector tile);
bool sameTile(bv::Vector a, bv::Vector b);
// A free tile from which the next n tiles in one hop direction are free too.
bool findStraightRun(const bv::Object* owl, int n, bv::Vector& start, int& direction);
// Puts the owl on the tile facing the direction, then lets 3 frames pass.
void placeOwl(Hero* owl, int direction, bv::Vector tile);
// The first object of the type with a free tile one hop before it; gives
// that tile and the direction to face from it.
bv::Object* findReachable(const bv::Object* owl, const std::string& type, bv::Vector& tile,
                          int& direction);
// The type names of the solid objects the object would meet at the tile.
std::vector<std::string> solidTypesAt(const bv::Object* object, bv::Vector tile);

// Puts a tree on every neighbouring tile (one hop away, inside the window)
// that has none, except in `openDirection` (-1 for none); gives the trees made.
std::vector<bv::Object*> wallOff(bv::Vector tile, int openDirection);
// Marks the objects for deletion and runs a frame so they are gone.
void removeObjects(const std::vector<bv::Object*>& objects);
// Whether the object is still in the world, without touching it.
bool isInWorld(const bv::Object* object);

void mapObjectIdRange(unsigned long long& lowest, unsigned long long& highest);
int mapObjectCount();

void typeInitials(const std::string& text);
std::string describeEntry(const ScoreEntry& entry);
// The number of rows, then each row as described by describeEntry().
std::string describeTable(const std::vector<ScoreEntry>& table);
std::vector<std::string> namesOf(const std::vector<ScoreEntry>& table);
std::string readHighScoreFile();
void writeHighScoreFile(const std::string& text);
void removeHighScoreFile();
std::string fullHighScoreFile();

std::string expectedStatus(int seeds, int remaining, int moves, int maps);
bool statusShows(const Hero* owl, int seeds, int remaining, int moves, int maps);
std::string statusDetail(const Hero* owl, int seeds, int remaining, int moves, int maps);
// The text after "Level Time: " up to the unit, as last drawn.
std::string levelTimeText(const Hero* owl);
double levelTimeShown(const Hero* owl);

// Builds a map with the config for a stand-in owl and waits 30 frames; true
// when nothing was built. The builder and stand-in are removed afterwards.
bool mapConfigIsRejected(const pellun::MapGenConfig& config, std::string* detail = nullptr);
// Runs frames until the newest map builder has built its map (then 2 more
// frames, so the done event has gone out) or `maxFrames` have passed.
bool waitForMapBuilt(int maxFrames = MAP_BUILD_FRAMES, int* framesTaken = nullptr);
// On the headless platform frames run as fast as the machine goes, while a
// map builder's worker plans in real time: a loop of frames that waits a
// bounded number of frames for a map calls this after each frame, so that a
// worker the system is slow to run still gets the real time those frames
// stand for. It waits a millisecond of real time while the newest builder is
// planning on engine time that only frames move; otherwise it returns at once.
void letMapPlanningCatchUp();
bool buildTestMap(const pellun::MapGenConfig& config, bv::Object* owl);
std::vector<std::string> mapLayout(const bv::Object* owl);

using TileDistances = std::map<std::pair<int, int>, int>;
// Hop distances from the tile through every tile of the window that holds no tree.
TileDistances hopDistances(bv::Vector start);
int unreachableSeeds(bv::Vector start, bool& exitReachable);

// The names of the engine managers still started, separated by ", ".
std::string startedManagers();
// "yes" or "no", for the checks' detail texts.
const char* yesNo(bool value);
// The names joined with ", ", or "none".
std::string joinNames(const std::vector<std::string>& names);
bool containsAny(const std::vector<std::string>& names, std::initializer_list<const char*> wanted);

// Concatenates anything a stream can print, for the checks' detail texts.
template <typename... Parts> std::string text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

} // namespace selftest
