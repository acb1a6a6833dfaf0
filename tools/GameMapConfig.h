#pragma once
#include "engine/Vector.h"
#include "mapgen/MapGenConfig.h"

// The game's generation parameters (the same values as the game's own map
// configuration), for the preview tool and the generator's tests, which run
// without the game around them. A seed of 0 asks for a clock seed.
inline pellun::MapGenConfig makeGameMapConfig(int seed = 0) {
    pellun::MapGenConfig config;
    config.setMapOrigin(bv::Vector(2.0f, 0.0f));
    config.setMapWidth(53);
    config.setMapHeight(26);
    config.setMapBorderThickness(2);
    config.setObjectsConstructedPerFrame(5000);
    config.setMapObjectWidth(2);
    config.setMapObjectHeight(1);
    config.setMapObjectAltitude(0);
    config.setTimeoutSeconds(60);
    config.setRandomSeed(seed);
    config.setMinRooms(4);
    config.setMaxRooms(6);
    config.setMinRoomWidth(4);
    config.setMaxRoomWidth(12);
    config.setMinRoomHeight(3);
    config.setMaxRoomHeight(6);
    config.setMinRightAngleLines(15);
    config.setMaxRightAngleLine(20);
    config.setMinRightAngleLineWidth(10);
    config.setMaxRightAngleLineWidth(30);
    config.setMinRightAngleLineHeight(3);
    config.setMaxRightAngleLineHeight(12);
    config.setMinDiagLines(20);
    config.setMaxDiagLine(30);
    config.setMinDiagLineWidth(10);
    config.setMaxDiagLineWidth(30);
    config.setMinDiagLineHeight(3);
    config.setMaxDiagLineHeight(10);
    config.setMinRandTrees(50);
    config.setMaxRandTrees(150);
    config.setMinSeeds(15);
    config.setMaxSeeds(30);
    return config;
}
