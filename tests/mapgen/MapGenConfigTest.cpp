/*
 * These tests check that pellun::MapGenConfig keeps and copies the values it is given, and that
 * pellun::MapBuilder judges those values before it builds a plan. The setters take out-of-range
 * numbers without complaint, so a bad value only shows once it has gone through prepareGeneration
 * and generateMap has run. The check tests start from one of two working bases, the game
 * configuration or a 6 x 4 plan, and change a few values through gameWith or smallWith. The
 * outcome is then read back from the builder: its stage, its plan and the error messages in its
 * debug object. Every builder is built fresh, so no message or plan carries over between cases.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapgen/MapBuilder.h"
#include "mapgen/MapGenConfig.h"
#include "tests/mapgen/MapGenTestSupport.h"

namespace {

using mapgentest::gameConfigWithSeed;
using pellun::MapGenConfig;

// The object is const, so this also holds the getters to being callable on a const configuration.
// A default configuration is not one that can generate: a map width of 0 is rejected by check 4 in
// the table further down. The log file name is the one default here that is neither zero nor
// false.
TEST(MapGenConfig, DefaultsAreZeroFalseAndDemoFileName) {
    const MapGenConfig config;
    EXPECT_EQ(config.getMapWidth(), 0);
    EXPECT_EQ(config.getMaxSeeds(), 0);
    EXPECT_EQ(config.getRandomSeed(), 0);
    EXPECT_FLOAT_EQ(config.getMapOrigin().getX(), 0.0f);
    EXPECT_FLOAT_EQ(config.getMapOrigin().getY(), 0.0f);
    EXPECT_FALSE(config.getGenDebugMode());
    EXPECT_FALSE(config.getaGenDemoMode());
    EXPECT_EQ(config.getGenDemoModeLogFileName(), "demo.txt");
}

// Each setter must reach the field its getter reads, the irregularly named
// ones included; distinct values catch any crossed wires.
TEST(MapGenConfig, EverySetterReachesItsOwnGetterAndCopiesKeepThem) {
    // Pairs one setter with the getter that must read the same field. std::function accepts a
    // pointer to a member function and takes the object as first argument, which lets rows with
    // unlike names share one type and one loop.
    struct Accessor {
        std::function<void(MapGenConfig&, int)> set;
        std::function<int(const MapGenConfig&)> get;
    };
    // A new int field is covered only once it has a row here. The pairing is by field and not by
    // spelling: setMaxDiagLine goes with getMaxDiagLines, and setMaxRightAngleLineWidth with
    // getMaxAngleLineWidth. The position of a row decides the value it is given, so rows may be
    // reordered freely.
    const std::vector<Accessor> accessors = {
        {&MapGenConfig::setMapWidth, &MapGenConfig::getMapWidth},
        {&MapGenConfig::setMapHeight, &MapGenConfig::getMapHeight},
        {&MapGenConfig::setTimeoutSeconds, &MapGenConfig::getTimeoutSeconds},
        {&MapGenConfig::setObjectsConstructedPerFrame,
         &MapGenConfig::getObjectsConstructedPerFrame},
        {&MapGenConfig::setMapObjectAltitude, &MapGenConfig::getMapObjectAltitude},
        {&MapGenConfig::setMinRandTrees, &MapGenConfig::getMinRandTrees},
        {&MapGenConfig::setMaxRandTrees, &MapGenConfig::getMaxRandTrees},
        {&MapGenConfig::setMinDiagLines, &MapGenConfig::getMinDiagLines},
        {&MapGenConfig::setMaxDiagLine, &MapGenConfig::getMaxDiagLines},
        {&MapGenConfig::setMinRightAngleLines, &MapGenConfig::getMinRightAngleLines},
        {&MapGenConfig::setMaxRightAngleLine, &MapGenConfig::getMaxRightAngleLine},
        {&MapGenConfig::setMaxRightAngleLineWidth, &MapGenConfig::getMaxAngleLineWidth},
        {&MapGenConfig::setMaxRightAngleLineHeight, &MapGenConfig::getMaxAngleLineHeight},
        {&MapGenConfig::setMinRightAngleLineWidth, &MapGenConfig::getMinAngleLineWidth},
        {&MapGenConfig::setMinRightAngleLineHeight, &MapGenConfig::getMinAngleLineHeight},
        {&MapGenConfig::setMaxDiagLineWidth, &MapGenConfig::getMaxDiagLineWidth},
        {&MapGenConfig::setMaxDiagLineHeight, &MapGenConfig::getMaxDiagLineHeight},
        {&MapGenConfig::setMinDiagLineWidth, &MapGenConfig::getMinDiagLineWidth},
        {&MapGenConfig::setMinDiagLineHeight, &MapGenConfig::getMinDiagLineHeight},
        {&MapGenConfig::setRandomSeed, &MapGenConfig::getRandomSeed},
        {&MapGenConfig::setMinRooms, &MapGenConfig::getMinRooms},
        {&MapGenConfig::setMaxRooms, &MapGenConfig::getMaxRooms},
        {&MapGenConfig::setMinRoomWidth, &MapGenConfig::getMinRoomWidth},
        {&MapGenConfig::setMaxRoomWidth, &MapGenConfig::getMaxRoomWidth},
        {&MapGenConfig::setMinRoomHeight, &MapGenConfig::getMinRoomHeight},
        {&MapGenConfig::setMaxRoomHeight, &MapGenConfig::getMaxRoomHeight},
        {&MapGenConfig::setMapBorderThickness, &MapGenConfig::getMapBorderThickness},
        {&MapGenConfig::setMinSeeds, &MapGenConfig::getMinSeeds},
        {&MapGenConfig::setMaxSeeds, &MapGenConfig::getMaxSeeds},
        {&MapGenConfig::setMapObjectWidth, &MapGenConfig::getMapObjectWidth},
        {&MapGenConfig::setMapObjectHeight, &MapGenConfig::getMapObjectHeight},
    };
    MapGenConfig config;
    // All setters run before any getter is read, so a setter that wrote to another row's field
    // would leave a wrong number behind. Width is row 0 and gets 100, height is row 1 and gets
    // 101; if the height setter wrote to the width, the width would read 101 and the height would
    // still hold its default.
    for (std::size_t i = 0; i < accessors.size(); ++i) {
        // These numbers ignore the ranges that generation demands. The altitude is row 4 and gets
        // 104, although check 3 allows only 0 to 4, so this test also relies on setters storing a
        // value without judging it.
        accessors[i].set(config, 100 + static_cast<int>(i));
    }
    // These four fields are not ints and do not fit the table, so they are set by hand. Each value
    // differs from its default, otherwise a setter that did nothing would go unnoticed.
    config.setMapOrigin(bv::Vector(2.0f, 3.0f));
    config.setGenDebugMode(true);
    config.setGenDemoMode(true);
    config.setGenDemoModeLogFileName("other.txt");

    // Declared first and assigned on the next line so that the assignment operator runs; writing
    // both in one statement would call the copy constructor, which the object after it covers.
    MapGenConfig copy;
    copy = config;
    const MapGenConfig constructed(config);
    // The original is checked along with both copies, so a failure in all three points to a setter
    // or getter and a failure in the copies alone points to copying. Pointers are used because a
    // vector of objects would copy them once more and blur which copy is under test.
    for (const MapGenConfig* checked :
         std::vector<const MapGenConfig*>{&config, &copy, &constructed}) {
        for (std::size_t i = 0; i < accessors.size(); ++i) {
            // The streamed index names the failing row, since the values alone would not say which
            // pair of accessors is wrong.
            EXPECT_EQ(accessors[i].get(*checked), 100 + static_cast<int>(i)) << "accessor " << i;
        }
        EXPECT_FLOAT_EQ(checked->getMapOrigin().getX(), 2.0f);
        EXPECT_FLOAT_EQ(checked->getMapOrigin().getY(), 3.0f);
        EXPECT_TRUE(checked->getGenDebugMode());
        EXPECT_TRUE(checked->getaGenDemoMode());
        EXPECT_EQ(checked->getGenDemoModeLogFileName(), "other.txt");
    }
}

// The 6 x 4 plan with one seed and nothing carved that several checks start from.
MapGenConfig smallConfig() {
    // The plan area is 6 * 4 = 24, and the seed and tree limits expected below are worked out from
    // it. The numbers of rooms, lines and trees are not set and keep their defaults; the last case
    // in the table depends on that, as this configuration gets through the other checks and stops
    // at number 57.
    MapGenConfig config;
    config.setMapWidth(6);
    config.setMapHeight(4);
    config.setMapBorderThickness(1);
    config.setTimeoutSeconds(5);
    config.setRandomSeed(7);
    // These extents and seed counts have a lower limit of 1, so 1 is the smallest value that
    // passes, and it is also below both the width of 6 and the height of 4. The list can hold
    // pointers to different setters because they share one signature; a setter with another
    // parameter type would not compile here.
    for (auto set :
         {&MapGenConfig::setMaxRightAngleLineWidth, &MapGenConfig::setMaxRightAngleLineHeight,
          &MapGenConfig::setMinRightAngleLineWidth, &MapGenConfig::setMinRightAngleLineHeight,
          &MapGenConfig::setMaxDiagLineWidth, &MapGenConfig::setMaxDiagLineHeight,
          &MapGenConfig::setMinDiagLineWidth, &MapGenConfig::setMinDiagLineHeight,
          &MapGenConfig::setMinRoomWidth, &MapGenConfig::setMaxRoomWidth,
          &MapGenConfig::setMinRoomHeight, &MapGenConfig::setMaxRoomHeight,
          &MapGenConfig::setMinSeeds, &MapGenConfig::setMaxSeeds}) {
        (config.*set)(1);
    }
    return config;
}

// One row of the failure table. The name only labels a failure in the test output, make builds the
// configuration when the loop reaches the row, and message is the complete text expected, prefix
// and number included.
struct BadConfig {
    const char* name;
    std::function<MapGenConfig()> make;
    std::string message;
};

// Builds a new game configuration on every call, so a change made for one case cannot leak into
// the next. The cases rely on the values of this base, which can be read from the expected
// messages: a plan of 53 x 26, at most 30 seeds and at most 150 random trees. If the base changes,
// those texts and the limits chosen in the lambdas change with it.
MapGenConfig gameWith(const std::function<void(MapGenConfig&)>& change) {
    MapGenConfig config = gameConfigWithSeed(99);
    change(config);
    return config;
}

// The same for the 6 x 4 plan, used where a case depends on the small area or on reaching an exact
// side. With an area of 24 the seed limit is 24 - 2 = 22, and since the check is strict, 22 seeds
// are already too many.
MapGenConfig smallWith(const std::function<void(MapGenConfig&)>& change) {
    MapGenConfig config = smallConfig();
    change(config);
    return config;
}

// Being a std::string, this makes the + below a string concatenation. Literals split over several
// lines are joined by the compiler before the + applies, so each row still yields a single
// message.
const std::string P = "generate map error:";

// Only the first failing check is reported, with its number and exact text;
// the plan is left alone and the attempt ends in the error stage.
TEST(MapGenConfigChecks, EachBadParameterFailsGenerationWithItsNumberedMessage) {
    // The texts are compared exactly, so spelling and spacing count, and rewording a message in
    // the generator means changing its row too. A number does not identify a check by itself: 1 is
    // used for both timeout and border, and 29 for ten different pairs whose minimum exceeds the
    // maximum. The first row breaks timeout and width together and expects only the timeout
    // message, which pins down that the timeout is checked before the width.
    const std::vector<BadConfig> cases = {
        {"timeout 0 before anything else",
         [] { return gameWith([](MapGenConfig& c) { c.setTimeoutSeconds(0), c.setMapWidth(0); }); },
         P + "1 invalid configured timeout. must be at least 1 second. value is: 0"},
        {"border 0", [] { return gameWith([](MapGenConfig& c) { c.setMapBorderThickness(0); }); },
         P + "1invalid configured map border thickeness.must be at least 1. value is : 0"},
        {"negative height", [] { return gameWith([](MapGenConfig& c) { c.setMapHeight(-3); }); },
         P + "2 invalid configured map height. must be at least 1. value is: -3"},
        {"altitude 5", [] { return gameWith([](MapGenConfig& c) { c.setMapObjectAltitude(5); }); },
         P + "3 invalid configured map object altitude. must be between 0 and 4. value is: 5"},
        {"altitude -1",
         [] { return gameWith([](MapGenConfig& c) { c.setMapObjectAltitude(-1); }); },
         P + "3 invalid configured map object altitude. must be between 0 and 4. value is: -1"},
        {"width 0", [] { return gameWith([](MapGenConfig& c) { c.setMapWidth(0); }); },
         P + "4 invalid configured map width. must be at least 1. value is: 0"},
        {"max right angle lines",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRightAngleLine(-1); }); },
         P + "5 invalid configured max right angle line. must be at least 0. value is: -1"},
        {"max right angle height",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRightAngleLineHeight(0); }); },
         P + "6 invalid configured max right angle line height. must be at least 1. value is: 0"},
        {"max right angle width",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRightAngleLineWidth(0); }); },
         P + "7 invalid configured max right angle line width. must be at least 1. value is: 0"},
        {"max diag height",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxDiagLineHeight(0); }); },
         P + "8 invalid configured max diag line height. must be at least 1. value is: 0"},
        {"max diag lines", [] { return gameWith([](MapGenConfig& c) { c.setMaxDiagLine(-2); }); },
         P + "9 invalid configured max diag lines. must be at least 0. value is: -2"},
        {"max diag width",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxDiagLineWidth(0); }); },
         P + "10 invalid configured max diag line width. must be at least 1. value is: 0"},
        {"max rand trees", [] { return gameWith([](MapGenConfig& c) { c.setMaxRandTrees(-1); }); },
         P + "11 invalid configured max rand trees. must be at least 0. value is: -1"},
        {"max room height", [] { return gameWith([](MapGenConfig& c) { c.setMaxRoomHeight(0); }); },
         P + "12 invalid configured room height. must be at least 1. value is: 0"},
        {"max rooms", [] { return gameWith([](MapGenConfig& c) { c.setMaxRooms(-1); }); },
         P + "13 invalid configured max rooms. must be at least 0. value is: -1"},
        {"max room width", [] { return gameWith([](MapGenConfig& c) { c.setMaxRoomWidth(0); }); },
         P + "14 invalid configured max room width. must be at least 1. value is: 0"},
        {"max seeds", [] { return gameWith([](MapGenConfig& c) { c.setMaxSeeds(0); }); },
         P + "15 invalid configured max seeds. must be at least 1. value is: 0"},
        {"min right angle lines",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLines(-1); }); },
         P + "16 invalid configured min angle lines. must be at least 0. value is: -1"},
        {"min right angle height",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLineHeight(0); }); },
         P + "17 invalid configured min right angle lines height. must be at least 1. value is: 0"},
        {"min right angle width",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLineWidth(0); }); },
         P + "18 invalid configured min angle line width. must be at least 1. value is: 0"},
        {"min diag height",
         [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLineHeight(0); }); },
         P + "19 invalid configured min diag line height. must be at least 1. value is: 0"},
        {"min diag lines", [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLines(-1); }); },
         P + "20 invalid configured min diag lines. must be at least 0. value is: -1"},
        {"min diag width",
         [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLineWidth(0); }); },
         P + "21 invalid configured min diag line width. must be at least 1. value is: 0"},
        {"min rand trees", [] { return gameWith([](MapGenConfig& c) { c.setMinRandTrees(-1); }); },
         P + "22 invalid configured min randTrees. must be at least 0. value is: -1"},
        {"min room height", [] { return gameWith([](MapGenConfig& c) { c.setMinRoomHeight(0); }); },
         P + "23 invalid configured min room height. must be at least 1. value is: 0"},
        {"min rooms", [] { return gameWith([](MapGenConfig& c) { c.setMinRooms(-1); }); },
         P + "24 invalid configured min rooms. must be at least 0. value is: -1"},
        {"min room width", [] { return gameWith([](MapGenConfig& c) { c.setMinRoomWidth(0); }); },
         P + "25 invalid configured min room width. must be at least 1. value is: 0"},
        {"min seeds 0", [] { return gameWith([](MapGenConfig& c) { c.setMinSeeds(0); }); },
         P + "26 invalid configured min seeds. must be at least 1. value is: 0"},
        {"min seeds above max", [] { return gameWith([](MapGenConfig& c) { c.setMinSeeds(31); }); },
         P + "28 invalid configured seeds. min seeds must be less than max seeds. min seeds is: 31 "
             "max seeds is: 30"},
        {"rooms",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRooms(3), c.setMaxRooms(2); }); },
         P + "29 invalid configured rooms. min must not be more than max. min is: 3 max is: 2"},
        {"room width", [] { return gameWith([](MapGenConfig& c) { c.setMinRoomWidth(13); }); },
         P + "29 invalid configured room width. min must not be more than max. min is: 13 max is: "
             "12"},
        {"room height", [] { return gameWith([](MapGenConfig& c) { c.setMinRoomHeight(7); }); },
         P + "29 invalid configured room height. min must not be more than max. min is: 7 max is: "
             "6"},
        {"random trees", [] { return gameWith([](MapGenConfig& c) { c.setMinRandTrees(151); }); },
         P + "29 invalid configured random trees. min must not be more than max. min is: 151 max "
             "is: "
             "150"},
        {"right angle lines",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLines(21); }); },
         P + "29 invalid configured right angle lines. min must not be more than max. min is: 21 "
             "max "
             "is: 20"},
        {"right angle line width",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLineWidth(31); }); },
         P + "29 invalid configured right angle line width. min must not be more than max. min is: "
             "31 max is: 30"},
        {"right angle line height",
         [] { return gameWith([](MapGenConfig& c) { c.setMinRightAngleLineHeight(13); }); },
         P + "29 invalid configured right angle line height. min must not be more than max. min "
             "is: "
             "13 max is: 12"},
        {"diag lines", [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLines(31); }); },
         P + "29 invalid configured diag lines. min must not be more than max. min is: 31 max is: "
             "30"},
        {"diag line width",
         [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLineWidth(31); }); },
         P + "29 invalid configured diag line width. min must not be more than max. min is: 31 max "
             "is: 30"},
        {"diag line height",
         [] { return gameWith([](MapGenConfig& c) { c.setMinDiagLineHeight(11); }); },
         P + "29 invalid configured diag line height. min must not be more than max. min is: 11 "
             "max "
             "is: 10"},
        {"min seeds fill the area",
         [] { return smallWith([](MapGenConfig& c) { c.setMinSeeds(22), c.setMaxSeeds(22); }); },
         P + "30 invalid configured seeds. must be less than map area -2. min seeds is: 22 map "
             "area "
             "is: 24"},
        {"max seeds fill the area",
         [] { return smallWith([](MapGenConfig& c) { c.setMaxSeeds(22); }); },
         P + "31 invalid configured seeds. must be less than map area -2. max seeds is: 22 map "
             "area "
             "is: 24"},
        {"min random trees",
         [] {
             // Both ends are raised because a minimum of 22 alone would exceed its maximum and be
             // reported under 29. The limit is the area less the maximum seeds less 2, so 24 - 1 -
             // 2 = 21, and 22 is not below it. Both values break the limit, and the minimum is the
             // one reported.
             return smallWith(
                 [](MapGenConfig& c) { c.setMinRandTrees(22), c.setMaxRandTrees(22); });
         },
         P + "32 invalid configured random trees. min random trees must be less than map "
             "area-maxSeeds-2. map area is: 24 max seeds is: 1 min rand trees is: 22"},
        {"max random trees",
         [] { return smallWith([](MapGenConfig& c) { c.setMaxRandTrees(22); }); },
         P + "33 invalid configured random trees. max random trees must be less than map "
             "area-maxSeeds-2. map area is: 24 max seeds is: 1 max rand trees is: 22"},
        {"max right angle width fills the width",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRightAngleLineWidth(53); }); },
         P + "36 invalid configured max right angle line width.max right angle line width must be "
             "less than map width. max right angle lines width is: 53 map width is: 53"},
        // A minimum can only reach the plan's size when its maximum does, and
        // the maximum is checked first; so these checks name the maximum.
        {"narrower plan", [] { return gameWith([](MapGenConfig& c) { c.setMapWidth(10); }); },
         P + "36 invalid configured max right angle line width.max right angle line width must be "
             "less than map width. max right angle lines width is: 30 map width is: 10"},
        {"max right angle height",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRightAngleLineHeight(26); }); },
         P + "39 invalid configured max right angle line hieght. must be less than map heigth. max "
             "right angle lines height is: 26 map hieght is: 26"},
        {"min diag width",
         [] {
             // With both ends at 6 the range itself is valid, but each end equals the plan width.
             // For this width the minimum has its own check, 43, which comes ahead of check 44 for
             // the maximum, so the message names the minimum.
             return smallWith(
                 [](MapGenConfig& c) { c.setMinDiagLineWidth(6), c.setMaxDiagLineWidth(6); });
         },
         P + "43 invalid configured diag lines width. mindiag lines width must be less than map "
             "width. min daig lines width is: 6 map width is: 6"},
        {"max diag width",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxDiagLineWidth(53); }); },
         P + "44 invalid configured max diag line width. must be less than map width. max daig "
             "lines width is: 53 map width is: 53"},
        {"max diag height",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxDiagLineHeight(26); }); },
         P + "46 invalid configured max diag line hieght. must be less than map heigth. max daig "
             "lines height is: 26 map hieght is: 26"},
        {"min diag height reaching the plan height",
         [] {
             // Both ends equal the plan height of 4. Here the maximum is the one reported, under
             // 46, which is the opposite of the diagonal width case above.
             return smallWith(
                 [](MapGenConfig& c) { c.setMinDiagLineHeight(4), c.setMaxDiagLineHeight(4); });
         },
         P + "46 invalid configured max diag line hieght. must be less than map heigth. max daig "
             "lines height is: 4 map hieght is: 4"},
        {"min room width",
         [] {
             // Room widths behave like diagonal widths: both ends reach the plan width of 6, and
             // the minimum is reported under 50 before the maximum could be reported under 51.
             return smallWith([](MapGenConfig& c) { c.setMinRoomWidth(6), c.setMaxRoomWidth(6); });
         },
         P + "50 invalid configured min rooms width. min rooms width must be less than map width. "
             "min rooms width is: 6 map width is: 6"},
        {"max room width", [] { return gameWith([](MapGenConfig& c) { c.setMaxRoomWidth(53); }); },
         P + "51 invalid configured max room width. must be less than map width. max rooms width "
             "is: 53 map width is: 53"},
        {"max room height",
         [] { return gameWith([](MapGenConfig& c) { c.setMaxRoomHeight(26); }); },
         P + "53 invalid configured max room hieght. must be less than map heigth. max room height "
             "is: 26 map hieght is: 26"},
        {"min room height reaching the plan height",
         [] {
             // Room heights behave like diagonal heights: with both ends at the plan height of 4,
             // the message names the maximum, under 53.
             return smallWith(
                 [](MapGenConfig& c) { c.setMinRoomHeight(4), c.setMaxRoomHeight(4); });
         },
         P + "53 invalid configured max room hieght. must be less than map heigth. max room height "
             "is: 4 map hieght is: 4"},
        {"nothing carved", [] { return smallConfig(); },
         P + "57 invalid open area. collective generated number of open structure (right angle "
             "lines, rooms, diag lines) must be greater than 0!"},
    };
    // The builder is created inside the loop because its messages are compared as a whole list; a
    // shared builder could still hold the message of the row before.
    for (const BadConfig& bad : cases) {
        SCOPED_TRACE(bad.name);
        pellun::MapBuilder builder;
        // Preparing returns 0 even for these configurations, because the values are judged in
        // generateMap. ASSERT is used since the later checks mean nothing without a prepared
        // builder, but a failure here leaves the whole test and skips the remaining rows.
        ASSERT_EQ(builder.prepareGeneration(bad.make()), 0);
        builder.generateMap();
        EXPECT_EQ(builder.getCurrentMode(), pellun::GenerationStages::MAP_GENERATION_ERROR);
        // A refused configuration must raise the exit flag as well, so code that waits on that
        // flag sees an end after a failure too.
        EXPECT_TRUE(builder.getBaseFunctionExit());
        EXPECT_TRUE(builder.getMapPlan().empty());
        // Comparing the whole list also proves that checking stops at the first failure, as a
        // second message would make the vectors differ. In the row for the narrower plan, a width
        // of 10 is below several maxima of the base, yet only number 36 may appear.
        EXPECT_EQ(builder.getDebugObject()->getErrorMessages(),
                  std::vector<std::string>{bad.message});
    }
}

// The bounds are strict on one side only: equal min and max pass, and an
// extent one less than the plan passes.
TEST(MapGenConfigChecks, BoundaryValuesPassTheirCheck) {
    // Configurations that sit right on a limit and must still generate a map. The width of 52 is
    // the largest that passes on a plan 53 wide; the table above shows 53 being refused.
    const std::vector<std::pair<const char*, MapGenConfig>> generating = {
        {"max right angle width one less than the width",
         gameWith([](MapGenConfig& c) { c.setMaxRightAngleLineWidth(52); })},
        {"min equal to max everywhere", gameWith([](MapGenConfig& c) {
             // Each minimum is moved up or down to meet its maximum, in one go and in no
             // particular order, which works because setters do not compare the two. Only rooms,
             // seeds and random trees are made equal; the line and room sizes keep the values of
             // the game configuration.
             c.setMinRooms(5), c.setMaxRooms(5), c.setMinSeeds(20), c.setMaxSeeds(20);
             c.setMinRandTrees(70), c.setMaxRandTrees(70);
         })},
    };
    for (const auto& [name, config] : generating) {
        SCOPED_TRACE(name);
        pellun::MapBuilder builder;
        builder.prepareGeneration(config);
        builder.generateMap();
        // A finished run ends in this stage, while a refused one ends in MAP_GENERATION_ERROR. The
        // empty message list is checked as well, so a complaint that did not stop the run would
        // still fail the test.
        EXPECT_EQ(builder.getCurrentMode(), pellun::GenerationStages::WAITING_FOR_THREAD_EXIT);
        EXPECT_TRUE(builder.getDebugObject()->getErrorMessages().empty());
    }

    // 21 + 2 is below the area of 24: the seed check passes, whatever fails later.
    pellun::MapBuilder builder;
    // One room is requested because the small plan carves nothing by itself and would be refused
    // under 57. The minimum of seeds stays at 1, so only the maximum comes near the limit: 21
    // passes where 22 is refused.
    builder.prepareGeneration(
        smallWith([](MapGenConfig& c) { c.setMaxSeeds(21), c.setMinRooms(1), c.setMaxRooms(1); }));
    builder.generateMap();
    // The outcome of the run is left open on purpose, so neither the stage nor the number of
    // messages is checked, and an empty list passes.
    for (const std::string& message : builder.getDebugObject()->getErrorMessages()) {
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the message begins with this prefix. The space after 31 ends the number, so a
        // longer number starting with the same digits would not match.
        EXPECT_NE(message.rfind(P + "31 ", 0), 0u) << message;
    }
}

} // namespace
