#include "game/HighScoreFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const std::string LOCK_SUFFIX = ".lock";
const std::string TEMPORARY_SUFFIX = ".tmp";
// Name clashes are possible only with another host's process of the same id
// in a shared folder; the exclusive create notices them and the next number
// is tried.
constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

std::string systemError(const char* what, const std::string& name) {
    return std::string(what) + " " + name + ": " + std::strerror(errno);
}

std::string notRegular(const std::string& name, mode_t mode) {
    const char* kind = "something other than a file";
    if (S_ISFIFO(mode)) {
        kind = "a FIFO";
    } else if (S_ISDIR(mode)) {
        kind = "a folder";
    } else if (S_ISCHR(mode)) {
        kind = "a character device";
    } else if (S_ISBLK(mode)) {
        kind = "a block device";
    } else if (S_ISSOCK(mode)) {
        kind = "a socket";
    }
    return name + " is " + kind + ", not a regular file";
}

// Reads up to `limit` bytes, and one more to learn whether the file goes on.
bool readAtMost(int descriptor, std::size_t limit, std::string& text, bool& more) {
    text.resize(limit + 1);
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(descriptor, text.data() + got, text.size() - got);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    more = got > limit;
    text.resize(more ? limit : got);
    return true;
}

bool writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that makes no progress on a regular file means a full disk.
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Notes the reason when a step of a save failed; true when it did not.
bool succeeded(bool ok, const char* what, const std::string& name, std::string& why) {
    if (!ok) {
        why = systemError(what, name);
    }
    return ok;
}

} // namespace

HighScoreFile::HighScoreFile(std::string tablePath) : path(std::move(tablePath)) {}

const std::string& HighScoreFile::getPath() const {
    return path;
}

std::string HighScoreFile::getLockPath() const {
    return path + LOCK_SUFFIX;
}

std::string HighScoreFile::folder() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string HighScoreFile::fileName() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

HighScoreFile::ReadResult HighScoreFile::read(std::size_t limit, std::string& text,
                                              std::string& why) const {
    text.clear();
    // Looked at before it is opened: opening a FIFO or a device may block or
    // do something to it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return MISSING;
        }
        why = systemError("could not look at", path);
        return UNREADABLE;
    }
    if (!S_ISREG(info.st_mode)) {
        why = notRegular(path, info.st_mode);
        return UNREADABLE;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            return MISSING;
        }
        why = systemError("could not open", path);
        return UNREADABLE;
    }
    // And again once open: the path may have been replaced in between.
    ReadResult result = UNREADABLE;
    bool more = false;
    if (::fstat(descriptor, &info) != 0) {
        why = systemError("could not look at", path);
    } else if (!S_ISREG(info.st_mode)) {
        why = notRegular(path, info.st_mode);
    } else if (!readAtMost(descriptor, limit, text, more)) {
        why = systemError("could not read", path);
    } else {
        result = READ;
    }
    ::close(descriptor);
    if (result == READ && more) {
        // The line the limit cut through would read as a different row.
        const std::size_t lastLineEnd = text.rfind('\n');
        text.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
    return result;
}

int HighScoreFile::createTemporary(std::string& name, std::string& why) const {
    // Not mkstemp: its files are private to their owner, and the table should
    // keep the permissions the user's umask gives, as any file the game writes.
    static std::atomic<unsigned> counter{0};
    const std::string stem = path + TEMPORARY_SUFFIX + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
        name = stem + std::to_string(counter++);
        const int descriptor =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor >= 0 || errno != EEXIST) {
            if (descriptor < 0) {
                why = systemError("could not create", name);
            }
            return descriptor;
        }
    }
    why = "could not find a free name for a temporary file beside " + path;
    return -1;
}

bool HighScoreFile::replace(const std::string& text, std::string& why) const {
    std::string temporary;
    const int descriptor = createTemporary(temporary, why);
    if (descriptor < 0) {
        return false;
    }
    bool ok = succeeded(writeAll(descriptor, text), "could not write", temporary, why);
    ok = ok && succeeded(::fsync(descriptor) == 0, "could not flush to the disk", temporary, why);
    // Some file systems report a failed write only when the file is closed.
    const bool closed = ::close(descriptor) == 0;
    ok = ok && succeeded(closed, "could not close", temporary, why);
    ok = ok && succeeded(std::rename(temporary.c_str(), path.c_str()) == 0,
                         "could not rename a temporary file over", path, why);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Makes the rename itself durable; the table is already in place if this fails.
    const std::string dir = folder().empty() ? "." : folder();
    const int folderDescriptor = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return true;
}

void HighScoreFile::removeStaleTemporaries() const {
    const std::string prefix = folder();
    DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (dir == nullptr) {
        return;
    }
    // "<table>.tmp" alone is the fixed name that earlier versions used.
    const std::string stale = fileName() + TEMPORARY_SUFFIX;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == stale || name.rfind(stale + ".", 0) == 0) {
            // unlink leaves folders alone: only files are ever written there.
            ::unlink((prefix + name).c_str());
        }
    }
    ::closedir(dir);
}
