/*
 * Decides which path a data file is read from and which path a kept file is written to.
 * Construction and setApplicationName work out the installed data folder and cache where the cell
 * font was found; writes then use those facts to choose between the working directory and the
 * player's folders, which are made on first use. One mutex guards the members that change, and it
 * is not recursive, so a method must release it before calling another that locks. The
 * shared-change calls at the end go straight to the platform.
 */
#include "engine/FileLocations.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Platform.h"

namespace bv {

namespace {

const char* const DEFAULT_APPLICATION_NAME = "brevane";

// True for a folder as well as a file; a link whose target is gone counts as missing, since stat
// follows links.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withSlash(std::string folder) {
    // An empty folder stays empty: adding the slash would turn "no folder" into the root.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : withSlash(folder) + name;
}

// "/usr/bin/" gives "/usr/"; the root is its own parent.
std::string parentFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "" : folder.substr(0, slash + 1);
}

// The running program's folder: the link /proc/self/exe names the executable
// on Linux; elsewhere (a browser) there is none.
std::string readExecutableFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    const std::string executable(path, static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    return slash == std::string::npos ? "" : executable.substr(0, slash + 1);
}

struct PlayerFolder {
    const char* variable;
    const char* underHome;
};

// Where each kind goes in the XDG base directory layout.
PlayerFolder playerFolderOf(WriteKind kind) {
    return kind == WriteKind::SAVE ? PlayerFolder{"XDG_DATA_HOME", ".local/share"}
                                   : PlayerFolder{"XDG_STATE_HOME", ".local/state"};
}

// The base folder of one kind: the XDG variable when it holds an absolute
// path (a relative one is to be ignored), else under HOME; "" with neither.
std::string playerBaseFolder(WriteKind kind) {
    const PlayerFolder folder = playerFolderOf(kind);
    const char* base = std::getenv(folder.variable);
    // A variable that is set but empty fails this test too, as its first character is the
    // terminating null.
    if (base != nullptr && base[0] == '/') {
        return withSlash(base);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return withSlash(home) + folder.underHome + "/";
    }
    return "";
}

// Makes `folder` and every missing folder above it with mode 0700, leaving
// those that exist as they are. "" on success, else why not.
std::string makeFolders(const std::string& folder) {
    if (isFolder(folder)) {
        return "";
    }
    // Starting at 1 skips the leading slash. "/home/a/.local/" tries "/home", "/home/a" and
    // "/home/a/.local" in turn, so `folder` must end in a slash for its last step to be made.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string step = folder.substr(0, slash);
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
            return std::strerror(errno);
        }
    }
    // EEXIST above also covers a plain file standing in the way, so the result is checked as a
    // folder here.
    return isFolder(folder) ? "" : std::strerror(ENOTDIR);
}

// Index into madeFolders and failedFolders, which have one entry for each kind.
int slotOf(WriteKind kind) {
    return kind == WriteKind::SAVE ? 0 : 1;
}

} // namespace

FileLocations& FileLocations::getInstance() {
    static FileLocations locations(readExecutableFolder());
    return locations;
}

FileLocations::FileLocations(std::string folder)
    : applicationName(DEFAULT_APPLICATION_NAME), executableFolder(withSlash(std::move(folder))) {
    executableHasData = !executableFolder.empty() && exists(executableFolder + CELL_FONT_FILE);
    findInstalledData();
}

// Takes no lock itself: the constructor calls it before the object is shared, and
// setApplicationName calls it with the lock held.
void FileLocations::findInstalledData() {
    installedDataFolder.clear();
    if (!executableFolder.empty()) {
        // With the executable in "/usr/bin/" and the name "brevane", this leads to
        // "/usr/share/games/brevane/".
        const std::string share = parentFolder(executableFolder) + "share/";
        installedDataFolder = share + "games/" + applicationName + "/";
        // A game installed before its data moved to share/games/ keeps it in
        // share/<name>/: that is still found, when it is there alone.
        const std::string older = share + applicationName + "/";
        if (!exists(installedDataFolder + CELL_FONT_FILE) && exists(older + CELL_FONT_FILE)) {
            installedDataFolder = older;
        }
    }
    installedHasData = !installedDataFolder.empty() && exists(installedDataFolder + CELL_FONT_FILE);
    // The player's folders contain the application name, so what was made or failed under the old
    // name no longer applies.
    for (int slot = 0; slot < 2; ++slot) {
        madeFolders[slot].clear();
        failedFolders[slot].clear();
    }
}

int FileLocations::setApplicationName(const std::string& name) {
    // The name becomes a single folder step in several paths; these values would stay in the
    // parent, climb out of it or add further steps.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(lock);
    applicationName = name;
    findInstalledData();
    return 0;
}

std::string FileLocations::getApplicationName() const {
    std::lock_guard<std::mutex> guard(lock);
    return applicationName;
}

std::string FileLocations::findDataFile(const std::string& name) const {
    if (name.empty() || name.front() == '/' || exists(name)) {
        return name;
    }
    std::lock_guard<std::mutex> guard(lock);
    // The order matters: data beside the executable wins over the installed copy.
    for (const std::string* folder : {&executableFolder, &installedDataFolder}) {
        if (!folder->empty() && exists(*folder + name)) {
            return *folder + name;
        }
    }
    return name;
}

std::string FileLocations::getDataFolder() const {
    const std::string font = findDataFile(CELL_FONT_FILE);
    // Cutting the font's 11 characters off "/usr/share/games/brevane/bv-font.ttf" leaves the
    // folder with its slash. The bare name means the working directory, or that no font was found.
    return font == CELL_FONT_FILE ? "" : font.substr(0, font.size() - CELL_FONT_FILE.size());
}

bool FileLocations::isUsingInstalledData() const {
    // The facts about the executable's folders are known already; only the
    // working directory, which a program may change, is looked at each time.
    std::lock_guard<std::mutex> guard(lock);
    return installedHasData && !executableHasData && !exists(CELL_FONT_FILE);
}

std::string FileLocations::chooseWriteFolder(WriteKind kind, std::string& missing) const {
    {
        // The guard ends with this block because isUsingInstalledData and getApplicationName below
        // take the same lock.
        std::lock_guard<std::mutex> guard(lock);
        if (!writeFolder.empty()) {
            return writeFolder;
        }
    }
    if (!isUsingInstalledData()) {
        return "";
    }
    const std::string base = playerBaseFolder(kind);
    if (base.empty()) {
        // An empty result alone means the working directory was chosen; filling `missing` tells
        // writableFile that it is a fallback to report.
        missing = std::string("neither ") + playerFolderOf(kind).variable + " nor HOME is set";
        return "";
    }
    return base + getApplicationName() + "/";
}

std::string FileLocations::getWriteFolderFor(WriteKind kind) const {
    std::string missing;
    return chooseWriteFolder(kind, missing);
}

// The caller must hold the lock, as this reads applicationName and changes `reported`. The message
// includes the file name and the reason, so each different pair is printed once.
std::string FileLocations::fallBack(const std::string& name, const std::string& why) const {
    const std::string message =
        applicationName + ": " + why + ": writing " + name + " in the working directory";
    if (reported.insert(message).second) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return name;
}

std::string FileLocations::writableFile(const std::string& name, WriteKind kind) const {
    if (name.empty() || name.front() == '/') {
        return name;
    }
    std::string missing;
    const std::string folder = chooseWriteFolder(kind, missing);
    // Locked only now, since chooseWriteFolder takes the lock itself.
    std::lock_guard<std::mutex> guard(lock);
    if (!missing.empty()) {
        return fallBack(name, missing);
    }
    // A folder from setWriteFolder is used as given and is not created here; an empty one leaves
    // the bare name, relative to the working directory.
    if (folder.empty() || !writeFolder.empty()) {
        return inFolder(folder, name);
    }
    // The player's folder: found impossible once, or made when missing. One
    // made before is looked at again, since it may have been removed while
    // the game runs; that look costs what a look at the working folder does.
    const int slot = slotOf(kind);
    // A failed folder is not tried again until setApplicationName clears the record, which spares
    // a file written every frame the repeated attempts.
    if (folder == failedFolders[slot]) {
        return name;
    }
    if (folder != madeFolders[slot] || !isFolder(folder)) {
        const std::string error = makeFolders(folder);
        if (!error.empty()) {
            failedFolders[slot] = folder;
            return fallBack(name, "cannot make the folder " + folder + " (" + error + ")");
        }
        madeFolders[slot] = folder;
    }
    return folder + name;
}

void FileLocations::setWriteFolder(std::string folder) {
    std::lock_guard<std::mutex> guard(lock);
    writeFolder = std::move(folder);
}

std::string FileLocations::getWriteFolder() const {
    std::lock_guard<std::mutex> guard(lock);
    return writeFolder;
}

std::string FileLocations::getExecutableFolder() const {
    // Needs no lock: the folder does not change after construction.
    return executableFolder;
}

std::string FileLocations::getInstalledDataFolder() const {
    std::lock_guard<std::mutex> guard(lock);
    return installedDataFolder;
}

// From here on the calls use no member and take no lock, so a wait inside the platform does not
// hold up path lookups on other threads.
bool FileLocations::flushFile(int descriptor) {
    return currentPlatform().flushFile(descriptor);
}

bool FileLocations::beginSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                      std::string& error) {
    return currentPlatform().beginSharedChange(paths, waitMilliseconds, error);
}

bool FileLocations::endSharedChange(const std::vector<std::string>& paths, int waitMilliseconds,
                                    std::string& error) {
    return currentPlatform().endSharedChange(paths, waitMilliseconds, error);
}

int FileLocations::startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds) {
    return currentPlatform().startSharedChange(paths, waitMilliseconds);
}

int FileLocations::startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds) {
    return currentPlatform().startSharedStore(paths, waitMilliseconds);
}

Platform::SharedStep FileLocations::getSharedStep(int step, std::string& error) {
    return currentPlatform().getSharedStep(step, error);
}

Platform::SharedStep FileLocations::finishSharedStep(int step, std::string& error) {
    return currentPlatform().finishSharedStep(step, error);
}

} // namespace bv
