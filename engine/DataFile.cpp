/*
 * Reads regular files whole or in pieces, turning away any other kind of path and any file above
 * the caller's size limit. One shared check judges the metadata twice, first by path and then on
 * the open descriptor, and the second look supplies the stamp and the byte budget for reading.
 * Each read takes from that budget, and the whole-file reader repeats such reads on a temporary
 * object whose destructor closes the descriptor. Failures come back as a state or -1 with a
 * message, not as exceptions of its own.
 */
#include "engine/DataFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bv {

namespace {

// Read in pieces of this size; a file's size only bounds the whole.
constexpr std::size_t READ_PIECE = 64 * 1024;

// Describes the current errno, so call it right after the failing system call, before anything
// else can change errno.
std::string systemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something other than a file";
}

// OPEN when `info` is a regular file of at most `maxBytes`; else REFUSED
// with the reason.
DataFile::State judge(const struct stat& info, const std::string& path, std::uintmax_t maxBytes,
                      std::string& error) {
    if (!S_ISREG(info.st_mode)) {
        error = path + " is " + kindOf(info.st_mode) + ", not a regular file";
        return DataFile::REFUSED;
    }
    // The limit itself is still allowed: with maxBytes 100, a file of 100 bytes passes and one of
    // 101 is refused.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = path + " is " + std::to_string(info.st_size) + " bytes, more than the " +
                std::to_string(maxBytes) + " a file of its kind can hold";
        return DataFile::REFUSED;
    }
    return DataFile::OPEN;
}

// One count per moment lets stamps compare with plain equality: 5 s and 20 ns become 5000000020.
long long nanosecondsOf(const struct timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The status change time is kept beside the modification time because a program can set the latter
// back after rewriting a file, while doing so moves the former on.
DataFile::Stamp stampOf(const struct stat& info) {
    DataFile::Stamp stamp;
    stamp.device = static_cast<std::uintmax_t>(info.st_dev);
    stamp.inode = static_cast<std::uintmax_t>(info.st_ino);
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modified = nanosecondsOf(info.st_mtim);
    stamp.changed = nanosecondsOf(info.st_ctim);
    return stamp;
}

} // namespace

DataFile::State DataFile::inspect(const std::string& path, std::uintmax_t maxBytes,
                                  std::string& error, Stamp* stamp) {
    error.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            error = path + " does not exist";
            return MISSING;
        }
        error = systemError("could not look at", path);
        return REFUSED;
    }
    const State state = judge(info, path, maxBytes, error);
    // The caller's stamp is written only on OPEN; otherwise it keeps its old contents.
    if (state == OPEN && stamp != nullptr) {
        *stamp = stampOf(info);
    }
    return state;
}

DataFile::State DataFile::readAll(const std::string& path, std::uintmax_t maxBytes,
                                  std::string& bytes, std::string& error) {
    bytes.clear();
    DataFile file(path, maxBytes);
    if (file.getState() != OPEN) {
        error = file.getError();
        return file.getState();
    }
    // The size has already passed the maxBytes check, so this allocation is bounded by the
    // caller's limit.
    bytes.resize(static_cast<std::size_t>(file.getStamp().size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const long long n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            bytes.clear();
            error = file.getError();
            return REFUSED;
        }
        // Without this break, a file that ended early would keep the loop running, since `got`
        // would never reach the expected size.
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read ends where it ended.
    bytes.resize(got);
    error.clear();
    return OPEN;
}

DataFile::DataFile(const std::string& filePath, std::uintmax_t maxBytes) : path(filePath) {
    // Looked at before it is opened: opening a FIFO or a device may block or
    // do something to it.
    state = inspect(path, maxBytes, error);
    if (state != OPEN) {
        return;
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since the check,
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        // The file may have been removed since the check, which still counts as MISSING rather
        // than REFUSED.
        state = errno == ENOENT ? MISSING : REFUSED;
        error = systemError("could not open", path);
        return;
    }
    // And again once open: the path may have been replaced in between.
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        refuse(systemError("could not look at", path));
        return;
    }
    if (judge(info, path, maxBytes, error) != OPEN) {
        refuse(error);
        return;
    }
    stamp = stampOf(info);
    left = stamp.size;
}

DataFile::~DataFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

// Setting the descriptor to -1 after closing keeps the destructor from closing it a second time.
// `reason` may be `error` itself, as assigning a string to itself is harmless.
bool DataFile::refuse(const std::string& reason) {
    error = reason;
    state = REFUSED;
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    return false;
}

DataFile::State DataFile::getState() const {
    return state;
}

const std::string& DataFile::getError() const {
    return error;
}

const DataFile::Stamp& DataFile::getStamp() const {
    return stamp;
}

long long DataFile::read(char* buffer, std::size_t count) {
    if (state != OPEN || descriptor < 0) {
        return -1;
    }
    // A call may return less than asked, so callers loop: a 150000-byte file comes in pieces of at
    // most 65536, 65536 and 18928 bytes.
    std::size_t wanted = count < READ_PIECE ? count : READ_PIECE;
    if (wanted > left) {
        wanted = static_cast<std::size_t>(left);
    }
    if (wanted == 0) {
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, wanted);
        if (n >= 0) {
            left -= static_cast<std::uintmax_t>(n);
            return n;
        }
        // A signal that interrupts the call before any data arrives is no failure, so the same
        // read is tried again.
        if (errno != EINTR) {
            error = systemError("could not read", path);
            return -1;
        }
    }
}

} // namespace bv
