#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/InputManager.h"
#include "engine/WindowFit.h"
#include "engine/desktop/DesktopPlatform.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/FrameCapture.h"
#include "tests/presentation/PresentationHelpers.h"

// After the window library's and the engine's headers: Xlib's macros (None,
// Status, ...) would clash with names in them.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

// Full screen and back: the window is made anew each time, and everything
// the engine had set on the old one must be set on the new one. Checked as
// the X server sees the window, through a connection of the test's own.

namespace {

namespace K = bv::Keyboard;

using presentation::display;

bv::DesktopPlatform& desktop() {
    return bv::DesktopPlatform::getInstance();
}

sf::RenderWindow& window() {
    return *display().getWindow();
}

const std::string TITLE = "brevane full screen test";

// Waits, for at most about two seconds, until `done` holds.
bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The game's window as the X server sees it.
class XWindowProbe {
public:
    XWindowProbe() : connection(XOpenDisplay(nullptr)) {}
    ~XWindowProbe() {
        if (connection != nullptr) {
            XCloseDisplay(connection);
        }
    }
    XWindowProbe(const XWindowProbe&) = delete;
    XWindowProbe& operator=(const XWindowProbe&) = delete;

    bool isOpen() const { return connection != nullptr; }

    std::string title(::Window target) {
        char* name = nullptr;
        std::string text;
        if (XFetchName(connection, target, &name) != 0 && name != nullptr) {
            text = name;
            XFree(name);
        }
        return text;
    }

    // Whether the pointer shows nothing over the window: it is moved into
    // the window and the server's cursor image read back.
    bool pointerHiddenOver(::Window target) {
        XWarpPointer(connection, 0L, target, 0, 0, 0, 0, 10, 10);
        XSync(connection, False);
        return waitFor([&] {
            XFixesCursorImage* image = XFixesGetCursorImage(connection);
            if (image == nullptr) {
                return false;
            }
            bool blank = true;
            for (int i = 0; i < image->width * image->height; ++i) {
                blank = blank && (image->pixels[i] >> 24) == 0;
            }
            XFree(image);
            return blank;
        });
    }

    // A key event sent to the window as the server sends it, with a time
    // stamp of its own.
    void sendKey(::Window target, int type, KeySym key, ::Time time) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = connection;
        event.xkey.window = target;
        event.xkey.root = DefaultRootWindow(connection);
        event.xkey.time = time;
        event.xkey.keycode = XKeysymToKeycode(connection, key);
        event.xkey.same_screen = True;
        XSendEvent(connection, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   &event);
        XSync(connection, False);
    }

private:
    Display* connection;
};

class FullscreenTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        ASSERT_TRUE(probe.isOpen());
        ASSERT_EQ(display().setWindowTitle(TITLE), 0);
        recorder = new presentation::Recorder({bv::KEYBOARD_EVENT, bv::MSE_EVENT});
    }

    void TearDown() override {
        DesktopFixture::TearDown();
        // Settings that would outlive the test.
        display().setFullscreen(false);
        display().setFullscreenToggleKey(false);
        display().setWindowTitle(bv::WINDOW_TITLE_DEFAULT);
    }

    static bool feed(const sf::Event& event) {
        return bv::InputManager::getInstance().handleWindowEvent(event);
    }

    bool heardKey(int action, K::Key key) const {
        return std::any_of(recorder->events.begin(), recorder->events.end(),
                           [&](const presentation::Heard& heard) {
                               return heard.type == bv::KEYBOARD_EVENT && heard.action == action &&
                                      heard.code == key;
                           });
    }

    // Whether a held key's repeat reaches the game. The server's key repeat
    // sends a release and a press with the same time stamp, which the window
    // library drops as a pair when key repeat is off. A plain press and
    // release of another key follow, to know when the window has had it all.
    bool keyRepeatReachesTheGame() {
        const ::Window target = window().getSystemHandle();
        time += 100;
        probe.sendKey(target, KeyRelease, XK_w, time);
        probe.sendKey(target, KeyPress, XK_w, time);
        probe.sendKey(target, KeyPress, XK_a, time + 10);
        probe.sendKey(target, KeyRelease, XK_a, time + 20);
        recorder->events.clear();
        EXPECT_TRUE(waitFor([&] {
            bv::InputManager::getInstance().getInput();
            return heardKey(bv::KEY_RELEASED, K::A);
        })) << "the window never had the key events";
        return heardKey(bv::KEY_PRESSED, K::W);
    }

    // Vertical sync as the renderer reports it; -1 where it cannot say
    // (Mesa's software renderer under Xvfb has no swap control at all).
    static int swapInterval() {
        (void)window().setActive(true);
        Display* connection = glXGetCurrentDisplay();
        const char* extensions =
            connection != nullptr ? glXQueryExtensionsString(connection, DefaultScreen(connection))
                                  : nullptr;
        if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_swap_control") == nullptr) {
            return -1;
        }
        using GetInterval = int (*)();
        const auto get = reinterpret_cast<GetInterval>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXGetSwapIntervalMESA")));
        return get != nullptr ? get() : -1;
    }

    // Everything the engine sets on its window: the title, no key repeat,
    // no pointer, vertical sync (where the renderer can tell).
    void expectTheEnginesSettings(const std::string& when) {
        SCOPED_TRACE(when);
        const ::Window target = window().getSystemHandle();
        EXPECT_EQ(probe.title(target), TITLE);
        EXPECT_TRUE(probe.pointerHiddenOver(target));
        EXPECT_FALSE(keyRepeatReachesTheGame());
        const int interval = swapInterval();
        if (interval >= 0) {
            EXPECT_EQ(interval, 1);
        } else {
            RecordProperty("vertical_sync", "not observable on this renderer");
        }
    }

    // Fills the grid with '#' and returns the box around the pixels drawn
    // (not black) in the window, to compare with the picture's area.
    sf::IntRect drawnBox() {
        display().clear();
        for (int row = 0; row < display().getVertical(); ++row) {
            display().drawString(
                bv::Vector(0, static_cast<float>(row)),
                std::string(static_cast<std::size_t>(display().getHorizontal()), '#'),
                bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
        }
        EXPECT_EQ(display().flush(), 0);
        const presentation::FrameCapture frame(window(), window().getSize().y);
        int left = static_cast<int>(frame.getWidth());
        int top = static_cast<int>(frame.getRows());
        int right = -1;
        int bottom = -1;
        for (int y = 0; y < static_cast<int>(frame.getRows()); ++y) {
            for (int x = 0; x < static_cast<int>(frame.getWidth()); ++x) {
                if ((frame.at(x, y) & 0xFFFFFF00u) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return sf::IntRect(left, top, right - left + 1, bottom - top + 1);
    }

    // The picture fills `area` of the window, and only it: its glyphs reach
    // within a cell of each of the area's edges and nothing is drawn on the
    // bars beside it.
    void expectPictureIn(const bv::PixelRect& area) {
        EXPECT_EQ(desktop().getPictureArea(), area);
        const sf::IntRect box = drawnBox();
        const int cellWidth = area.width / display().getHorizontal() + 1;
        const int cellHeight = area.height / display().getVertical() + 1;
        EXPECT_GE(box.left, area.left);
        EXPECT_GE(box.top, area.top);
        EXPECT_LE(box.left + box.width, area.left + area.width);
        EXPECT_LE(box.top + box.height, area.top + area.height);
        EXPECT_LT(box.left, area.left + cellWidth);
        EXPECT_LT(box.top, area.top + cellHeight);
        EXPECT_GT(box.left + box.width, area.left + area.width - 2 * cellWidth);
        EXPECT_GT(box.top + box.height, area.top + area.height - cellHeight);
    }

    bv::Vector cellUnderPointer(int x, int y) {
        recorder->events.clear();
        sf::Event move{};
        move.type = sf::Event::MouseMoved;
        move.mouseMove.x = x;
        move.mouseMove.y = y;
        feed(move);
        return recorder->events.empty() ? bv::Vector(-999, -999) : recorder->events.back().position;
    }

    XWindowProbe probe;
    ::Time time = 1000;
    presentation::Recorder* recorder = nullptr; // owned by the world manager
};

TEST_F(FullscreenTest, SwitchesToTheWholeScreenAndBackKeepingTheEnginesSettings) {
    const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
    const int screenWidth = static_cast<int>(screen.width);
    const int screenHeight = static_cast<int>(screen.height);
    const bv::PixelRect windowed = bv::fitWindowToDesktop(
        screenWidth, screenHeight, display().getHorizontalPixels(), display().getVerticalPixels());
    expectTheEnginesSettings("in the window it started with");

    // A key held while the window is made anew gets its release: the new
    // window will never report it.
    sf::Event held{};
    held.type = sf::Event::KeyPressed;
    held.key.code = sf::Keyboard::D;
    feed(held);
    ASSERT_TRUE(bv::InputManager::getInstance().isKeyDown(K::D));

    ASSERT_EQ(display().setFullscreen(true), 0);
    EXPECT_TRUE(display().isFullscreen());
    EXPECT_TRUE(desktop().isFullscreen());
    recorder->events.clear();
    bv::InputManager::getInstance().getInput();
    EXPECT_TRUE(heardKey(bv::KEY_RELEASED, K::D));
    EXPECT_FALSE(bv::InputManager::getInstance().isKeyDown(K::D));

    EXPECT_EQ(window().getSize(), sf::Vector2u(screen.width, screen.height));
    EXPECT_EQ(window().getPosition(), sf::Vector2i(0, 0));
    expectTheEnginesSettings("full screen");
    // Letterboxed like any window, never stretched; the game still draws
    // and points in the picture's pixels.
    const bv::PixelRect area = bv::letterboxViewport(
        screenWidth, screenHeight, display().getHorizontalPixels(), display().getVerticalPixels());
    expectPictureIn(area);
    EXPECT_EQ(display().getHorizontalPixels(), 1472);
    EXPECT_FLOAT_EQ(bv::charWidth(), 12.8f);
    EXPECT_EQ(cellUnderPointer(area.left, area.top), bv::Vector(0, 0));
    const bv::Vector middle =
        cellUnderPointer(area.left + area.width / 2, area.top + area.height / 2);
    EXPECT_NEAR(middle.getX(), 57.5f, 0.1f);
    EXPECT_NEAR(middle.getY(), 15.0f, 0.1f);

    ASSERT_EQ(display().setFullscreen(false), 0);
    EXPECT_FALSE(display().isFullscreen());
    EXPECT_EQ(window().getSize(), sf::Vector2u(static_cast<unsigned int>(windowed.width),
                                               static_cast<unsigned int>(windowed.height)));
    EXPECT_EQ(window().getPosition(), sf::Vector2i(windowed.left, windowed.top));
    expectTheEnginesSettings("back in a window");
    expectPictureIn(bv::PixelRect{0, 0, windowed.width, windowed.height});
}

TEST_F(FullscreenTest, AStartFullScreenIsASettingThatHolds) {
    display().shutDown();
    ASSERT_EQ(display().setFullscreen(true), 0);
    ASSERT_EQ(display().startUp(), 0);
    EXPECT_TRUE(desktop().isFullscreen());
    const sf::VideoMode screen = sf::VideoMode::getDesktopMode();
    EXPECT_EQ(window().getSize(), sf::Vector2u(screen.width, screen.height));
    display().shutDown();
    ASSERT_EQ(display().startUp(), 0);
    EXPECT_TRUE(desktop().isFullscreen());
    ASSERT_EQ(display().setFullscreen(false), 0);
    EXPECT_FALSE(desktop().isFullscreen());
}

// The game turns F11 into the engine's switch: the window goes full screen
// and back, and no object hears the key.
TEST_F(FullscreenTest, F11SwitchesWhenTheKeyIsTurnedOn) {
    sf::Event press{};
    press.type = sf::Event::KeyPressed;
    press.key.code = sf::Keyboard::F11;
    sf::Event release = press;
    release.type = sf::Event::KeyReleased;

    display().setFullscreenToggleKey(true);
    EXPECT_TRUE(feed(press));
    EXPECT_TRUE(desktop().isFullscreen());
    EXPECT_TRUE(feed(release));
    EXPECT_TRUE(feed(press));
    EXPECT_FALSE(desktop().isFullscreen());
    EXPECT_TRUE(feed(release));
    bv::InputManager::getInstance().getInput();
    EXPECT_FALSE(heardKey(bv::KEY_PRESSED, K::F11));
    EXPECT_FALSE(heardKey(bv::KEY_RELEASED, K::F11));

    display().setFullscreenToggleKey(false);
    feed(press);
    feed(release);
    EXPECT_FALSE(desktop().isFullscreen());
    EXPECT_TRUE(heardKey(bv::KEY_PRESSED, K::F11));
    EXPECT_TRUE(heardKey(bv::KEY_RELEASED, K::F11));
}

} // namespace
