#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "engine/Manager.h"

namespace bv {

inline constexpr const char* LOGFILE_NAME = "brevane.log";

// Writes numbered, time-stamped lines to the log file. Safe to call from
// the frame thread and the map generator's worker at the same time.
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

private:
    LogManager();
    void closeFile();

    std::recursive_mutex lock;
    bool flush;
    std::FILE* logFile;
    std::uint64_t logCount;
    std::chrono::steady_clock::time_point startTime;
};

} // namespace bv
