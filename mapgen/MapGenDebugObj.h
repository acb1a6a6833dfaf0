#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Vector.h"

namespace pellun {

// The notebook of one map-building attempt: the error-message queue that
// every failing step writes into, and, in debug mode, text pictures of the
// planned and the built map. The worker and the frame thread both use it, so
// every operation takes the store's mutex; once the store is in delete mode
// every call returns at once.
class MapGenDebugObj {
public:
    MapGenDebugObj();
    explicit MapGenDebugObj(bool debugMode);
    MapGenDebugObj(const MapGenDebugObj&) = delete;
    MapGenDebugObj& operator=(const MapGenDebugObj&) = delete;

    void setDebugMode(bool debugMode);
    bool getDebugMode();
    void setDeleteMode();
    void reset();

    void queueErrorMessage(std::string message);
    std::vector<std::string> getErrorMessages();
    void setErrorMessages(std::vector<std::string> messages);
    void clearErrorMessages();
    int getErrorMessageQueueSize();
    bool errorMessageQueueEmpty();
    // Empties the queue into the log, oldest first; -1 when a write fails.
    int drainErrorMessageQueueToLog();

    void setDebugMap1(std::string map);
    void addToDebugMap1(std::string text);
    std::string getDebugMap1();
    void logDebugMap1();
    void setDebugMap2(std::string map);
    void addToDebugMap2(std::string text);
    std::string getDebugMap2();
    void logDebugMap2();

    void setCurrentDebugStrip(std::vector<std::string> strip);
    void addToCurrentDebugStrip(std::string picture);
    std::vector<std::string> getCurrentDebugStrip();
    void clearCurrentDebugStrip();
    void storeCurrentDebugStrip();
    std::vector<std::vector<std::string>> getCurrentDebugStripList();
    void clearDebugStripList();
    std::vector<std::string> getDebugStripAtIndex(int index);
    // Turns the stored build rows into debug map 2, one line per world
    // column; -1 when the rows differ in length.
    int compileDebugStripsIntoMap2();

    void setDebugCoords(std::vector<bv::Vector> coords);
    void addDebugCoord(bv::Vector coord);
    std::vector<bv::Vector> getDebugCoords();
    void clearDebugCoords();
    bv::Vector getDebugCoordAtIndex(int index);
    void setDebugMapPositions(std::vector<bv::Vector> positions);
    void addDebugMapPosition(bv::Vector position);
    std::vector<bv::Vector> getDebugMapPositions();
    void clearDebugMapPositions();
    bv::Vector getDebugMapPositionAtIndex(int index);
    void logDebugMapPositionsAndCoords();

private:
    // Read without the lock first, so a store being torn down answers at once.
    std::atomic<bool> deleteMode;
    bool debugMode;
    std::string debugMap1;
    std::string debugMap2;
    std::vector<std::string> currentDebugStrip;
    std::vector<std::vector<std::string>> debugStripList;
    std::vector<bv::Vector> debugCoords;
    std::vector<bv::Vector> debugMapPositions;
    std::mutex mutex;
    std::vector<std::string> errorMessages;
};

} // namespace pellun
