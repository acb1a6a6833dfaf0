// The generation pipeline: from the builder's copy of the parameters to a
// finished plan with rooms and corridors carved out of solid forest, all open
// ground joined, and the seeds, the exit and the owl's start placed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "mapgen/MapBuilder.h"

namespace pellun {

namespace {

using mapTileIds::mapTileId;

// Parameter checks and timer tests run the number straight on; the later
// failures leave a space before it.
const std::string CHECK_PREFIX = "generate map error:";
const std::string STEP_PREFIX = "generate map error: ";

// Takes long long so that an int parameter and a 64-bit map area go through the same function.
std::string str(long long value) {
    return std::to_string(value);
}

// How many of a structure to carve: none when the most is 0, the exact count
// when min and max agree (no draw), otherwise a draw.
template <typename Draw> int structureCount(int min, int max, Draw draw) {
    // The minimum needs no look here: passesParameterChecks has already refused a minimum above
    // the maximum, so with a maximum of 0 both are 0.
    if (max == 0) {
        return 0;
    }
    if (min == max) {
        return min;
    }
    return draw(min, max);
}

} // namespace

// Puts the builder into the state a new attempt starts from. A refusal returns -1 before anything
// is changed, so the state of the last attempt survives it. startGenerateMap calls this before it
// starts a worker, because the resets below are made without a lock.
int MapBuilder::prepareGeneration(MapGenConfig newConfig) {
    if (getDeleteMode()) {
        return -1;
    }
    // A joinable thread may still be planning and using the config, engine and debug store that
    // are replaced below.
    if (generationThread != nullptr && generationThread->joinable()) {
        return -1;
    }
    if (debugObject != nullptr) {
        debugObject->setDeleteMode();
    }
    // The debug flag is read here, ahead of the move of newConfig further down. The fresh store
    // also drops the last attempt's messages, so a retry's error event does not repeat them.
    debugObject = std::make_unique<MapGenDebugObj>(newConfig.getGenDebugMode());
    resetTimer();
    // planMap fills mapPlan only at its very end, so after this a failed attempt leaves it empty
    // instead of holding the map of an earlier one.
    mapPlan.clear();
    clearTimeout();
    setGenTime(0);
    // Puts the engine back to one known state, whatever the last attempt drew from it. planMap
    // calls seedEngineFromConfig before its first draw.
    generationEngine.seed(std::mt19937::default_seed);
    config = std::move(newConfig);
    stopRequested.store(false);
    // Has to be lowered before the attempt starts: left raised from the last attempt, it would let
    // takeOverPlan treat the new plan as finished while it is still being made.
    setBaseFunctionExit(false);
    setCurrentMode(GenerationStages::GENERATING_MAP);
    return 0;
}

// The one way an attempt fails: message first, stage second. Steps of planMap may already have set
// the error stage themselves; calling this again then adds the pipeline's numbered message and
// sets the same stage once more.
void MapBuilder::failGeneration(const std::string& message) {
    // A stop request ends the attempt without a report: nobody will read it.
    if (!stopRequested.load()) {
        queueMessage(message);
    }
    setCurrentMode(GenerationStages::MAP_GENERATION_ERROR);
}

// Checkpoint between the steps of the pipeline, and the place where a stop request takes effect.
// On true the error stage is already set, so the caller just returns. The number names the step in
// the timeout message.
bool MapBuilder::timerTestFails(int number) {
    // Planned on the frame thread, the plan may stop here until the next step.
    bv::SlicedWork::pausePoint();
    // Tested ahead of the timer, so an attempt that was told to stop ends silently even if its
    // time has run out as well.
    if (stopRequested.load()) {
        failGeneration("");
        return true;
    }
    if (!checkTimer()) {
        return false;
    }
    // Shown in limit "seconds": 30 frames of 33 ms.
    const double elapsed = static_cast<double>(getTimerTime() / 1000) / 33 / 30;
    // The timer counts microseconds. A reading of 9900000 becomes 9900 ms, then 300 frames, and is
    // shown as 10.0, the unit the limit is given in.
    failGeneration(CHECK_PREFIX + str(number) +
                   " generation timeout! timer setting: " + str(getTimeout()) +
                   " seconds, timer elapsed: " + std::to_string(elapsed) + " seconds!");
    return true;
}

// Validates the builder's own copy of the parameters and queues a message for the first failure
// only. The order matters: the later comparisons and the draws in planMap rely on the bounds
// tested earlier. True means that planning may go on.
bool MapBuilder::passesParameterChecks() {
    const MapGenConfig& c = config;
    // Sets the message and the error stage and yields false, so each check below can fail with a
    // single return.
    auto failed = [this](const std::string& message) {
        failGeneration(CHECK_PREFIX + message);
        return false;
    };
    // Step 1 of the run (the timeout) comes before the timer is set; the
    // rest follow in their fixed order, stopping at the first failure.
    if (c.getMapBorderThickness() < 1) {
        return failed("1invalid configured map border thickeness.must be at least 1. value is : " +
                      str(c.getMapBorderThickness()));
    }
    if (c.getMapHeight() < 1) {
        return failed("2 invalid configured map height. must be at least 1. value is: " +
                      str(c.getMapHeight()));
    }
    if (c.getMapObjectAltitude() < 0 || c.getMapObjectAltitude() > 4) {
        return failed(std::string("3 invalid configured map object altitude. must be between 0 "
                                  "and ") +
                      "4" + ". value is: " + str(c.getMapObjectAltitude()));
    }
    if (c.getMapWidth() < 1) {
        return failed("4 invalid configured map width. must be at least 1. value is: " +
                      str(c.getMapWidth()));
    }

    // One row for each parameter with a smallest allowed value. The text carries the check's
    // number and ends where the value is appended.
    struct LowerBound {
        int value;
        int least;
        const char* text;
    };
    // Row order is reporting order. Counts may be 0, which leaves that structure out; widths,
    // heights and seed numbers start at 1.
    const LowerBound lowerBounds[] = {
        {c.getMaxRightAngleLine(), 0,
         "5 invalid configured max right angle line. must be at least 0. value is: "},
        {c.getMaxAngleLineHeight(), 1,
         "6 invalid configured max right angle line height. must be at least 1. value is: "},
        {c.getMaxAngleLineWidth(), 1,
         "7 invalid configured max right angle line width. must be at least 1. value is: "},
        {c.getMaxDiagLineHeight(), 1,
         "8 invalid configured max diag line height. must be at least 1. value is: "},
        {c.getMaxDiagLines(), 0,
         "9 invalid configured max diag lines. must be at least 0. value is: "},
        {c.getMaxDiagLineWidth(), 1,
         "10 invalid configured max diag line width. must be at least 1. value is: "},
        {c.getMaxRandTrees(), 0,
         "11 invalid configured max rand trees. must be at least 0. value is: "},
        {c.getMaxRoomHeight(), 1,
         "12 invalid configured room height. must be at least 1. value is: "},
        {c.getMaxRooms(), 0, "13 invalid configured max rooms. must be at least 0. value is: "},
        {c.getMaxRoomWidth(), 1,
         "14 invalid configured max room width. must be at least 1. value is: "},
        {c.getMaxSeeds(), 1, "15 invalid configured max seeds. must be at least 1. value is: "},
        {c.getMinRightAngleLines(), 0,
         "16 invalid configured min angle lines. must be at least 0. value is: "},
        {c.getMinAngleLineHeight(), 1,
         "17 invalid configured min right angle lines height. must be at least 1. value is: "},
        {c.getMinAngleLineWidth(), 1,
         "18 invalid configured min angle line width. must be at least 1. value is: "},
        {c.getMinDiagLineHeight(), 1,
         "19 invalid configured min diag line height. must be at least 1. value is: "},
        {c.getMinDiagLines(), 0,
         "20 invalid configured min diag lines. must be at least 0. value is: "},
        {c.getMinDiagLineWidth(), 1,
         "21 invalid configured min diag line width. must be at least 1. value is: "},
        {c.getMinRandTrees(), 0,
         "22 invalid configured min randTrees. must be at least 0. value is: "},
        {c.getMinRoomHeight(), 1,
         "23 invalid configured min room height. must be at least 1. value is: "},
        {c.getMinRooms(), 0, "24 invalid configured min rooms. must be at least 0. value is: "},
        {c.getMinRoomWidth(), 1,
         "25 invalid configured min room width. must be at least 1. value is: "},
        {c.getMinSeeds(), 1, "26 invalid configured min seeds. must be at least 1. value is: "},
    };
    for (const LowerBound& bound : lowerBounds) {
        if (bound.value < bound.least) {
            // With a maximum of -1 rooms, the row numbered 13 fails and its text ends in "value
            // is: -1".
            return failed(bound.text + str(bound.value));
        }
    }
    if (timerTestFails(27)) {
        return false;
    }
    // Equal numbers pass; planMap then takes that number without a draw.
    if (c.getMinSeeds() > c.getMaxSeeds()) {
        return failed(
            "28 invalid configured seeds. min seeds must be less than max seeds. min seeds "
            "is: " +
            str(c.getMinSeeds()) + " max seeds is: " + str(c.getMaxSeeds()));
    }

    // A minimum and maximum that are later used as the two ends of a random draw. The rows share
    // number 29, so the name tells the reader which pair was refused.
    struct Range {
        const char* name;
        int min;
        int max;
    };
    const Range ranges[] = {
        {"rooms", c.getMinRooms(), c.getMaxRooms()},
        {"room width", c.getMinRoomWidth(), c.getMaxRoomWidth()},
        {"room height", c.getMinRoomHeight(), c.getMaxRoomHeight()},
        {"random trees", c.getMinRandTrees(), c.getMaxRandTrees()},
        {"right angle lines", c.getMinRightAngleLines(), c.getMaxRightAngleLine()},
        {"right angle line width", c.getMinAngleLineWidth(), c.getMaxAngleLineWidth()},
        {"right angle line height", c.getMinAngleLineHeight(), c.getMaxAngleLineHeight()},
        {"diag lines", c.getMinDiagLines(), c.getMaxDiagLines()},
        {"diag line width", c.getMinDiagLineWidth(), c.getMaxDiagLineWidth()},
        {"diag line height", c.getMinDiagLineHeight(), c.getMaxDiagLineHeight()},
    };
    for (const Range& range : ranges) {
        // Keeps getRandom from being handed a lower end above its upper end. Equal ends are
        // accepted.
        if (range.min > range.max) {
            return failed(std::string("29 invalid configured ") + range.name +
                          ". min must not be more than max. min is: " + str(range.min) +
                          " max is: " + str(range.max));
        }
    }

    // 64-bit so that a huge plan cannot overflow the area.
    const long long area = static_cast<long long>(c.getMapWidth()) * c.getMapHeight();
    // The tiles left for trees once the most seeds, the exit and the owl's start have theirs. A 10
    // by 8 plan with at most 20 seeds has 80 - 20 - 2 = 58. It can be negative at this point, but
    // the check on the maximum seeds below lets only positive values through.
    const long long treeRoom = area - c.getMaxSeeds() - 2;
    // At an area of 80, 77 seeds pass and 78 are refused, so at least one tile is left beyond the
    // seeds and the two others. The sum is made in 64 bits, as a seed count near the int limit
    // would overflow.
    if (c.getMinSeeds() + 2LL >= area) {
        return failed("30 invalid configured seeds. must be less than map area -2. min seeds is: " +
                      str(c.getMinSeeds()) + " map area is: " + str(area));
    }
    // As the minimum is not above the maximum, a minimum that is too large would fail here too;
    // testing it first makes the message name the minimum.
    if (c.getMaxSeeds() + 2LL >= area) {
        return failed("31 invalid configured seeds. must be less than map area -2. max seeds is: " +
                      str(c.getMaxSeeds()) + " map area is: " + str(area));
    }
    // Exactly treeRoom trees are accepted. This bounds the setting against the whole plan; planMap
    // cuts the drawn number again to fit the ground that was really carved.
    if (c.getMinRandTrees() > treeRoom) {
        return failed("32 invalid configured random trees. min random trees must be less than map "
                      "area-maxSeeds-2. map area is: " +
                      str(area) + " max seeds is: " + str(c.getMaxSeeds()) +
                      " min rand trees is: " + str(c.getMinRandTrees()));
    }
    if (c.getMaxRandTrees() > treeRoom) {
        return failed("33 invalid configured random trees. max random trees must be less than map "
                      "area-maxSeeds-2. map area is: " +
                      str(area) + " max seeds is: " + str(c.getMaxSeeds()) +
                      " max rand trees is: " + str(c.getMaxRandTrees()));
    }

    // Every extent must fit inside the plan: text, value, text, plan size.
    struct UpperBound {
        int value;
        // Exclusive: the value has to stay below it.
        int limit;
        const char* head;
        const char* middle;
    };
    const int width = c.getMapWidth();
    const int height = c.getMapHeight();
    // The strict limit is what keeps the position draws in planMap valid. On a plan 20 wide a
    // corridor may be 19 wide at most, which leaves 20 - 19 - 1 = 0 as its one possible start
    // column.
    const UpperBound upperBounds[] = {
        {c.getMaxAngleLineWidth(), width,
         "36 invalid configured max right angle line width.max right angle line width must be less "
         "than map width. max right angle lines width is: ",
         " map width is: "},
        {c.getMinAngleLineWidth(), width,
         "37 invalid configured right agnle lines width. min right angle lines width must be less "
         "than map width. min right angle lines width is: ",
         " map width is: "},
        {c.getMaxAngleLineHeight(), height,
         "39 invalid configured max right angle line hieght. must be less than map heigth. max "
         "right angle lines height is: ",
         " map hieght is: "},
        {c.getMinAngleLineHeight(), height,
         "40 invalid min right angle line height. min right angle line height must be less than "
         "map height. min right angle line hieght is: ",
         " map height is: "},
        {c.getMinDiagLineWidth(), width,
         "43 invalid configured diag lines width. mindiag lines width must be less than map width. "
         "min daig lines width is: ",
         " map width is: "},
        {c.getMaxDiagLineWidth(), width,
         "44 invalid configured max diag line width. must be less than map width. max daig lines "
         "width is: ",
         " map width is: "},
        {c.getMaxDiagLineHeight(), height,
         "46 invalid configured max diag line hieght. must be less than map heigth. max daig lines "
         "height is: ",
         " map hieght is: "},
        {c.getMinDiagLineHeight(), height,
         "47 invalid min diag line height. min diag line height must be less than map height. min "
         "daig line hieght is: ",
         " map height is: "},
        {c.getMinRoomWidth(), width,
         "50 invalid configured min rooms width. min rooms width must be less than map width. min "
         "rooms width is: ",
         " map width is: "},
        {c.getMaxRoomWidth(), width,
         "51 invalid configured max room width. must be less than map width. max rooms width is: ",
         " map width is: "},
        {c.getMaxRoomHeight(), height,
         "53 invalid configured max room hieght. must be less than map heigth. max room height "
         "is: ",
         " map hieght is: "},
        {c.getMinRoomHeight(), height,
         "54 invalid min room height. min room height must be less than map height. min room "
         "hieght is: ",
         " map height is: "},
    };
    for (const UpperBound& bound : upperBounds) {
        if (bound.value >= bound.limit) {
            return failed(bound.head + str(bound.value) + bound.middle + str(bound.limit));
        }
    }
    // The timer test returns true on failure, hence the negation.
    return !timerTestFails(55);
}

// Writes the plan to the log as text. It uses debugObject without testing it, so the caller must
// have made sure that it exists.
void MapBuilder::logDebugPlan(const MapPlan& plan) {
    const std::size_t height = plan.empty() ? 0 : plan.front().size();
    for (const auto& column : plan) {
        // The loops below index each column up to the height of the first one, so a shorter column
        // would be read past its end. Uneven plans are reported and not drawn.
        if (column.size() != height) {
            debugObject->queueErrorMessage("map gen debug log failed: map y sizes inconsitent!");
            debugObject->drainErrorMessageQueueToLog();
            return;
        }
    }
    // One line per plan row, top row first.
    std::string picture;
    // Only a size estimate: two characters for a tile and one line break for a row. A plan of 60
    // by 20 reserves 121 * 20 = 2420 characters.
    picture.reserve((plan.size() * 2 + 1) * height);
    // The plan is stored as columns, plan[x][y], while a log is written in rows, so y runs in the
    // outer loop.
    for (std::size_t y = 0; y < height; ++y) {
        for (const auto& column : plan) {
            picture += mapTileDebugText(column[y]);
        }
        picture += "\n";
    }
    debugObject->setDebugMap1("");
    debugObject->addToDebugMap1(picture);
    debugObject->logDebugMap1();
}

// The whole of an attempt, run by the worker thread, or on the frame thread through
// planOnFrameThread or takeOverPlan where there are no threads. Success or failure is told by the
// stage that planMap leaves, not by a return value.
void MapBuilder::generateMap() {
    // The time limit belongs to this attempt alone: the searches watch it only
    // while it runs, so one made later, outside any attempt, cannot run out
    // of a limit that ended with an earlier attempt.
    attemptRunning.store(true);
    const PlanningScope planning;
    planMap();
    attemptRunning.store(false);
    // Stays the last step, after failures too: the stage machine joins the worker once it sees
    // this flag, and must not be held up by planning that is still going on.
    setBaseFunctionExit(true);
}

// Works on a local plan and hands it to mapPlan only when every step has succeeded. The carving
// and placing steps report trouble by setting the error stage, so the stage is read after each of
// them; going on without that test would build on a broken plan.
void MapBuilder::planMap() {
    using namespace mapTileIds;
    auto draw = [this](int min, int max) { return getRandom(min, max); };

    // Comes before the first draw. With a fixed seed the map depends on the exact sequence of
    // draws, so adding, dropping or reordering a getRandom call below changes the map that a seed
    // gives.
    seedEngineFromConfig();
    if (config.getTimeoutSeconds() < 1) {
        failGeneration(CHECK_PREFIX +
                       "1 invalid configured timeout. must be at least 1 second. value is: " +
                       str(config.getTimeoutSeconds()));
        return;
    }
    setTimeout(config.getTimeoutSeconds());
    // The limit counts from here, so the wait between prepareGeneration and the start of the
    // planning does not use it up.
    resetTimer();
    if (!passesParameterChecks()) {
        return;
    }

    const int width = config.getMapWidth();
    const int height = config.getMapHeight();
    const int seeds = config.getMinSeeds() == config.getMaxSeeds()
                          ? config.getMinSeeds()
                          : getRandom(config.getMinSeeds(), config.getMaxSeeds());
    if (timerTestFails(56)) {
        return;
    }
    // The three counts are drawn in this order, although the rooms are carved first. Both orders
    // affect the map a seed gives.
    const int diagonals = structureCount(config.getMinDiagLines(), config.getMaxDiagLines(), draw);
    const int rightAngles =
        structureCount(config.getMinRightAngleLines(), config.getMaxRightAngleLine(), draw);
    const int rooms = structureCount(config.getMinRooms(), config.getMaxRooms(), draw);
    // Each count may be as large as an int holds, so they are added wide.
    if (static_cast<long long>(diagonals) + rightAngles + rooms <= 0) {
        // Can happen with valid parameters: ranges that start at 0 may all draw 0. A clock-seeded
        // attempt may then be retried with other draws.
        failGeneration(CHECK_PREFIX + "57 invalid open area. collective generated number of open "
                                      "structure (right angle lines, rooms, diag lines) must be "
                                      "greater than 0!");
        return;
    }

    MapPlan plan = createStartingMap(width, height, TREE);
    // The return value is the plan itself, so the stage is the only sign of a failure.
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + "58 starting map creation failed! map width: " + str(width) +
                       " map height: " + str(height));
        return;
    }
    if (timerTestFails(58)) {
        return;
    }
    // Structure counts come from the parameters and may be huge; each loop
    // watches the limit on every pass, reporting as the test that follows it.
    for (int i = 0; i < rooms; ++i) {
        if (timerTestFails(60)) {
            return;
        }
        // The size is drawn before the position, because the range of positions depends on it.
        const int w = getRandom(config.getMinRoomWidth(), config.getMaxRoomWidth());
        const int h = getRandom(config.getMinRoomHeight(), config.getMaxRoomHeight());
        // With a plan 40 wide and a room 6 wide, x is at most 34 and the room covers columns 34 to
        // 39, still inside the plan.
        const int x = getRandom(0, width - w);
        const int y = getRandom(0, height - h);
        drawRectangle(plan,
                      bv::Box(bv::Vector(static_cast<float>(x), static_cast<float>(y)),
                              static_cast<float>(w), static_cast<float>(h)),
                      OPEN);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            failGeneration(STEP_PREFIX + "59 room draw failed! box number: " + str(i) + " out of " +
                           str(rooms) + "x: " + str(x) + " y: " + str(y) + " width: " + str(w) +
                           "height" + str(h) + " map height: " + str(height) +
                           " map width:" + str(width));
            return;
        }
    }
    if (timerTestFails(60)) {
        return;
    }
    // Diagonal corridors all run down and to the right from their start.
    for (int i = 0; i < diagonals; ++i) {
        if (timerTestFails(62)) {
            return;
        }
        const int w = getRandom(config.getMinDiagLineWidth(), config.getMaxDiagLineWidth());
        const int h = getRandom(config.getMinDiagLineHeight(), config.getMaxDiagLineHeight());
        // One less than for a room, because the line is drawn to x + w itself. With 40 columns and
        // a w of 6, x is at most 33 and the line ends in column 39, the last one.
        const int x = getRandom(0, width - w - 1);
        const int y = getRandom(0, height - h - 1);
        drawLine(plan, generateBresenhamLine(x, y, x + w, y + h), OPEN);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            failGeneration(STEP_PREFIX + "61 diag line draw failed! diag line number: " + str(i) +
                           " out of " + str(diagonals));
            return;
        }
    }
    if (timerTestFails(62)) {
        return;
    }
    for (int i = 0; i < rightAngles; ++i) {
        if (timerTestFails(64)) {
            return;
        }
        const int w = getRandom(config.getMinAngleLineWidth(), config.getMaxAngleLineWidth());
        const int h = getRandom(config.getMinAngleLineHeight(), config.getMaxAngleLineHeight());
        const int x = getRandom(0, width - w - 1);
        const int y = getRandom(0, height - h - 1);
        // Two separate draws choose the flags for generateXYLine. They are made for each corridor,
        // after its size and position.
        const int a = getRandom(0, 1);
        const int b = getRandom(0, 1);
        drawLine(plan, generateXYLine(x, y, x + w, y + h, a == 0, b == 0), OPEN);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            failGeneration(STEP_PREFIX +
                           "63 right angle line draw failed! right angle line number: " + str(i) +
                           " out of " + str(rightAngles));
            return;
        }
    }
    if (timerTestFails(64)) {
        return;
    }
    // Rooms and corridors may overlap, so the open tiles are counted on the plan; adding up the
    // carved sizes would count shared tiles twice.
    int open = findCoordsOfValueCount(plan, OPEN);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + "65 open space count failed!");
        return;
    }
    if (timerTestFails(66)) {
        return;
    }
    const int needed = calculateNeededOpenSpaces(seeds);
    // The later failure numbers shift by one when there is no tree step.
    int n = 67;
    // Trees are scattered only when there is ground to spare. Otherwise ensureSpace below has to
    // deal with the shortage.
    if (open - needed > 0) {
        int trees = getRandom(config.getMinRandTrees(), config.getMaxRandTrees());
        // With 50 open tiles, 12 needed and 45 trees drawn, only 5 tiles would stay open, so the
        // number is cut to 38. The cut may go below the configured minimum of trees: the needed
        // ground comes first.
        if (open - trees < needed) {
            trees = open - needed;
        }
        sprinkleTrees(plan, trees, OPEN, TREE);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            failGeneration(STEP_PREFIX + "67 tree sprinkle failed!");
            return;
        }
        // With the tree step the next timer test is number 68 and the space step 69; without it
        // they are 67 and 68.
        n = 68;
    }
    if (timerTestFails(n)) {
        return;
    }
    ensureSpace(plan, OPEN, TREE, needed);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + str(n + 1) + " space ensurance failed!");
        return;
    }
    if (timerTestFails(n + 2)) {
        return;
    }
    // Searched only after the trees are down, since a tree can cut open ground in two.
    const ZoneList zones = findZones(plan, TREE, OPEN);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + str(n + 3) + " zone search failed!");
        return;
    }
    if (timerTestFails(n + 4)) {
        return;
    }
    // No zone means that no open ground was found, so there is nothing to join and nowhere to
    // place anything.
    if (zones.empty()) {
        failGeneration(STEP_PREFIX + str(n + 5) +
                       "map gen failed! invalid zone count zone must be at least 1! zone count: " +
                       str(static_cast<long long>(zones.size())));
        return;
    }
    // A single zone is already joined and is left as it is.
    if (zones.size() > 1) {
        eliminateDisperateZones(plan, TREE, OPEN, config);
        if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
            failGeneration(STEP_PREFIX + str(n + 4) + " zone search failed!");
            return;
        }
    }
    if (timerTestFails(n + 5)) {
        return;
    }
    // Joining the zones may have changed the plan, so the earlier count no longer holds.
    open = findCoordsOfValueCount(plan, OPEN);
    if (open < needed) {
        failGeneration(STEP_PREFIX + str(n + 5) +
                       "map gen failed! too few emtpy spaces! empty space count: " + str(open) +
                       " needed oepn spaces: " + str(needed) + "!");
        return;
    }
    // The seeds, the exit and the owl are each placed on tiles that are still OPEN, one kind after
    // the other, so a later step does not take a tile used by an earlier one. They come after the
    // joining, which works on TREE and OPEN alone.
    sprinkleSeeds(plan, seeds, OPEN, SEED);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + str(n + 5) + " seed sprinkle failed!");
        return;
    }
    placeExit(plan, OPEN, EXIT);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + str(n + 5) + " exit place failed!");
        return;
    }
    placeOwl(plan, OPEN, OWL);
    if (getCurrentMode() == GenerationStages::MAP_GENERATION_ERROR) {
        failGeneration(STEP_PREFIX + str(n + 5) + " owl place failed!");
        return;
    }
    // The last point at which a timeout or a stop request can end the attempt.
    if (timerTestFails(n + 5)) {
        return;
    }

    // The frame thread reads the plan only after it has seen the stage below
    // and joined this thread, so no lock is needed here.
    mapPlan = plan;
    if (debugObject != nullptr && debugObject->getDebugMode()) {
        logDebugPlan(plan);
    }
    // Read now because configureMapBuilding restarts the same timer for the build. It covers
    // everything since the reset at the top, the debug picture included.
    setGenTime(getTimerTime());
    // Reached only on success. The stage machine still waits for the flag that generateMap raises
    // after this, then joins the worker and moves on to the build.
    setCurrentMode(GenerationStages::WAITING_FOR_THREAD_EXIT);
}

} // namespace pellun
