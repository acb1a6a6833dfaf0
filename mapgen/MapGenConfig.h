/*
 * Carries the settings that steer one map generation: size and origin, paired limits for rooms,
 * lines, random trees and seeds, the random seed, a timeout and the debug switches. Calling code
 * takes an object, overrides what it needs through the setters and hands the result on. A setter
 * takes one value at a time, so a pair may have its minimum above its maximum between two calls;
 * the values mean something only once the last setter has run.
 */
#pragma once
#include <string>

#include "engine/Vector.h"

namespace pellun {

// What kind of forest to plan and how to build it. A plain value: copied into
// the builder when generation starts and never checked here; the generator
// checks it when it starts, the build when it takes the plan over.
class MapGenConfig {
public:
    MapGenConfig();
    // The fields are held by value, so the builder's copy and the caller's object go their own
    // ways afterwards: a setter called later on one leaves the other as it was.
    MapGenConfig(const MapGenConfig& other) = default;
    MapGenConfig& operator=(const MapGenConfig& other) = default;

    int getMapWidth() const;
    void setMapWidth(int value);
    int getMapHeight() const;
    void setMapHeight(int value);
    bv::Vector getMapOrigin() const;
    void setMapOrigin(bv::Vector value);
    int getTimeoutSeconds() const;
    void setTimeoutSeconds(int value);
    int getObjectsConstructedPerFrame() const;
    void setObjectsConstructedPerFrame(int value);
    int getMapObjectAltitude() const;
    void setMapObjectAltitude(int value);
    bool getGenDebugMode() const;
    void setGenDebugMode(bool value);
    bool getaGenDemoMode() const;
    void setGenDemoMode(bool value);
    std::string getGenDemoModeLogFileName() const;
    void setGenDemoModeLogFileName(std::string value);
    int getMinRandTrees() const;
    void setMinRandTrees(int value);
    int getMaxRandTrees() const;
    void setMaxRandTrees(int value);
    int getMinDiagLines() const;
    void setMinDiagLines(int value);
    int getMaxDiagLines() const;
    void setMaxDiagLine(int value);
    int getMinRightAngleLines() const;
    void setMinRightAngleLines(int value);
    int getMaxRightAngleLine() const;
    void setMaxRightAngleLine(int value);
    int getMaxAngleLineWidth() const;
    void setMaxRightAngleLineWidth(int value);
    int getMaxAngleLineHeight() const;
    void setMaxRightAngleLineHeight(int value);
    int getMinAngleLineWidth() const;
    void setMinRightAngleLineWidth(int value);
    int getMinAngleLineHeight() const;
    void setMinRightAngleLineHeight(int value);
    int getMaxDiagLineWidth() const;
    void setMaxDiagLineWidth(int value);
    int getMaxDiagLineHeight() const;
    void setMaxDiagLineHeight(int value);
    int getMinDiagLineWidth() const;
    void setMinDiagLineWidth(int value);
    int getMinDiagLineHeight() const;
    void setMinDiagLineHeight(int value);
    int getRandomSeed() const;
    void setRandomSeed(int value);
    int getMinRooms() const;
    void setMinRooms(int value);
    int getMaxRooms() const;
    void setMaxRooms(int value);
    int getMinRoomWidth() const;
    void setMinRoomWidth(int value);
    int getMaxRoomWidth() const;
    void setMaxRoomWidth(int value);
    int getMinRoomHeight() const;
    void setMinRoomHeight(int value);
    int getMaxRoomHeight() const;
    void setMaxRoomHeight(int value);
    int getMapBorderThickness() const;
    void setMapBorderThickness(int value);
    int getMinSeeds() const;
    void setMinSeeds(int value);
    int getMaxSeeds() const;
    void setMaxSeeds(int value);
    int getMapObjectWidth() const;
    void setMapObjectWidth(int value);
    int getMapObjectHeight() const;
    void setMapObjectHeight(int value);

private:
    int mapWidth;
    int mapHeight;
    bv::Vector mapOrigin;
    int timeoutSeconds;
    int objectsConstructedPerFrame;
    int mapObjectAltitude;
    bool genDebugMode;
    bool genDemoMode;
    std::string genDemoModeLogFileName;
    // Counts come as a lower and an upper limit. Equal limits ask for an exact number, as the
    // edge-case batch does with 20 and 20 seeds, and 0 and 0 ask for none.
    int minRandTrees;
    int maxRandTrees;
    int minDiagLines;
    int maxDiagLines;
    int minRightAngleLines;
    int maxRightAngleLines;
    // Size limits are separate from the counts above. The smallest test maps keep the sizes at 1
    // and turn the lines off through counts of 0.
    int maxRightAngleLineWidth;
    int maxRightAngleLineHeight;
    int minRightAngleLineWidth;
    int minRightAngleLineHeight;
    int maxDiagLineWidth;
    int maxDiagLineHeight;
    int minDiagLineWidth;
    int minDiagLineHeight;
    // Two builds with this seed and the other settings equal are expected to give the same map;
    // the edge-case batch compares two such layouts.
    int randomSeed;
    int minRooms;
    int maxRooms;
    int minRoomWidth;
    int maxRoomWidth;
    int minRoomHeight;
    int maxRoomHeight;
    int mapBorderThickness;
    int minSeeds;
    int maxSeeds;
    int mapObjectWidth;
    int mapObjectHeight;
};

} // namespace pellun
