// The platforms of the browser build: the browser itself, and headless.
#include "engine/Platform.h"
#include "engine/browser/BrowserPlatform.h"
#include "engine/headless/HeadlessPlatform.h"

namespace bv {

Platform* findPlatform(PlatformType type) {
    switch (type) {
    case PlatformType::BROWSER:
        return &BrowserPlatform::getInstance();
    case PlatformType::HEADLESS:
        return &HeadlessPlatform::getInstance();
    default:
        return nullptr;
    }
}

PlatformType defaultPlatformType() {
    return PlatformType::BROWSER;
}

} // namespace bv
