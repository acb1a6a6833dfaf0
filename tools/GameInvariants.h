#pragma once
#include "tools/MapDoneWatcher.h"
#include "tools/Tile.h"

// What must hold in the game whatever the player does, as the soak checks it
// while it plays. Each check throws a SoakFault (tools/SoakFault.h) that says
// what it found wrong.

// Every object a map-generation-done event listed was in the world while the
// event was handed out.
void checkDoneEventListsWorldObjects(const MapDoneWatcher::Report& report);

// What a newly built map holds, for the soak's verbose lines.
struct NewMap {
    int level = 0;
    int seeds = 0;
    int bugs = 0;
};

// A map just built, as its done event reported it: the owl is there, listed
// last, on its planned start tile, from where every seed and the exit can be
// reached; the world holds exactly the planned trees, seeds and exit, the
// level's bugs, one builder, the owl and nothing of another screen.
NewMap checkNewMap(const MapDoneWatcher::Report& report);

// Nothing of a map is left in the world `when` (a text for the message).
void checkMapCleared(const char* when);

// After a hop: the owl stands on `expected`, unless it died. `what` names
// the hop in the message.
void checkOwlAt(Tile expected, const char* what);
