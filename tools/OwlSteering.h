#pragma once
#include <map>
#include <utility>
#include <vector>

#include "engine/EventKeyboard.h"
#include "tools/SoakPlayer.h"
#include "tools/Tile.h"

class Hero;

// What the owl sets out to do on one map.
enum class Intent { SEEDS_THEN_EXIT, AMBUSH_AT_EXIT, HOP_INTO_TREE, STAND_IN_BUGS_WAY };

const char* intentName(Intent intent);

enum class Outcome { EXIT, DIED };

// How a map ended.
struct MapEnd {
    Outcome outcome = Outcome::EXIT;
    // Frames the map was played for.
    long long frames = 0;
    // Maps the owl had completed when it started this one.
    int mapsAtStart = 0;
};

// Steers the owl over a map with key events (W or space to hop, A and D to
// turn) along paths found over the forest's tiles to seeds and the exit,
// keeping clear of the bugs, as a player would. Its random choices (through
// the player's dice) mix the ways keys are pressed (taps, quick double taps,
// the hop key held over several hops, held into the exit while bugs are
// about) and what the owl does on a map: collect some or all seeds, wait
// beside the exit for a bug, hop into a tree on purpose or stand in a bug's
// way. It checks as it goes that the owl goes where its keys send it.
class OwlSteering {
public:
    OwlSteering(SoakPlayer& player, bool verbose) : player(player), verbose(verbose) {}

    // The board's size in cells (the display's), needed before a map is played.
    void setBoard(int columnCount, int rowCount) {
        columns = columnCount;
        rows = rowCount;
    }

    // Plays the map just built, the run's map `number` (for messages), until
    // the owl dies or takes the exit; throws a SoakFault.
    MapEnd playMap(long long number);

    // Called after every frame: while a map is played, notes which bugs moved
    // in it.
    void frameDone();

    // A hop key held into the exit does nothing on the new map until it is
    // pressed again: checked once the new map is built, then the key comes up.
    void checkKeyHeldThroughMap();
    // Lets go of a hop key still held since the last exit.
    void letGoOfHeldKey();

    // Hop keys held into the exit as a bug stepped by, and held on through
    // the making of the next map.
    long long ambushCount() const { return ambushes; }
    long long keptHeldCount() const { return keptHeld; }

private:
    using Key = bv::Keyboard::Key;

    struct Bug {
        unsigned long long id = 0;
        Tile tile;
        int interval = 0;
    };
    struct MapState {
        int level = 1;
        int mapsAtStart = 0;
        Tile exit;
        std::vector<char> tree;
        std::vector<char> danger;
        std::vector<Tile> seeds;
        std::vector<Bug> bugs;
        Intent intent = Intent::SEEDS_THEN_EXIT;
        int seedsWanted = 0;
        int seedsAtStart = 0;
        double holdChance = 0.3;
        bool relaxed = false;
        // Frame of the last hop, for the guard against quick taps.
        long long lastHop = -100;
        int ambushDirection = -1;
        long long ambushUntil = 0;
        // Whether waiting by the exit has been weighed on this map.
        bool ambushWeighed = false;
        long long standUntil = 0;
    };
    void trackBugs();
    bool inside(Tile tile) const;
    std::size_t cell(Tile tile) const;
    bool isTree(const MapState& map, Tile tile) const;
    void look(MapState& map);
    // The first hops of a shortest path to a goal tile, avoiding the bugs
    // unless relaxed; empty when the owl is on a goal or none is reachable.
    template <typename Goal>
    std::vector<int> pathTo(const MapState& map, Tile from, Goal isGoal, bool avoidExit,
                            bool& found) const;
    bool mapOver(const MapState& map, Outcome& outcome);
    bool bugNearExit(const MapState& map) const;
    void turnTo(Hero* owl, int direction);
    bool hopAlong(MapState& map, Hero* owl, const std::vector<int>& path);
    void holdAlong(MapState& map, Tile from, int direction, int hops);
    // The intents' moves. Each answers whether it took charge of this turn
    // (false hands it to the plain walk to seeds and the exit) and sets
    // `acted` when it pressed a key.
    bool actAmbush(MapState& map, Hero* owl, bool& acted);
    bool actStandInWay(MapState& map, Hero* owl, bool& acted);
    bool actTree(MapState& map, Hero* owl, bool& acted);
    // Releases a held hop key, or keeps it down across the next map's making
    // when it took the owl through the exit.
    void letGoOrKeepHeld(const MapState& map, Key key);

    SoakPlayer& player;
    bool verbose;
    int columns = 0;
    int rows = 0;
    // The run's number of the map in play, for messages.
    long long mapNumber = 0;
    long long ambushes = 0;
    long long keptHeld = 0;
    // A hop key still down from the hop that took the exit.
    Key heldThroughMap = bv::Keyboard::UNDEFINED_KEY;
    // Where each bug of the map in play was last seen and the frame it last
    // moved in (-1 before its first move was seen), by id.
    bool trackingBugs = false;
    std::map<unsigned long long, std::pair<Tile, long long>> bugMoves;
};
