/*
 * Stores the error messages and the text pictures of a map-building attempt and writes them to the
 * log on request. Apart from setDeleteMode, a method first looks at deleteMode without locking and
 * answers with an empty or default value when it is set; otherwise it takes the mutex and works on
 * the shared lists. Pictures gather in the current strip, which storeCurrentDebugStrip moves to
 * the strip list, and compileDebugStripsIntoMap2 turns that list into map 2 for logDebugMap2 to
 * print. Getters hand out copies, so a caller can read its result without holding the lock.
 */
#include "mapgen/MapGenDebugObj.h"

#include <cstddef>
#include <utility>

#include "engine/LogManager.h"

namespace pellun {

namespace {

// Writes a text that is not a format as one plain log entry.
int writePlain(const std::string& text) {
    // The text is passed as the argument of a fixed "%s" and not as the format itself, so a
    // percent sign inside a message is printed instead of being read as a placeholder.
    return bv::LogManager::getInstance().writeLog("%s", text.c_str());
}

} // namespace

MapGenDebugObj::MapGenDebugObj() : MapGenDebugObj(false) {}

// A store starts in normal use. The flag goes one way: setDeleteMode sets it and no method here
// takes it back.
MapGenDebugObj::MapGenDebugObj(bool mode) : deleteMode(false), debugMode(mode) {}

void MapGenDebugObj::setDebugMode(bool mode) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMode = mode;
}

bool MapGenDebugObj::getDebugMode() {
    if (deleteMode) {
        return false;
    }
    // debugMode is a plain bool, unlike the atomic deleteMode, so even this single read needs the
    // lock while another thread may be setting it.
    std::lock_guard<std::mutex> guard(mutex);
    return debugMode;
}

// Waits for the mutex, so an operation that is already holding it finishes first. The stored data
// stays where it is; the other methods just stop reaching it.
void MapGenDebugObj::setDeleteMode() {
    std::lock_guard<std::mutex> guard(mutex);
    deleteMode = true;
}

// Empties the stored texts and lists for a fresh attempt but keeps debugMode, so a store created
// for debugging stays in that mode.
void MapGenDebugObj::reset() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMap1.clear();
    debugMap2.clear();
    currentDebugStrip.clear();
    debugStripList.clear();
    debugCoords.clear();
    debugMapPositions.clear();
    errorMessages.clear();
}

void MapGenDebugObj::queueErrorMessage(std::string message) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    errorMessages.push_back(std::move(message));
}

std::vector<std::string> MapGenDebugObj::getErrorMessages() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return errorMessages;
}

// Replaces the whole queue: messages that were waiting are dropped, not put behind the new ones.
void MapGenDebugObj::setErrorMessages(std::vector<std::string> messages) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    errorMessages = std::move(messages);
}

void MapGenDebugObj::clearErrorMessages() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    errorMessages.clear();
}

int MapGenDebugObj::getErrorMessageQueueSize() {
    if (deleteMode) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(mutex);
    return static_cast<int>(errorMessages.size());
}

bool MapGenDebugObj::errorMessageQueueEmpty() {
    if (deleteMode) {
        return false;
    }
    std::lock_guard<std::mutex> guard(mutex);
    return errorMessages.empty();
}

// Stops at the first write that returns -1. The queue itself was emptied before the first write,
// whatever the result.
int MapGenDebugObj::drainErrorMessageQueueToLog() {
    if (deleteMode) {
        return 0;
    }
    std::vector<std::string> drained;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The swap takes the messages out in one step under the lock. One queued while the loop
        // below is writing goes into the now empty queue and waits for the next drain.
        drained.swap(errorMessages);
    }
    // Written after the lock is released: the log may be slow, and the
    // worker must not wait on it to queue its next message.
    for (const std::string& message : drained) {
        if (writePlain(message) == -1) {
            return -1;
        }
    }
    return 0;
}

void MapGenDebugObj::setDebugMap1(std::string map) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMap1 = std::move(map);
}

// Appends the text as it comes, with no separator, so the caller has to supply the line breaks of
// the picture.
void MapGenDebugObj::addToDebugMap1(std::string text) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMap1 += text;
}

std::string MapGenDebugObj::getDebugMap1() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return debugMap1;
}

void MapGenDebugObj::logDebugMap1() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    writePlain("debug map 1:\n" + debugMap1);
    // Emptied once printed, so that later addToDebugMap1 calls begin a new picture instead of
    // growing the old one.
    debugMap1.clear();
}

void MapGenDebugObj::setDebugMap2(std::string map) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMap2 = std::move(map);
}

void MapGenDebugObj::addToDebugMap2(std::string text) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMap2 += text;
}

std::string MapGenDebugObj::getDebugMap2() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return debugMap2;
}

void MapGenDebugObj::logDebugMap2() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    writePlain("debug map 2:\n" + debugMap2);
    debugMap2.clear();
}

void MapGenDebugObj::setCurrentDebugStrip(std::vector<std::string> strip) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    currentDebugStrip = std::move(strip);
}

void MapGenDebugObj::addToCurrentDebugStrip(std::string picture) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    currentDebugStrip.push_back(std::move(picture));
}

std::vector<std::string> MapGenDebugObj::getCurrentDebugStrip() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return currentDebugStrip;
}

void MapGenDebugObj::clearCurrentDebugStrip() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    currentDebugStrip.clear();
}

// Closes the strip being filled and starts an empty one. An empty strip is stored too, and next to
// longer ones it makes compileDebugStripsIntoMap2 return -1.
void MapGenDebugObj::storeCurrentDebugStrip() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugStripList.push_back(currentDebugStrip);
    currentDebugStrip.clear();
}

std::vector<std::vector<std::string>> MapGenDebugObj::getCurrentDebugStripList() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return debugStripList;
}

void MapGenDebugObj::clearDebugStripList() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugStripList.clear();
}

// Out-of-range indexes, negative ones included, give an empty strip, which looks the same as a
// stored strip with nothing in it.
std::vector<std::string> MapGenDebugObj::getDebugStripAtIndex(int index) {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= debugStripList.size()) {
        return {};
    }
    return debugStripList[static_cast<std::size_t>(index)];
}

// With no strips stored it returns 0 and leaves map 2 as it was. For the strips {"##", ".."} and
// {"@@", "##"} map 2 becomes "##@@", a line break, "..##" and a line break.
int MapGenDebugObj::compileDebugStripsIntoMap2() {
    if (deleteMode) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (debugStripList.empty()) {
        return 0;
    }
    // Cleared before the lengths are compared, so after a result of -1 map 2 is empty and holds no
    // half-built picture.
    debugMap2.clear();
    const std::size_t length = debugStripList.front().size();
    for (const std::vector<std::string>& strip : debugStripList) {
        // The lengths must agree before the loop below runs, because it reads strip[i] from each
        // strip without a range test of its own.
        if (strip.size() != length) {
            return -1;
        }
    }
    // Each stored strip is one world row, so reading them position by
    // position gives one line per world column.
    for (std::size_t i = 0; i < length; ++i) {
        for (const std::vector<std::string>& strip : debugStripList) {
            debugMap2 += strip[i];
        }
        debugMap2 += "\n";
    }
    return 0;
}

void MapGenDebugObj::setDebugCoords(std::vector<bv::Vector> coords) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugCoords = std::move(coords);
}

void MapGenDebugObj::addDebugCoord(bv::Vector coord) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugCoords.push_back(coord);
}

std::vector<bv::Vector> MapGenDebugObj::getDebugCoords() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return debugCoords;
}

void MapGenDebugObj::clearDebugCoords() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugCoords.clear();
}

// Returns (0, 0) for an index outside the list. That can also be a real coordinate, so a caller
// that has to tell them apart must compare the index with the list's length.
bv::Vector MapGenDebugObj::getDebugCoordAtIndex(int index) {
    if (deleteMode) {
        return bv::Vector(0.0f, 0.0f);
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= debugCoords.size()) {
        return bv::Vector(0.0f, 0.0f);
    }
    return debugCoords[static_cast<std::size_t>(index)];
}

void MapGenDebugObj::setDebugMapPositions(std::vector<bv::Vector> positions) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMapPositions = std::move(positions);
}

void MapGenDebugObj::addDebugMapPosition(bv::Vector position) {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMapPositions.push_back(position);
}

std::vector<bv::Vector> MapGenDebugObj::getDebugMapPositions() {
    if (deleteMode) {
        return {};
    }
    std::lock_guard<std::mutex> guard(mutex);
    return debugMapPositions;
}

void MapGenDebugObj::clearDebugMapPositions() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    debugMapPositions.clear();
}

bv::Vector MapGenDebugObj::getDebugMapPositionAtIndex(int index) {
    if (deleteMode) {
        return bv::Vector(0.0f, 0.0f);
    }
    std::lock_guard<std::mutex> guard(mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= debugMapPositions.size()) {
        return bv::Vector(0.0f, 0.0f);
    }
    return debugMapPositions[static_cast<std::size_t>(index)];
}

// Pairs the two lists by index and goes by the length of debugCoords: map positions beyond it are
// not printed. Both lists are kept afterwards, unlike the map pictures, which are cleared once
// logged.
void MapGenDebugObj::logDebugMapPositionsAndCoords() {
    if (deleteMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex);
    std::string text = "visited coords: ";
    for (std::size_t i = 0; i < debugCoords.size(); ++i) {
        // A coordinate without a paired map position is shown at (0, 0)
        // rather than read past the end of the shorter list.
        const bv::Vector mapPosition =
            i < debugMapPositions.size() ? debugMapPositions[i] : bv::Vector(0.0f, 0.0f);
        const bv::Vector& coord = debugCoords[i];
        text += "< coord: " + std::to_string(i) +
                " map pos:  x:" + std::to_string(mapPosition.getX()) +
                " y: " + std::to_string(mapPosition.getY()) +
                " object pos: x: " + std::to_string(coord.getX()) +
                " y: " + std::to_string(coord.getY()) + " >, ";
    }
    writePlain(text);
}

} // namespace pellun
