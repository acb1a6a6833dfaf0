/*
 * Drives the real engine and game from code, one frame at a time, and reads the world back so that
 * checks can judge the outcome. Scripted keys are filed on a private input timeline under the next
 * frame's number, and the game manager then runs that frame. The frame counter, settings, observer
 * and last timing are shared by the routines and outlive a single engine start. The engine must be
 * running before frames are run or the world is searched. Searches work in map tiles, and their
 * results feed the routines that place the owl, wall off tiles or measure distances.
 */
#include "selftest/Harness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "engine/CameraManager.h"
#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/InputTimeline.h"
#include "engine/LogManager.h"
#include "engine/Object.h"
#include "engine/ObjectList.h"
#include "engine/ResourceManager.h"
#include "engine/TimerManager.h"
#include "engine/WorldManager.h"
#include "game/ForestObjectMaker.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/HighScores.h"
#include "game/Levels.h"
#include "game/Tree.h"
#include "mapgen/MapBuilder.h"

namespace selftest {

namespace {

// Frame number carried by the step events the self-test sends; it counts on
// across the batches, like a frame loop that never restarts.
std::uint64_t step_count = 0;

// Set when startGame() fails and cleared when it succeeds, so an empty text means the last start
// had nothing to report.
std::string last_start_detail;

// Handed to the game manager with each scripted frame, so a change takes effect from the next
// frame on.
bool frame_pacing = true;
// May be empty; the callback installed by driveByScript() tests it before calling.
std::function<void(const FrameTiming&)> frame_observer;

// The checks' keys reach the game through this timeline, as a replay's do:
// the window's own input never does.
bv::InputTimeline scriptedInput;
// Read by releaseKeys(), and through it by pressKey().
bool releases_on_timeline = false;
// Written by the engine's frame callback and copied out by scriptedFrame(), because runFrames() is
// not asked for the timing directly.
FrameTiming lastTiming;

struct SpriteAsset {
    const char* path;
    const char* label;
};
// The path doubles as the name reported when a sprite fails to load; the label is what the
// resource manager files the sprite under.
constexpr SpriteAsset GAME_SPRITES[] = {
    {"Resources/Sprites/player.sprite", "hero"}, {"Resources/Sprites/tree.sprite", "tree"},
    {"Resources/Sprites/seed.sprite", "seed"},   {"Resources/Sprites/exit.sprite", "exit"},
    {"Resources/Sprites/enemy.sprite", "enemy"},
};

// Enemies are not in this list: mapObjectCount() adds them itself, and mapObjectIdRange() leaves
// them out.
const char* const MAP_TYPES[] = {"Tree", "Ground", "Seed", "mapExit"};

int columns() {
    return bv::DisplayManager::getInstance().getHorizontal();
}

int rows() {
    return bv::DisplayManager::getInstance().getVertical();
}

} // namespace

// On a sprite failure this returns false without shutting the game manager down again, so the
// caller still has a started engine to deal with.
bool startGame(bool appendLog) {
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.startUp(appendLog) != 0) {
        last_start_detail = "game manager failed to start: " + game.getFailedManager();
        return false;
    }
    // The step numbers count on across the batches, like a frame loop that
    // never restarts.
    game.setNextFrame(step_count);
    // A release queued for a frame that was not run before the last shutdown would carry the very
    // number this start resumes from, so old entries are dropped first.
    scriptedInput.clear();
    bv::LogManager::getInstance().setFlush(true);
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    std::string failed;
    for (const SpriteAsset& sprite : GAME_SPRITES) {
        // The loop goes on after a failure so that the detail names all the sprites that are
        // missing, not just the first.
        if (resources.loadSprite(sprite.path, sprite.label) != 0) {
            failed += failed.empty() ? "" : ", ";
            failed += sprite.path;
        }
    }
    if (!failed.empty()) {
        last_start_detail = "sprites that failed to load: " + failed;
        return false;
    }
    last_start_detail.clear();
    return true;
}

std::string startGameDetail() {
    return last_start_detail;
}

void setFramePacing(bool paced) {
    frame_pacing = paced;
}

void setFrameObserver(std::function<void(const FrameTiming&)> observer) {
    frame_observer = std::move(observer);
}

namespace {

// An action other than KEY_RELEASED becomes a press, since the platform event made here is one of
// just those two kinds.
bv::PlatformEvent keyEvent(const KeyAction& key) {
    bv::PlatformEvent event;
    event.type = key.action == bv::KEY_RELEASED ? bv::PlatformEvent::KEY_RELEASED
                                                : bv::PlatformEvent::KEY_PRESSED;
    event.key = key.key;
    return event;
}

// One frame of the game manager's own, with the scripted keys as the frame's
// input: presses and releases, as a keyboard reports them (malformed events
// go to the game directly, with sendKeyboardEvent).
// The frames the routines run take their input from the scripted timeline
// and report their timing here, whoever started the engine (startGame, or a
// tool of its own such as the soak).
void driveByScript() {
    bv::InputManager& input = bv::InputManager::getInstance();
    // The timeline and the callback below are installed together, so finding the timeline in place
    // is taken to mean the callback is there too. Checking on each frame also covers an engine
    // that was restarted or started by another tool.
    if (input.getTimeline() == &scriptedInput) {
        return;
    }
    input.setTimeline(&scriptedInput);
    // The callback reads frame_observer when it runs, so setFrameObserver() works at any time
    // without installing the callback again.
    bv::GameManager::getInstance().setFrameObserver([](const bv::FrameTiming& timing) {
        lastTiming = timing;
        if (frame_observer) {
            frame_observer(timing);
        }
    });
}

// Files the keys, runs exactly one frame and records where the count stands. An empty key list
// gives a plain frame.
void scriptedFrame(const std::vector<KeyAction>& keys, FrameTiming* timing) {
    driveByScript();
    bv::GameManager& game = bv::GameManager::getInstance();
    // Must be read before the frame runs: the keys have to carry the number of the frame about to
    // be played, and runFrames() moves the counter on.
    const unsigned long long frame = game.getNextFrame();
    for (const KeyAction& key : keys) {
        scriptedInput.add(frame, keyEvent(key));
    }
    game.runFrames(1, frame_pacing);
    // Kept outside the game manager so that the next startGame() can continue the numbering from
    // here.
    step_count = game.getNextFrame();
    if (timing != nullptr) {
        *timing = lastTiming;
    }
}

} // namespace

void runFrame(bv::Keyboard::Key key, bv::EventKeyboardAction action, int repeat,
              FrameTiming* timing) {
    std::vector<KeyAction> keys;
    // UNDEFINED_KEY means no input. A repeat of 3 puts three identical events into the same frame,
    // while 0 or a negative repeat is raised to 1.
    if (key != bv::Keyboard::UNDEFINED_KEY) {
        keys.assign(static_cast<std::size_t>(std::max(repeat, 1)), KeyAction{key, action});
    }
    scriptedFrame(keys, timing);
}

void runFrameKeys(const std::vector<KeyAction>& keys) {
    scriptedFrame(keys, nullptr);
}

// A count of zero or less runs nothing.
void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        runFrame();
    }
}

void setReleasesOnTimeline(bool onTimeline) {
    releases_on_timeline = onTimeline;
}

// Costs one frame per key, so the world moves on while keys are typed: three initials take three
// frames.
void pressKey(bv::Keyboard::Key key) {
    runFrame(key, bv::KEY_PRESSED, 1);
    releaseKeys({key});
}

// Goes straight to the game manager's event handler, bypassing the timeline. The key and action
// are passed on unchecked, which lets a check send combinations that keyEvent() would not produce.
void sendKeyboardEvent(bv::Keyboard::Key key, bv::EventKeyboardAction action) {
    bv::EventKeyboard event;
    event.setKey(key);
    event.setKeyboardAction(action);
    bv::GameManager::getInstance().onEvent(&event);
}

void pressKeys(std::initializer_list<bv::Keyboard::Key> keys) {
    for (bv::Keyboard::Key key : keys) {
        pressKey(key);
    }
}

void releaseKeys(std::initializer_list<bv::Keyboard::Key> keys) {
    for (bv::Keyboard::Key key : keys) {
        if (releases_on_timeline) {
            // Filed under the frame that has yet to run, so on this path the release takes effect
            // only once another frame is played.
            scriptedInput.addBeforeStep(bv::GameManager::getInstance().getNextFrame(),
                                        keyEvent({key, bv::KEY_RELEASED}));
        } else {
            sendKeyboardEvent(key, bv::KEY_RELEASED);
        }
    }
}

// The screen must not be null and must outlive the wait, because its delay is read again before
// each frame. Running out of frames is not reported; the caller can look at the delay itself.
void waitForInput(const GameOver* screen, int maxFrames) {
    for (int i = 0; i < maxFrames && screen->getInputDelay() > 0; ++i) {
        runFrame();
    }
}

// Compares ids, so the result does not depend on the order of the world's list. The pointer still
// belongs to the world and may dangle once a later frame deletes the object.
bv::Object* findNewest(const std::string& type) {
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
    bv::Object* newest = nullptr;
    for (int i = 0; i < found.getCount(); ++i) {
        if (newest == nullptr || found[i]->getId() > newest->getId()) {
            newest = found[i];
        }
    }
    return newest;
}

int countOf(const std::string& type) {
    return bv::WorldManager::getInstance().objectsOfTypeCount(type);
}

unsigned long long newestId(const std::string& type) {
    const bv::Object* newest = findNewest(type);
    return newest != nullptr ? newest->getId() : 0;
}

bv::Vector newestPosition(const std::string& type) {
    const bv::Object* newest = findNewest(type);
    return newest != nullptr ? newest->getPosition() : NOWHERE;
}

// Looks at the newest owl alone: if that one is dead, the result is null even when an older owl is
// still in the world.
Hero* currentOwl() {
    Hero* owl = findNewestAs<Hero>("Hero");
    return owl != nullptr && !owl->isDead() ? owl : nullptr;
}

std::string describeMapBuilder() {
    auto* builder = findNewestAs<pellun::MapBuilder>("mapBuilder");
    if (builder == nullptr) {
        return "no map builder in the world";
    }
    return std::string("map builder: generation finished: ") +
           (builder->isMapGenFinished() ? "yes" : "no") +
           ", build finished: " + (builder->isMapBuildFinished() ? "yes" : "no");
}

// Six decimals make small drifts visible: column 4, row 15 reads (4.000000, 15.000000). Text too
// long for the buffer is cut off by snprintf.
std::string describe(bv::Vector position) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "(%f, %f)", static_cast<double>(position.getX()),
                  static_cast<double>(position.getY()));
    return buffer;
}

// Row 0 holds the status line, hence the tighter lower bound on y.
bool isInsideWindow(bv::Vector position) {
    return isOnScreen(position) && position.getY() >= 1;
}

// The upper bounds are exclusive: in a window 80 columns wide, x = 79.5 is inside and x = 80 is
// not.
bool isOnScreen(bv::Vector position) {
    return position.getX() >= 0 && position.getX() < static_cast<float>(columns()) &&
           position.getY() >= 0 && position.getY() < static_cast<float>(rows());
}

std::pair<int, int> tileKey(bv::Vector position) {
    return {static_cast<int>(std::lround(position.getX())),
            static_cast<int>(std::lround(position.getY()))};
}

// Compares exactly and accepts either sign: (-2, 0) and (0, 1) are hops, while (1, 0), (4, 0) and
// the diagonal (2, 1) are not.
bool isOneHop(bv::Vector step) {
    return (std::fabs(step.getX()) == 2 && step.getY() == 0) ||
           (step.getX() == 0 && std::fabs(step.getY()) == 1);
}

bool isFreeTile(const bv::Object* owl, bv::Vector tile) {
    // The window test comes first, so the world is not asked about collisions for tiles outside
    // it.
    return isInsideWindow(tile) &&
           bv::WorldManager::getInstance().getCollisions(owl, tile).isEmpty();
}

// The direction indexes the hop tables and must be 0 to 3. From (10, 5), direction 1 with 3 hops
// gives (16, 5); a negative count steps backwards, as findReachable() uses it.
bv::Vector hopFrom(bv::Vector tile, int direction, int hops) {
    return bv::Vector(tile.getX() + static_cast<float>(HOP_X[direction] * hops),
                      tile.getY() + static_cast<float>(HOP_Y[direction] * hops));
}

int freeDirection(const bv::Object* owl, bv::Vector tile) {
    for (int d = 0; d < 4; ++d) {
        if (isFreeTile(owl, hopFrom(tile, d))) {
            return d;
        }
    }
    return -1;
}

// Relies on the vector's own equality, without the rounding that tileKey() applies.
bool sameTile(bv::Vector a, bv::Vector b) {
    return a == b;
}

// Takes the first match, going row by row from the top and trying up, right, down, left on each
// tile. The outputs are written only on success. With n = 0 the first free tile matches with
// direction 0.
bool findStraightRun(const bv::Object* owl, int n, bv::Vector& start, int& direction) {
    // Starts below the status line.
    for (int y = 1; y < rows(); ++y) {
        // Steps by two because a tile is two columns wide, so just the even columns are tried.
        for (int x = 0; x < columns(); x += 2) {
            const bv::Vector tile(static_cast<float>(x), static_cast<float>(y));
            if (!isFreeTile(owl, tile)) {
                continue;
            }
            for (int d = 0; d < 4; ++d) {
                bool free = true;
                // Stops at the first blocked tile. For n = 3 to the right of (4, 6) it needs
                // columns 6, 8 and 10 of row 6 to be free.
                for (int k = 1; k <= n && free; ++k) {
                    free = isFreeTile(owl, hopFrom(tile, d, k));
                }
                if (free) {
                    start = tile;
                    direction = d;
                    return true;
                }
            }
        }
    }
    return false;
}

// Moves the owl directly, without a check that the tile is free, so callers should pass a tile
// found by one of the searches.
void placeOwl(Hero* owl, int direction, bv::Vector tile) {
    owl->setPosition(tile);
    // Turns with D until the facing matches. The limit of four presses keeps an owl that cannot
    // turn from hanging the run; the facing is not checked afterwards. Each press plays a frame,
    // in which the rest of the world moves too.
    for (int i = 0; i < 4 && owl->getFacing() != direction; ++i) {
        pressKey(bv::Keyboard::D);
    }
    runFrames(3);
}

bv::Object* findReachable(const bv::Object* owl, const std::string& type, bv::Vector& tile,
                          int& direction) {
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
    for (int i = 0; i < found.getCount(); ++i) {
        for (int d = 0; d < 4; ++d) {
            // One hop back from the object, so that a hop in direction d leads onto it: for an
            // object at (10, 5) and d = 1 this is (8, 5), facing right. The outputs stay unchanged
            // when null is returned.
            const bv::Vector before = hopFrom(found[i]->getPosition(), d, -1);
            if (isFreeTile(owl, before)) {
                tile = before;
                direction = d;
                return found[i];
            }
        }
    }
    return nullptr;
}

// Gives one entry per object met, so two trees on the tile yield "Tree" twice.
std::vector<std::string> solidTypesAt(const bv::Object* object, bv::Vector tile) {
    const bv::ObjectList met = bv::WorldManager::getInstance().getCollisions(object, tile);
    std::vector<std::string> types;
    for (int i = 0; i < met.getCount(); ++i) {
        types.push_back(met[i]->getType());
    }
    return types;
}

// The caller should keep the returned list and hand it to removeObjects(), so that only the added
// trees go and the map's own stay.
std::vector<bv::Object*> wallOff(bv::Vector tile, int openDirection) {
    std::set<std::pair<int, int>> trees;
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType("Tree");
    for (int i = 0; i < found.getCount(); ++i) {
        trees.insert(tileKey(found[i]->getPosition()));
    }
    std::vector<bv::Object*> made;
    for (int d = 0; d < 4; ++d) {
        const bv::Vector next = hopFrom(tile, d);
        // An openDirection of -1 equals no d, so all four sides are closed. Only trees count as
        // already blocking: a seed or another object on the tile does not stop a tree from being
        // put there.
        if (d == openDirection || !isOnScreen(next) || trees.count(tileKey(next)) != 0) {
            continue;
        }
        // The world, not the returned list, is what removeObjects() later deletes these from.
        made.push_back(new pellun::Tree(next));
    }
    return made;
}

void removeObjects(const std::vector<bv::Object*>& objects) {
    for (bv::Object* object : objects) {
        // An object may have been deleted by the game in the meantime, so the pointer is looked up
        // before it is used.
        if (isInWorld(object)) {
            bv::WorldManager::getInstance().markForDelete(object);
        }
    }
    runFrame();
}

bool isInWorld(const bv::Object* object) {
    const bv::ObjectList all = bv::WorldManager::getInstance().getAllObjects();
    for (int i = 0; i < all.getCount(); ++i) {
        // Compares addresses without dereferencing the argument, so a pointer to an object that
        // has since been deleted may be passed.
        if (all[i] == object) {
            return true;
        }
    }
    return false;
}

// Gives 0 and 0 when the map holds no such object. Ids 12, 7 and 30 give 7 and 30.
void mapObjectIdRange(unsigned long long& lowest, unsigned long long& highest) {
    bool any = false;
    lowest = 0;
    highest = 0;
    for (const char* type : MAP_TYPES) {
        const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
        for (int i = 0; i < found.getCount(); ++i) {
            const unsigned long long id = found[i]->getId();
            // The flag is needed because lowest starts at 0, and no unsigned id could be below
            // that.
            if (!any || id < lowest) {
                lowest = id;
            }
            if (!any || id > highest) {
                highest = id;
            }
            any = true;
        }
    }
}

int mapObjectCount() {
    int total = countOf("Enemy");
    for (const char* type : MAP_TYPES) {
        total += countOf(type);
    }
    return total;
}

// Letters are typed as capitals whatever their case; a character that is neither a letter nor a
// digit is skipped without playing a frame.
void typeInitials(const std::string& initials) {
    for (char c : initials) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c >= 'A' && c <= 'Z') {
            // Relies on the key codes for A to Z being consecutive: 'C' becomes A + 2.
            pressKey(static_cast<bv::Keyboard::Key>(bv::Keyboard::A + (c - 'A')));
        } else if (c >= '1' && c <= '9') {
            pressKey(static_cast<bv::Keyboard::Key>(bv::Keyboard::NUM1 + (c - '1')));
        } else if (c == '0') {
            // Zero has its own branch, so nothing depends on where NUM0 lies relative to NUM1.
            pressKey(bv::Keyboard::NUM0);
        }
    }
}

std::string describeEntry(const ScoreEntry& entry) {
    return text(entry.name, " ", entry.seeds, " ", entry.levels, " ", entry.time);
}

// An empty table reads "0 rows: none".
std::string describeTable(const std::vector<ScoreEntry>& table) {
    std::vector<std::string> described;
    for (const ScoreEntry& entry : table) {
        described.push_back(describeEntry(entry));
    }
    return text(table.size(), " rows: ", joinNames(described));
}

std::vector<std::string> namesOf(const std::vector<ScoreEntry>& table) {
    std::vector<std::string> names;
    for (const ScoreEntry& entry : table) {
        names.push_back(entry.name);
    }
    return names;
}

// A missing file and an empty one both give an empty text. Binary mode keeps line endings as they
// are on disk, so contents can be compared exactly.
std::string readHighScoreFile() {
    std::ifstream in(HIGH_SCORE_FILE, std::ios::binary);
    if (!in) {
        return "";
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces the whole file; nothing of the earlier content is kept.
void writeHighScoreFile(const std::string& content) {
    std::ofstream out(HIGH_SCORE_FILE, std::ios::binary | std::ios::trunc);
    out << content;
}

// The result is ignored, so a file that is already gone is no error.
void removeHighScoreFile() {
    std::remove(HIGH_SCORE_FILE.c_str());
}

// Ten rows in falling order, with seeds from 20 down to 11, zero levels and a time of 1.00, below
// the header line.
std::string fullHighScoreFile() {
    std::string content = "name,seeds,levels,time\n";
    for (int seeds = 20; seeds >= 11; --seeds) {
        content += "TST," + std::to_string(seeds) + ",0,1.00\n";
    }
    return content;
}

// Stops right before the time value, which changes from frame to frame. The spacing must match the
// game's status line character for character.
std::string expectedStatus(int seeds, int remaining, int moves, int maps) {
    return "seeds: " + std::to_string(seeds) + "    remaining: " + std::to_string(remaining) +
           "    moves: " + std::to_string(moves) + "    maps: " + std::to_string(maps) +
           "    Level Time: ";
}

bool statusShows(const Hero* owl, int seeds, int remaining, int moves, int maps) {
    return owl != nullptr &&
           owl->getStatusLine().rfind(expectedStatus(seeds, remaining, moves, maps), 0) == 0;
}

std::string statusDetail(const Hero* owl, int seeds, int remaining, int moves, int maps) {
    return "expected status to start with: \"" + expectedStatus(seeds, remaining, moves, maps) +
           "\" actual: \"" + (owl != nullptr ? owl->getStatusLine() : "(no owl)") + "\"";
}

// A status ending in "Level Time: 12.34 second(s)" gives "12.34". A null owl or a missing label
// gives an empty text; if just the unit is missing, the rest of the line is returned.
std::string levelTimeText(const Hero* owl) {
    static const std::string LABEL = "Level Time: ";
    static const std::string UNIT = " second(s)";
    if (owl == nullptr) {
        return "";
    }
    const std::string status = owl->getStatusLine();
    const std::size_t at = status.find(LABEL);
    if (at == std::string::npos) {
        return "";
    }
    std::string shown = status.substr(at + LABEL.size());
    const std::size_t unit = shown.rfind(UNIT);
    if (unit != std::string::npos) {
        shown.erase(unit);
    }
    return shown;
}

// Gives -1 when no time can be read, which a real level time cannot be confused with.
double levelTimeShown(const Hero* owl) {
    const std::string shown = levelTimeText(owl);
    if (shown.empty()) {
        return -1;
    }
    char* end = nullptr;
    const double value = std::strtod(shown.c_str(), &end);
    // strtod leaves end at the start when it finds no number; without this test such text would
    // pass for a time of 0.
    return end == shown.c_str() ? -1 : value;
}

// The verdict rests on what ended up in the world, not on the builder's start result, which goes
// into the detail text only.
bool mapConfigIsRejected(const pellun::MapGenConfig& config, std::string* detail) {
    bv::WorldManager& world = bv::WorldManager::getInstance();
    // Objects left from an earlier map would be counted below and make a rejected config look
    // accepted, so the map is cleared and a frame run first.
    clearMap();
    runFrame();
    // A plain object takes the owl's place: the builder only moves it.
    auto* standIn = new bv::Object();
    auto* builder = new pellun::MapBuilder(std::make_shared<pellun::ForestObjectMaker>());
    const int started = builder->startGenerateMap(config, standIn);
    runFrames(30);
    const bool finished = builder->isMapBuildFinished();
    const int objects = mapObjectCount();
    if (detail != nullptr) {
        *detail = text("start result: ", started, ", ", describeMapBuilder(),
                       ", stage: ", static_cast<int>(builder->getCurrentMode()),
                       ", map objects: ", objects);
    }
    // Marked only after the results have been read; the frame that follows lets the deletions
    // happen before the caller goes on.
    world.markForDelete(builder);
    world.markForDelete(standIn);
    runFrame();
    return !finished && objects == 0;
}

void letMapPlanningCatchUp() {
    if (!bv::Clock::isManualTime()) {
        return;
    }
    // Fetched anew on each call, since the frame just played may have removed the builder.
    auto* builder = findNewestAs<pellun::MapBuilder>("mapBuilder");
    if (builder != nullptr &&
        builder->getCurrentMode() == pellun::GenerationStages::GENERATING_MAP) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// framesTaken leaves out the two closing frames: a map finished in frame 40 reports 40 although 42
// were played. On a timeout it holds maxFrames.
bool waitForMapBuilt(int maxFrames, int* framesTaken) {
    for (int frame = 1; frame <= maxFrames; ++frame) {
        runFrame();
        letMapPlanningCatchUp();
        // Looked up again each time round, because a pointer kept from before the frame could
        // refer to a deleted builder.
        auto* builder = findNewestAs<pellun::MapBuilder>("mapBuilder");
        if (builder != nullptr && builder->isMapBuildFinished()) {
            runFrames(2);
            if (framesTaken != nullptr) {
                *framesTaken = frame;
            }
            return true;
        }
    }
    if (framesTaken != nullptr) {
        *framesTaken = maxFrames;
    }
    return false;
}

// The old map is cleared and a frame run before the new builder is made, so the two do not mix.
// The builder is not deleted here, whether the build succeeds, fails to start or times out.
bool buildTestMap(const pellun::MapGenConfig& config, bv::Object* owl) {
    clearMap();
    runFrame();
    auto* builder = new pellun::MapBuilder(std::make_shared<pellun::ForestObjectMaker>());
    if (builder->startGenerateMap(config, owl) != 0) {
        return false;
    }
    return waitForMapBuilt(MAP_BUILD_FRAMES);
}

// Lists positions as text so that two maps can be compared with a plain vector comparison. Ground
// and enemies are left out.
std::vector<std::string> mapLayout(const bv::Object* owl) {
    std::vector<std::string> layout;
    for (const char* type : {"Tree", "Seed", "mapExit"}) {
        const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType(type);
        for (int i = 0; i < found.getCount(); ++i) {
            const bv::Vector at = found[i]->getPosition();
            layout.push_back(text(type, " ", at.getX(), " ", at.getY()));
        }
    }
    // Sorting removes the influence of the world's list order. The owl is added afterwards and so
    // stays the last entry.
    std::sort(layout.begin(), layout.end());
    if (owl != nullptr) {
        layout.push_back(text("owl ", owl->getPosition().getX(), " ", owl->getPosition().getY()));
    }
    return layout;
}

// A breadth-first search: tiles leave the queue in order of distance, so the first distance given
// to a tile is its shortest. Only trees block, and row 0 counts as passable, unlike in
// isFreeTile().
TileDistances hopDistances(bv::Vector start) {
    std::set<std::pair<int, int>> trees;
    const bv::ObjectList found = bv::WorldManager::getInstance().objectsOfType("Tree");
    for (int i = 0; i < found.getCount(); ++i) {
        trees.insert(tileKey(found[i]->getPosition()));
    }
    const int width = columns();
    const int height = rows();
    TileDistances distance;
    std::deque<std::pair<int, int>> frontier;
    distance[tileKey(start)] = 0;
    frontier.push_back(tileKey(start));
    while (!frontier.empty()) {
        const std::pair<int, int> here = frontier.front();
        frontier.pop_front();
        for (int d = 0; d < 4; ++d) {
            const std::pair<int, int> next{here.first + HOP_X[d], here.second + HOP_Y[d]};
            // The distance map doubles as the record of visited tiles, which is what ends the
            // search. Sideways hops change the column by 2, so a start in column 4 reaches even
            // columns only.
            if (next.first < 0 || next.first >= width || next.second < 0 || next.second >= height ||
                trees.count(next) != 0 || distance.count(next) != 0) {
                continue;
            }
            distance[next] = distance[here] + 1;
            frontier.push_back(next);
        }
    }
    return distance;
}

// Counts seeds whose tile hopDistances() did not reach from the start.
int unreachableSeeds(bv::Vector start, bool& exitReachable) {
    const TileDistances reached = hopDistances(start);
    bv::WorldManager& world = bv::WorldManager::getInstance();
    int unreachable = 0;
    const bv::ObjectList seeds = world.objectsOfType("Seed");
    for (int i = 0; i < seeds.getCount(); ++i) {
        if (reached.count(tileKey(seeds[i]->getPosition())) == 0) {
            ++unreachable;
        }
    }
    const bv::ObjectList exits = world.objectsOfType("mapExit");
    // True needs at least one exit, and one unreached exit is enough to turn it false below.
    exitReachable = exits.getCount() > 0;
    for (int i = 0; i < exits.getCount(); ++i) {
        if (reached.count(tileKey(exits[i]->getPosition())) == 0) {
            exitReachable = false;
        }
    }
    return unreachable;
}

std::string startedManagers() {
    const bv::Manager* managers[] = {
        &bv::GameManager::getInstance(),   &bv::LogManager::getInstance(),
        &bv::CameraManager::getInstance(), &bv::DisplayManager::getInstance(),
        &bv::WorldManager::getInstance(),  &bv::EventManager::getInstance(),
        &bv::InputManager::getInstance(),  &bv::ResourceManager::getInstance(),
        &bv::TimerManager::getInstance(),
    };
    std::vector<std::string> started;
    for (const bv::Manager* manager : managers) {
        if (manager->isStarted()) {
            started.push_back(manager->getType());
        }
    }
    // Gives an empty text rather than the "none" of joinNames(), so a caller can test for a full
    // shutdown with empty().
    return started.empty() ? "" : joinNames(started);
}

const char* yesNo(bool value) {
    return value ? "yes" : "no";
}

std::string joinNames(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "none";
    }
    std::string joined;
    for (const std::string& name : names) {
        // The separator depends on the text so far, not on the position, so empty names at the
        // front add no comma.
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

// Matches whole names, case included; an empty list on either side gives false.
bool containsAny(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
    for (const std::string& name : names) {
        for (const char* type : wanted) {
            if (name == type) {
                return true;
            }
        }
    }
    return false;
}

} // namespace selftest
