#include "engine/FileLocations.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Platform.h"

namespace bv {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The running program's folder, read once: the link /proc/self/exe names the
// executable on Linux; elsewhere (a browser) there is none.
std::string readExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? "" : executable.substr(0, slash + 1);
}

} // namespace

FileLocations& FileLocations::getInstance() {
    static FileLocations locations;
    return locations;
}

FileLocations::FileLocations() : executableFolder(readExecutableFolder()) {}

std::string FileLocations::findDataFile(const std::string& name) const {
    if (name.empty() || name.front() == '/' || exists(name)) {
        return name;
    }
    if (!executableFolder.empty()) {
        const std::string beside = executableFolder + name;
        if (exists(beside)) {
            return beside;
        }
    }
    return name;
}

std::string FileLocations::writableFile(const std::string& name) const {
    if (writeFolder.empty() || name.empty() || name.front() == '/') {
        return name;
    }
    return writeFolder.back() == '/' ? writeFolder + name : writeFolder + "/" + name;
}

void FileLocations::setWriteFolder(std::string folder) {
    writeFolder = std::move(folder);
}

std::string FileLocations::getWriteFolder() const {
    return writeFolder;
}

std::string FileLocations::getExecutableFolder() const {
    return executableFolder;
}

bool FileLocations::commitWrites() {
    return currentPlatform().persistFiles();
}

} // namespace bv
