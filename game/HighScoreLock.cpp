#include "game/HighScoreLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Short enough that a save queued behind another one follows it almost at
// once, long enough not to spin.
constexpr std::chrono::milliseconds POLL_INTERVAL(5);

std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The locks this process holds, by lock file. A lock belongs to an open
// file, so a second open of the same file would wait for the first: a
// holder taking it again only counts up here.
struct Holding {
    int descriptor;
    int holders;
    std::thread::id owner;
};
std::mutex holdingsLock;
std::map<std::string, Holding> holdings;

} // namespace

HighScoreLock::~HighScoreLock() {
    release();
}

bool HighScoreLock::openLockFile(const std::string& path, int& descriptor) {
    // Non-blocking and no controlling terminal: whatever stands at the path,
    // opening it must not hang the game.
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0666);
    if (descriptor < 0 && errno == EACCES) {
        // Made by another user in a shared folder: a lock needs no write access.
        descriptor = ::open(path.c_str(), O_RDONLY | flags);
    }
    if (descriptor < 0) {
        error = systemError("could not open the lock file", path);
        return false;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the lock file " + path + " is not a regular file";
        ::close(descriptor);
        descriptor = -1;
        return false;
    }
    return true;
}

bool HighScoreLock::takeAgain(const std::string& path) {
    const std::lock_guard<std::mutex> guard(holdingsLock);
    const auto held = holdings.find(path);
    if (held == holdings.end() || held->second.owner != std::this_thread::get_id()) {
        return false;
    }
    ++held->second.holders;
    heldPath = path;
    return true;
}

bool HighScoreLock::acquire(const std::string& path, int waitMilliseconds) {
    release();
    error.clear();
    if (takeAgain(path)) {
        return true;
    }
    int descriptor = -1;
    if (!openLockFile(path, descriptor)) {
        return false;
    }
    // Polled rather than a blocking flock, so that the wait has a bound.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = systemError("could not lock", path);
            ::close(descriptor);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "another save held the lock " + path + " for more than " +
                    std::to_string(waitMilliseconds) + " ms";
            ::close(descriptor);
            return false;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    const std::lock_guard<std::mutex> guard(holdingsLock);
    holdings[path] = Holding{descriptor, 1, std::this_thread::get_id()};
    heldPath = path;
    return true;
}

void HighScoreLock::release() {
    if (heldPath.empty()) {
        return;
    }
    const std::lock_guard<std::mutex> guard(holdingsLock);
    const auto held = holdings.find(heldPath);
    if (held != holdings.end() && --held->second.holders == 0) {
        // Closing the file lets go of the lock.
        ::close(held->second.descriptor);
        holdings.erase(held);
    }
    heldPath.clear();
}

bool HighScoreLock::isHeld() const {
    return !heldPath.empty();
}

const std::string& HighScoreLock::getError() const {
    return error;
}
