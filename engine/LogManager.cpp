#include "engine/LogManager.h"

#include "engine/FileLocations.h"

#include <cstdarg>

namespace bv {

namespace {

using LockGuard = std::lock_guard<std::recursive_mutex>;

long long nanosecondsOf(std::chrono::steady_clock::time_point point) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count();
}

long long steadyNanoseconds() {
    return nanosecondsOf(std::chrono::steady_clock::now());
}

} // namespace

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

int LogManager::startUp(bool append) {
    // One lock over start-up, writing and shut-down keeps the map generator's
    // worker from ever seeing a half-opened or half-closed file.
    LockGuard guard(lock);
    if (Manager::startUp() != 0) {
        return -1;
    }
    logFile = std::fopen(
        FileLocations::getInstance().writableFile(LOGFILE_NAME, WriteKind::STATE).c_str(),
        append ? "a" : "w+");
    if (logFile == nullptr) {
        shutDown();
        return -1;
    }
    logCount = 0;
    bool ok = std::fputs("\n---brevane log start---\n---current time nanoseconds: ", logFile) >= 0;
    startTime = std::chrono::steady_clock::now();
    ok = ok && std::fprintf(logFile, "%lld---\n", nanosecondsOf(startTime)) >= 0;
    ok = ok && std::fflush(logFile) == 0;
    if (!ok) {
        shutDown();
        return -1;
    }
    return 0;
}

void LogManager::shutDown() {
    LockGuard guard(lock);
    closeFile();
    Manager::shutDown();
}

void LogManager::closeFile() {
    if (logFile == nullptr) {
        return;
    }
    // The file is going away either way, so write errors here are not reported.
    std::fprintf(logFile, "---current time nanoseconds: %lld---\n", steadyNanoseconds());
    std::fputs("---brevane log end---\n\n", logFile);
    std::fflush(logFile);
    std::fclose(logFile);
    logFile = nullptr;
    logCount = 0;
    startTime = std::chrono::steady_clock::now();
}

void LogManager::setFlush(bool doFlush) {
    LockGuard guard(lock);
    flush = doFlush;
}

int LogManager::writeLog(const char* format, ...) {
    LockGuard guard(lock);
    if (!isStarted() || logFile == nullptr || format == nullptr) {
        return -1;
    }
    const long long now = steadyNanoseconds();
    const long long sinceStart = steadyNanoseconds() - nanosecondsOf(startTime);
    if (std::fprintf(logFile,
                     "<log number: %llu current time nanoseconds: %lld ns since start: %lld> ",
                     static_cast<unsigned long long>(logCount), now, sinceStart) < 0) {
        return -1;
    }
    ++logCount;

    std::va_list args;
    va_start(args, format);
    const int written = std::vfprintf(logFile, format, args);
    va_end(args);
    if (written < 0) {
        return -1;
    }
    if (std::fputc('\n', logFile) == EOF) {
        return -1;
    }
    if (flush && std::fflush(logFile) != 0) {
        return -1;
    }
    return written;
}

} // namespace bv
