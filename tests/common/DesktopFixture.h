#pragma once
#include "engine/Platform.h"
#include "tests/common/GameFixture.h"

// The whole engine in its real window, for tests of what only the desktop
// has: the window itself, its size, view and pixels, glyph quads placed by
// the cell font's metrics, and SFML's key codes. Engine time is real time
// there. These tests need a display: run them through scripts/with-display.sh.
class DesktopFixture : public GameFixture {
protected:
    bv::PlatformType platform() const override { return bv::PlatformType::DESKTOP; }
};
