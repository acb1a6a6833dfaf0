#include "engine/Platform.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace bv {

namespace {

constexpr PlatformType ALL_PLATFORMS[] = {PlatformType::DESKTOP, PlatformType::HEADLESS,
                                          PlatformType::BROWSER};

// Chosen in code; it wins over the environment.
std::optional<PlatformType> codeChoice;
// The platform the display runs on, between its start-up and shut-down.
Platform* runningPlatform = nullptr;

// The platform BREVANE_PLATFORM names: nothing when it is unset or empty,
// and `known` false when it names no platform of this build.
std::optional<PlatformType> environmentChoice(bool& known, std::string& named) {
    known = true;
    const char* value = std::getenv("BREVANE_PLATFORM");
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    named = value;
    for (PlatformType type : ALL_PLATFORMS) {
        if (named == platformName(type) && findPlatform(type) != nullptr) {
            return type;
        }
    }
    known = false;
    return std::nullopt;
}

std::string platformsOfThisBuild() {
    std::string names;
    for (PlatformType type : ALL_PLATFORMS) {
        if (findPlatform(type) != nullptr) {
            names += names.empty() ? "" : " or ";
            names += platformName(type);
        }
    }
    return names;
}

} // namespace

bool Platform::flushFile(int descriptor) {
    return ::fsync(descriptor) == 0;
}

GlyphBox wholeCellGlyph(unsigned int size, float cellWidth, float cellHeight) {
    GlyphBox box;
    box.top = -static_cast<float>(size);
    box.width = cellWidth;
    box.height = cellHeight;
    return box;
}

const char* platformName(PlatformType type) {
    switch (type) {
    case PlatformType::DESKTOP:
        return "desktop";
    case PlatformType::HEADLESS:
        return "headless";
    case PlatformType::BROWSER:
        return "browser";
    }
    return "unknown";
}

PlatformType chosenPlatformType() {
    if (codeChoice) {
        return *codeChoice;
    }
    bool known = true;
    std::string named;
    return environmentChoice(known, named).value_or(defaultPlatformType());
}

int choosePlatform(PlatformType type) {
    if (findPlatform(type) == nullptr) {
        return -1;
    }
    codeChoice = type;
    return 0;
}

void clearPlatformChoice() {
    codeChoice.reset();
}

Platform* resolvePlatform(std::string& error) {
    if (!codeChoice) {
        bool known = true;
        std::string named;
        environmentChoice(known, named);
        if (!known) {
            error = "BREVANE_PLATFORM is '" + named + "', but this engine runs on " +
                    platformsOfThisBuild();
            return nullptr;
        }
    }
    return findPlatform(chosenPlatformType());
}

Platform& currentPlatform() {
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
