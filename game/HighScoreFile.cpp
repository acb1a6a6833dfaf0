#include "game/HighScoreFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "engine/FileLocations.h"

namespace {

const std::string LOCK_SUFFIX = ".lock";
const std::string TEMPORARY_SUFFIX = ".tmp";
const std::string BAD_SUFFIX = ".bad";
// Name clashes are possible only with another host's process of the same id
// in a shared folder; the exclusive create notices them and the next number
// is tried.
constexpr int TEMPORARY_NAME_ATTEMPTS = 100;
// The table is read in pieces of this size, however long its lines.
constexpr std::size_t READ_PIECE = 64 * 1024;
// A table has no size a real one cannot have: its lines are bounded, not
// the file, and reading stops at the size the file had when opened.
constexpr std::uintmax_t ANY_SIZE = UINTMAX_MAX;

std::string systemError(const char* what, const std::string& name) {
    return std::string(what) + " " + name + ": " + std::strerror(errno);
}

HighScoreFile::ReadResult resultOf(bv::DataFile::State state) {
    switch (state) {
    case bv::DataFile::OPEN:
        return HighScoreFile::READ;
    case bv::DataFile::MISSING:
        return HighScoreFile::MISSING;
    default:
        return HighScoreFile::UNREADABLE;
    }
}

bool writeAll(int descriptor, const char* text, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(descriptor, text + written, size - written);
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

// Written for good, as the platform keeps files.
bool flushed(int descriptor) {
    return bv::FileLocations::getInstance().flushFile(descriptor);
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

std::string HighScoreFile::getBadPath() const {
    return path + BAD_SUFFIX;
}

std::string HighScoreFile::siblingPath(const std::string& suffix) const {
    return path + suffix;
}

std::string HighScoreFile::folder() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string HighScoreFile::fileName() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

HighScoreFile::ReadResult HighScoreFile::look(bv::DataFile::Stamp& stamp, std::string& why) const {
    return resultOf(bv::DataFile::inspect(path, ANY_SIZE, why, &stamp));
}

HighScoreFile::ReadResult HighScoreFile::readLines(std::size_t maxLine, const LineHandler& onLine,
                                                   bv::DataFile::Stamp& stamp,
                                                   std::string& why) const {
    bv::DataFile file(path, ANY_SIZE);
    if (file.getState() != bv::DataFile::OPEN) {
        why = file.getError();
        return resultOf(file.getState());
    }
    stamp = file.getStamp();
    std::string piece(READ_PIECE, '\0');
    std::string line;
    bool tooLong = false;
    for (;;) {
        const long long got = file.read(piece.data(), piece.size());
        if (got < 0) {
            why = file.getError();
            return UNREADABLE;
        }
        if (got == 0) {
            break;
        }
        std::size_t from = 0;
        const std::size_t end = static_cast<std::size_t>(got);
        while (from < end) {
            const void* found = std::memchr(piece.data() + from, '\n', end - from);
            const std::size_t to =
                found != nullptr
                    ? static_cast<std::size_t>(static_cast<const char*>(found) - piece.data())
                    : end;
            // Only as much of a line is kept as a row can hold.
            if (!tooLong && line.size() + (to - from) > maxLine) {
                tooLong = true;
                line.clear();
            }
            if (!tooLong) {
                line.append(piece, from, to - from);
            }
            if (found == nullptr) {
                break;
            }
            onLine(line, tooLong);
            line.clear();
            tooLong = false;
            from = to + 1;
        }
    }
    // A last line without its line feed.
    if (!line.empty() || tooLong) {
        onLine(line, tooLong);
    }
    return READ;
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
    bool ok = succeeded(writeAll(descriptor, text.data(), text.size()), "could not write",
                        temporary, why);
    ok = ok && succeeded(flushed(descriptor), "could not flush to the disk", temporary, why);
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
        flushed(folderDescriptor);
        ::close(folderDescriptor);
    }
    return true;
}

bool HighScoreFile::remove(std::string& why) const {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = systemError("could not delete", path);
        return false;
    }
    return true;
}

bool HighScoreFile::copyInto(const std::string& name, std::string& why) const {
    const int descriptor =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        why = systemError("could not create", name);
        return false;
    }
    bv::DataFile table(path, ANY_SIZE);
    bool ok = table.getState() == bv::DataFile::OPEN;
    if (!ok) {
        why = table.getError();
    }
    std::string piece(READ_PIECE, '\0');
    while (ok) {
        const long long got = table.read(piece.data(), piece.size());
        if (got <= 0) {
            if (got < 0) {
                why = table.getError();
                ok = false;
            }
            break;
        }
        ok = succeeded(writeAll(descriptor, piece.data(), static_cast<std::size_t>(got)),
                       "could not write", name, why);
    }
    ok = ok && succeeded(flushed(descriptor), "could not flush to the disk", name, why);
    const bool closed = ::close(descriptor) == 0;
    return ok && succeeded(closed, "could not close", name, why);
}

bool HighScoreFile::keepAsBad(std::string& why) const {
    // A free name of this save's own for the copy, renamed into place once whole.
    std::string temporary;
    const int descriptor = createTemporary(temporary, why);
    if (descriptor < 0) {
        return false;
    }
    ::close(descriptor);
    ::unlink(temporary.c_str());
    // A second name for the same file costs nothing where the file system has
    // them; elsewhere (a browser's) the bytes are copied.
    bool ok = ::link(path.c_str(), temporary.c_str()) == 0 || copyInto(temporary, why);
    ok = ok && succeeded(std::rename(temporary.c_str(), getBadPath().c_str()) == 0,
                         "could not rename a temporary file over", getBadPath(), why);
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

bool HighScoreFile::siblingExists(const std::string& suffix) const {
    struct stat info {};
    return ::lstat(siblingPath(suffix).c_str(), &info) == 0;
}

bool HighScoreFile::moveTo(const std::string& suffix, std::string& why) const {
    if (std::rename(path.c_str(), siblingPath(suffix).c_str()) != 0 && errno != ENOENT) {
        why = systemError("could not rename", path);
        return false;
    }
    return true;
}

bool HighScoreFile::moveBackFrom(const std::string& suffix, std::string& why) const {
    const std::string aside = siblingPath(suffix);
    if (std::rename(aside.c_str(), path.c_str()) != 0 && errno != ENOENT) {
        why = systemError("could not rename", aside);
        return false;
    }
    return true;
}

bool HighScoreFile::createSibling(const std::string& suffix, std::string& why) const {
    const std::string name = siblingPath(suffix);
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor < 0) {
        why = systemError("could not create", name);
        return false;
    }
    ::close(descriptor);
    return true;
}

void HighScoreFile::removeSibling(const std::string& suffix) const {
    ::unlink(siblingPath(suffix).c_str());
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
