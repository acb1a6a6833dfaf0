#include "engine/LogManager.h"

#include "engine/FileLocations.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bv {

namespace {

using LockGuard = std::lock_guard<std::recursive_mutex>;

// brevane.log, brevane.2.log, ... brevane.16.log: room for as many copies
// of a game as anyone runs at once.
constexpr int MAX_LOG_COPIES = 16;
const std::string LOG_STEM = ".log";

// The name of copy `copy`'s log (1 is the log itself) in `folder`.
std::string logName(const std::string& folder, int copy) {
    const std::string name = LOGFILE_NAME;
    if (copy <= 1) {
        return folder + name;
    }
    const std::size_t stem = name.rfind(LOG_STEM);
    return folder + name.substr(0, stem) + "." + std::to_string(copy) + name.substr(stem);
}

// "a/b/" of "a/b/c.log", "" of "c.log".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Says something on standard error once in the program's life.
void sayOnce(const std::string& message) {
    static std::set<std::string> said;
    if (said.insert(message).second) {
        std::fprintf(stderr, "%s: %s\n", FileLocations::getInstance().getApplicationName().c_str(),
                     message.c_str());
    }
}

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
    FileLocations& locations = FileLocations::getInstance();
    const std::string path = locations.writableFile(LOGFILE_NAME, WriteKind::STATE);
    std::string error;
    logFile = openOwnLog(path.substr(0, path.size() - std::strlen(LOGFILE_NAME)), append, error);
    logCount = 0;
    if (logFile == nullptr) {
        // An installed game started from a launcher may find no folder it can
        // write: the player can still play, the log is only for finding faults.
        if (locations.isUsingInstalledData() && locations.getWriteFolder().empty()) {
            sayOnce("cannot write a log (" + error + "); playing on without one");
            logPath.clear();
            return 0;
        }
        shutDown();
        return -1;
    }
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

std::FILE* LogManager::openOwnLog(const std::string& folder, bool append, std::string& error) {
    // This copy's own log first when it had one, then the first free name.
    std::vector<std::string> names;
    if (!logPath.empty() && folderOf(logPath) == folder) {
        names.push_back(logPath);
    }
    for (int copy = 1; copy <= MAX_LOG_COPIES; ++copy) {
        names.push_back(logName(folder, copy));
    }
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0);
    for (const std::string& name : names) {
        // Not truncated on opening: the file may be another copy's log.
        const int descriptor = ::open(name.c_str(), flags, 0666);
        if (descriptor < 0) {
            error = name + ": " + std::strerror(errno);
            return nullptr;
        }
        struct stat info {};
        if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
            error = name + " is not a regular file";
            ::close(descriptor);
            return nullptr;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(descriptor);
            continue;
        }
        // Any other answer: the file system has no locks, and the log is used
        // as it is.
        std::FILE* file = nullptr;
        if (append || ::ftruncate(descriptor, 0) == 0) {
            file = ::fdopen(descriptor, append ? "a" : "w");
        }
        if (file == nullptr) {
            error = name + ": " + std::strerror(errno);
            ::close(descriptor);
            return nullptr;
        }
        if (name != names.front() && name != logName(folder, 1)) {
            sayOnce(logName(folder, 1) + " is another copy's log; this copy writes its log to " +
                    name);
        }
        logPath = name;
        return file;
    }
    error = "every log from " + logName(folder, 1) + " to " + logName(folder, MAX_LOG_COPIES) +
            " is in use by another copy";
    return nullptr;
}

std::string LogManager::getLogPath() const {
    return logPath;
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
