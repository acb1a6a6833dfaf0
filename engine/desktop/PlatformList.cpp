// The platforms of the desktop build: the desktop itself, and headless for
// tests and machines without a display.
#include "engine/Platform.h"
#include "engine/desktop/DesktopPlatform.h"
#include "engine/headless/HeadlessPlatform.h"

namespace bv {

Platform* findPlatform(PlatformType type) {
    switch (type) {
    case PlatformType::DESKTOP:
        return &DesktopPlatform::getInstance();
    case PlatformType::HEADLESS:
        return &HeadlessPlatform::getInstance();
    default:
        return nullptr;
    }
}

PlatformType defaultPlatformType() {
    return PlatformType::DESKTOP;
}

} // namespace bv
