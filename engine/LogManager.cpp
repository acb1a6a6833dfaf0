#include "engine/LogManager.h"

namespace bv {

LogManager& LogManager::getInstance() {
    static LogManager logKeeper;
    return logKeeper;
}

LogManager::LogManager()
    : lock(), flush(false), logFile(nullptr), logCount(0),
      startTime(std::chrono::steady_clock::now()) {
    setType("LogManager");
}

LogManager::~LogManager() {
    shutDown();
}

int LogManager::startUp(bool /*append*/) {
    return -1;
}

void LogManager::shutDown() {
    Manager::shutDown();
}

void LogManager::setFlush(bool doFlush) {
    flush = doFlush;
}

int LogManager::writeLog(const char* /*format*/, ...) {
    return -1;
}

void LogManager::closeFile() {}

} // namespace bv
