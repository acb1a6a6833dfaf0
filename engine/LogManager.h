#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/Manager.h"

namespace bv {

inline constexpr const char* LOGFILE_NAME = "brevane.log";

// Writes numbered, time-stamped lines to the log file. Safe to call from
// the frame thread and the map generator's worker at the same time.
//
// Each copy of a program writes a log of its own: the file is locked while
// it is open, and a copy that finds brevane.log locked by another one
// writes brevane.2.log (or .3, ...) beside it instead, saying so on
// standard error, so a second copy never empties the first one's log.
//
// An installed game (FileLocations::isUsingInstalledData) that can write
// no log anywhere plays on without one, saying so once on standard error:
// start-up succeeds and writeLog answers -1. Everywhere else a log that
// cannot be written fails the start-up.
class LogManager : public Manager {
public:
    static LogManager& getInstance();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;
    ~LogManager() override;

    using Manager::startUp;
    int startUp(bool append);
    void shutDown() override;
    void setFlush(bool doFlush);
    int writeLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The file this copy writes its log to, or wrote last ("" before the
    // first start-up, and while it runs without a log).
    std::string getLogPath() const;

private:
    LogManager();
    void closeFile();
    std::FILE* openOwnLog(const std::string& folder, bool append, std::string& error);

    std::recursive_mutex lock;
    bool flush;
    std::FILE* logFile;
    std::string logPath;
    std::uint64_t logCount;
    std::chrono::steady_clock::time_point startTime;
};

} // namespace bv
