/*
 * Holds the behaviour platforms share when they don't override it, and the list from which one
 * platform is picked by name. Input flows from a platform's collectInput through queueEvent into
 * one queue, which pollEvent empties one event at a time. Shared file steps run to their end at
 * the start call, and their answers wait in a map until asked for. Picking a platform looks first
 * at the choice made in code, then at the environment, then at the first registration; while a
 * display runs, its recorded platform overrides all three.
 */
#include "engine/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "engine/PlatformCoroutine.h"
#include "engine/SilentSound.h"

namespace bv {

// Made by the build from the platform folders it holds
// (cmake/Engine.cmake): calls each folder's register function.
void registerPlatformsOfThisBuild();

namespace {

// `instance` is a function to call, so listing or comparing platforms makes none of them;
// findPlatform is what calls it.
struct Registration {
    PlatformType type;
    PlatformInstance instance;
};

// This build's platforms. The folders' register functions run on the first
// lookup, not at static initialisation: a static library keeps no object
// file that nothing refers to, and the order of static initialisers across
// files is unknown.
std::vector<Registration>& registrations() {
    static std::vector<Registration> registered;
    static bool builtInsRegistered = false;
    if (!builtInsRegistered) {
        // Set before the call, not after: the register functions reach registerPlatform, which
        // looks names up through this same function, and would otherwise start the registration
        // again without end.
        builtInsRegistered = true;
        registerPlatformsOfThisBuild();
    }
    return registered;
}

// Chosen in code; it wins over the environment.
std::optional<PlatformType> codeChoice;
// The platform the display runs on, between its start-up and shut-down.
Platform* runningPlatform = nullptr;

const Registration* findRegistration(std::string_view name) {
    for (const Registration& registration : registrations()) {
        if (name == registration.type.getName()) {
            // Points into the vector, so it holds only until the next registerPlatform, whose
            // push_back may move the entries.
            return &registration;
        }
    }
    return nullptr;
}

// The platform BREVANE_PLATFORM names: nothing when it is unset or empty,
// and `known` false when it names no platform of this build.
std::optional<PlatformType> environmentChoice(bool& known, std::string& named) {
    known = true;
    const char* value = std::getenv("BREVANE_PLATFORM");
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    // Handed back even when no platform matches, so that resolvePlatform can quote the unknown
    // name in its error.
    named = value;
    if (const Registration* registration = findRegistration(named)) {
        return registration->type;
    }
    known = false;
    return std::nullopt;
}

std::string namesOfThisBuild() {
    const std::vector<PlatformType> types = platformsOfThisBuild();
    std::string names;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) {
            // The last name is joined with "or", the earlier ones with commas: of three names, i =
            // 1 adds ", " and i = 2 adds " or ", giving "a, b or c".
            names += i + 1 == types.size() ? " or " : ", ";
        }
        names += types[i].getName();
    }
    return names;
}

} // namespace

bool Platform::flushFile(int descriptor) {
    return ::fsync(descriptor) == 0;
}

std::ostream& operator<<(std::ostream& out, PlatformType type) {
    return out << type.getName();
}

GlyphBox wholeCellGlyph(unsigned int size, float cellWidth, float cellHeight) {
    GlyphBox box;
    // Relative to the baseline, with up as negative: size 25 gives a top of -25. The texture
    // rectangle stays all zero, as no glyph is rasterised.
    box.top = -static_cast<float>(size);
    box.width = cellWidth;
    box.height = cellHeight;
    return box;
}

// --- What every platform shares ---------------------------------------------

Platform::Platform(PlatformType platformType)
    : type(platformType), windowOpen(false), keyRepeat(true), lastSharedStep(0) {}

PlatformType Platform::getType() const {
    return type;
}

int Platform::openWindow(const WindowSettings& settings, std::string& error) {
    // Closing comes before the new settings are recorded, so a platform's close() still sees those
    // of the window it closes. open() in turn can already rely on getWindowSettings.
    closeWindow();
    windowSettings = settings;
    keyRepeat = true;
    if (open(settings, error) != 0) {
        // windowOpen is still false here, so close() will not be called for a window that failed
        // to open.
        return -1;
    }
    windowOpen = true;
    return 0;
}

void Platform::closeWindow() {
    if (windowOpen) {
        close();
        windowOpen = false;
    }
    // Outside the check, so input queued while no window was open is dropped too.
    events.clear();
}

bool Platform::isOpen() const {
    return windowOpen;
}

const WindowSettings& Platform::getWindowSettings() const {
    return windowSettings;
}

void Platform::setWindowTitle(const std::string& /*title*/) {}

void Platform::setKeyRepeat(bool enabled) {
    keyRepeat = enabled;
    applyKeyRepeat(enabled);
}

bool Platform::getKeyRepeat() const {
    return keyRepeat;
}

bool Platform::pollEvent(PlatformEvent& event) {
    if (events.empty()) {
        collectInput();
    }
    // Looked at again because collecting may have brought nothing, or only repeated presses that
    // queueEvent dropped.
    if (events.empty()) {
        return false;
    }
    event = events.front();
    events.pop_front();
    return true;
}

void Platform::setTextInput(bool /*wanted*/) {}

bool Platform::hasTouchScreen() const {
    return false;
}

bool Platform::waitToPlayAgain() {
    return false;
}

void Platform::queueEvent(const PlatformEvent& event) {
    // Only repeats of a press are filtered; the first press and the release get through whatever
    // the setting.
    if (event.type == PlatformEvent::KEY_PRESSED && event.repeat && !keyRepeat) {
        return;
    }
    events.push_back(event);
}

std::size_t Platform::getQueuedEventCount() const {
    return events.size();
}

void Platform::collectInput() {}

void Platform::applyKeyRepeat(bool /*enabled*/) {}

int Platform::fitPictureToWindow() {
    return windowOpen ? 0 : -1;
}

int Platform::setFullscreen(bool /*fullscreen*/) {
    return -1;
}

GlyphBox Platform::getGlyph(unsigned char /*character*/, unsigned int size) {
    return wholeCellGlyph(size, windowSettings.cellWidth(), windowSettings.cellHeight());
}

std::unique_ptr<PlatformSound> Platform::makeSound() {
    return std::make_unique<SilentSound>();
}

std::unique_ptr<PlatformSound> Platform::makeMusic() {
    return std::make_unique<SilentSound>();
}

void Platform::runLoop(const std::function<bool()>& frame) {
    while (frame()) {
    }
}

void Platform::endFrame(int /*frameTimeMs*/, int sleepMs, bool paced) {
    // A frame that used up its time leaves zero or less here, and the next one then starts at
    // once.
    if (paced && sleepMs >= 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
}

bool Platform::hasThreads() const {
    return true;
}

int Platform::startSharedChange(const std::vector<std::string>& paths, int waitMilliseconds) {
    std::string error;
    // Runs the waiting step in full before returning, so a platform that overrides only
    // beginSharedChange can hold the caller here for as long as that takes.
    const bool done = beginSharedChange(paths, waitMilliseconds, error);
    return keepSharedStepAnswer(done, error);
}

int Platform::startSharedStore(const std::vector<std::string>& paths, int waitMilliseconds) {
    std::string error;
    const bool done = endSharedChange(paths, waitMilliseconds, error);
    return keepSharedStepAnswer(done, error);
}

int Platform::keepSharedStepAnswer(bool done, const std::string& error) {
    // Counted up before use, so the first step is number 1 and 0 never names a step.
    ++lastSharedStep;
    sharedStepAnswers[lastSharedStep] = SharedStepAnswer{done, error};
    return lastSharedStep;
}

Platform::SharedStep Platform::getSharedStep(int step, std::string& error) {
    const auto answer = sharedStepAnswers.find(step);
    if (answer == sharedStepAnswers.end()) {
        error = "no such step of a shared change";
        return SharedStep::FAILED;
    }
    // A copy, since erasing the entry destroys the answer that `error` is still to be filled from.
    const SharedStepAnswer found = answer->second;
    sharedStepAnswers.erase(answer);
    if (found.done) {
        return SharedStep::DONE;
    }
    error = found.error;
    return SharedStep::FAILED;
}

Platform::SharedStep Platform::finishSharedStep(int step, std::string& error) {
    // Nothing to wait for: a step kept by keepSharedStepAnswer is already done when its number is
    // handed out.
    return getSharedStep(step, error);
}

std::unique_ptr<PlatformCoroutine> Platform::makeCoroutine(std::function<void()> /*routine*/) {
    return nullptr;
}

void Platform::showPaused(bool /*paused*/) {}

void Platform::waitWhilePaused(int frameTimeMs) {
    // At least 1 ms, so a frame time of 0 does not turn the paused loop into a busy one.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(frameTimeMs, 1)));
}

// --- The platforms of this build --------------------------------------------

int registerPlatform(PlatformType type, PlatformInstance instance) {
    // The name lookup also registers the build's own platforms if that has not happened yet, so
    // one added from elsewhere lands behind them and does not become the default.
    if (instance == nullptr || findRegistration(type.getName()) != nullptr) {
        return -1;
    }
    registrations().push_back(Registration{type, instance});
    return 0;
}

std::vector<PlatformType> platformsOfThisBuild() {
    std::vector<PlatformType> types;
    for (const Registration& registration : registrations()) {
        types.push_back(registration.type);
    }
    return types;
}

Platform* findPlatform(std::string_view name) {
    const Registration* registration = findRegistration(name);
    return registration != nullptr ? &registration->instance() : nullptr;
}

Platform* findPlatform(PlatformType type) {
    return findPlatform(std::string_view(type.getName()));
}

PlatformType defaultPlatformType() {
    // Every build registers at least the headless platform.
    return registrations().front().type;
}

const char* platformName(PlatformType type) {
    return type.getName();
}

PlatformType chosenPlatformType() {
    if (codeChoice) {
        return *codeChoice;
    }
    bool known = true;
    std::string named;
    // An unknown name falls back to the default without a word here; resolvePlatform is where it
    // becomes an error.
    return environmentChoice(known, named).value_or(defaultPlatformType());
}

int choosePlatform(std::string_view name) {
    const Registration* registration = findRegistration(name);
    if (registration == nullptr) {
        return -1;
    }
    // Reached only for a registered name, so a refused call leaves the earlier choice in force.
    codeChoice = registration->type;
    return 0;
}

int choosePlatform(PlatformType type) {
    return choosePlatform(std::string_view(type.getName()));
}

void clearPlatformChoice() {
    codeChoice.reset();
}

Platform* resolvePlatform(std::string& error) {
    // With a choice made in code the environment is not read at all, so a wrong name there cannot
    // stop the start-up.
    if (!codeChoice) {
        bool known = true;
        std::string named;
        environmentChoice(known, named);
        if (!known) {
            error = "BREVANE_PLATFORM is '" + named + "', but this engine runs on " +
                    namesOfThisBuild();
            return nullptr;
        }
    }
    return findPlatform(chosenPlatformType());
}

Platform& currentPlatform() {
    // Comes first so that a choosePlatform call made while the display runs does not switch
    // platforms under it.
    if (runningPlatform != nullptr) {
        return *runningPlatform;
    }
    Platform* chosen = findPlatform(chosenPlatformType());
    return chosen != nullptr ? *chosen : *findPlatform(defaultPlatformType());
}

void setRunningPlatform(Platform* platform) {
    runningPlatform = platform;
}

} // namespace bv
