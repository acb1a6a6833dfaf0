#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/EventMouse.h"
#include "engine/InputManager.h"
#include "engine/WindowFit.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

constexpr int PICTURE_WIDTH = 1472;
constexpr int PICTURE_HEIGHT = 960;

std::string describe(const bv::PixelRect& rect) {
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at (" +
           std::to_string(rect.left) + ", " + std::to_string(rect.top) + ")";
}

struct FitCase {
    int desktopWidth;
    int desktopHeight;
    bv::PixelRect window;
};

TEST(WindowFitTest, DesktopSizeGivesTheWindowAndItsPlace) {
    const FitCase cases[] = {
        // Room to spare: the full-size window, centred in both directions.
        {1600, 1400, {64, 220, 1472, 960}},
        {1920, 1080, {224, 60, 1472, 960}},
        {2560, 1440, {544, 240, 1472, 960}},
        // Room for a whole multiple of the picture: the largest such multiple.
        {3840, 2160, {448, 120, 2944, 1920}},
        {5120, 2880, {1088, 480, 2944, 1920}},
        {6016, 3384, {800, 252, 4416, 2880}},
        {7680, 4320, {896, 240, 5888, 3840}},
        {2160, 3840, {344, 1440, 1472, 960}},
        // Exactly twice the picture plus the margins, and a pixel short of it.
        {3008, 2016, {32, 48, 2944, 1920}},
        {3007, 2016, {767, 528, 1472, 960}},
        {3008, 2015, {768, 527, 1472, 960}},
        // Exactly the picture plus the margins, and a pixel short of it.
        {1536, 1056, {32, 48, 1472, 960}},
        {1535, 1056, {43, 55, 1449, 945}},
        {1536, 1055, {43, 55, 1449, 945}},
        // Common laptop screens: the height decides.
        {1366, 768, {177, 54, 1012, 660}},
        {1280, 800, {111, 55, 1058, 690}},
        {1440, 900, {110, 52, 1219, 795}},
        {1536, 864, {181, 49, 1173, 765}},
        // A squarer screen and a portrait one: the width decides.
        {1280, 1024, {42, 122, 1196, 780}},
        {768, 1366, {39, 458, 690, 450}},
        // Too small for the margins: the smallest window of the shape.
        {100, 80, {38, 32, 23, 15}},
        // Smaller than even that: at the origin, never at a negative place.
        {10, 10, {0, 0, 23, 15}},
        // A desktop of unknown size: the full window at the origin.
        {0, 0, {0, 0, 1472, 960}},
        {-5, 768, {0, 0, 1472, 960}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktopWidth) + "x" + std::to_string(c.desktopHeight));
        const bv::PixelRect window =
            bv::fitWindowToDesktop(c.desktopWidth, c.desktopHeight, PICTURE_WIDTH, PICTURE_HEIGHT);
        EXPECT_EQ(window, c.window) << describe(window);
    }
}

// Every desktop from tiny to very large: the window keeps the picture's
// exact shape; with room for the picture it is the largest whole multiple of
// it that fits, otherwise the largest multiple of the shape that fits (the
// smallest shape where none does); it sits centred at no negative position.
TEST(WindowFitTest, EveryDesktopGetsTheLargestFittingWindowOfTheShape) {
    for (int desktopWidth = 40; desktopWidth <= 4000; desktopWidth += 7) {
        for (int desktopHeight = 40; desktopHeight <= 3000; desktopHeight += 11) {
            const bv::PixelRect w =
                bv::fitWindowToDesktop(desktopWidth, desktopHeight, PICTURE_WIDTH, PICTURE_HEIGHT);
            const int roomWidth = desktopWidth - bv::DESKTOP_MARGIN_HORIZONTAL;
            const int roomHeight = desktopHeight - bv::DESKTOP_MARGIN_VERTICAL;
            const bool fits = w.width <= roomWidth && w.height <= roomHeight;
            const bool wholeMultiple = w.width % PICTURE_WIDTH == 0 &&
                                       w.width / PICTURE_WIDTH == w.height / PICTURE_HEIGHT;
            const bool nextFits = wholeMultiple
                                      ? w.width + PICTURE_WIDTH <= roomWidth &&
                                            w.height + PICTURE_HEIGHT <= roomHeight
                                      : w.width + 23 <= roomWidth && w.height + 15 <= roomHeight;
            const bool roomForPicture = PICTURE_WIDTH <= roomWidth && PICTURE_HEIGHT <= roomHeight;
            const bool ok = w.width * 15 == w.height * 23 && wholeMultiple == roomForPicture &&
                            (fits || w.width == 23) && !nextFits && w.left >= 0 && w.top >= 0 &&
                            w.left == std::max(0, (desktopWidth - w.width) / 2) &&
                            w.top == std::max(0, (desktopHeight - w.height) / 2);
            ASSERT_TRUE(ok) << desktopWidth << "x" << desktopHeight << ": " << describe(w);
        }
    }
}

struct LetterboxCase {
    int windowWidth;
    int windowHeight;
    bv::PixelRect picture;
};

TEST(WindowFitTest, LetterboxScalesEvenlyWithBarsOnTheLongSide) {
    const LetterboxCase cases[] = {
        // The picture's own shape fills the window.
        {1472, 960, {0, 0, 1472, 960}},
        {1012, 660, {0, 0, 1012, 660}},
        {2944, 1920, {0, 0, 2944, 1920}},
        // Wider: bars left and right.
        {2944, 960, {736, 0, 1472, 960}},
        {1300, 500, {266, 0, 767, 500}},
        {1013, 660, {0, 0, 1012, 660}},
        // Taller: bars above and below.
        {1472, 1920, {0, 480, 1472, 960}},
        {600, 700, {0, 154, 600, 391}},
        // A window without area (minimised) gives what there is.
        {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 0, 0}},
        {0, 500, {0, 0, 0, 500}},
        {-3, 10, {0, 0, 0, 10}},
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight));
        const bv::PixelRect picture =
            bv::letterboxViewport(c.windowWidth, c.windowHeight, PICTURE_WIDTH, PICTURE_HEIGHT);
        EXPECT_EQ(picture, c.picture) << describe(picture);
    }
}

// The window on the test's display, as the display manager made it.
class WindowPlacementTest : public DesktopFixture {
protected:
    sf::RenderWindow& window() { return *bv::DisplayManager::getInstance().getWindow(); }

    // Resizes the window as a player would and lets the input manager see it.
    void resizeTo(unsigned int width, unsigned int height) {
        window().setSize(sf::Vector2u(width, height));
        sf::Event resized{};
        resized.type = sf::Event::Resized;
        resized.size.width = width;
        resized.size.height = height;
        ASSERT_TRUE(bv::InputManager::getInstance().handleWindowEvent(resized));
    }

    bv::Vector cellUnderPointer(int x, int y) {
        recorder->events.clear();
        sf::Event move{};
        move.type = sf::Event::MouseMoved;
        move.mouseMove.x = x;
        move.mouseMove.y = y;
        bv::InputManager::getInstance().handleWindowEvent(move);
        return recorder->events.empty() ? bv::Vector(-999, -999) : recorder->events.back().position;
    }

    void SetUp() override {
        DesktopFixture::SetUp();
        recorder = new presentation::Recorder({bv::MSE_EVENT});
    }

    presentation::Recorder* recorder = nullptr; // owned by the world manager
};

TEST_F(WindowPlacementTest, StartsAtTheSizeAndPlaceFittedToTheDesktop) {
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    const bv::PixelRect expected =
        bv::fitWindowToDesktop(static_cast<int>(desktop.width), static_cast<int>(desktop.height),
                               PICTURE_WIDTH, PICTURE_HEIGHT);
    EXPECT_EQ(window().getSize(), sf::Vector2u(static_cast<unsigned int>(expected.width),
                                               static_cast<unsigned int>(expected.height)));
    EXPECT_EQ(window().getPosition(), sf::Vector2i(expected.left, expected.top));
    // The game draws in the picture's pixels whatever the window's size.
    EXPECT_EQ(window().getView().getSize(), sf::Vector2f(PICTURE_WIDTH, PICTURE_HEIGHT));
    EXPECT_EQ(bv::DisplayManager::getInstance().getHorizontalPixels(), PICTURE_WIDTH);
    EXPECT_EQ(bv::DisplayManager::getInstance().getVerticalPixels(), PICTURE_HEIGHT);
}

struct PointerCase {
    unsigned int windowWidth;
    unsigned int windowHeight;
    int x;
    int y;
    float column;
    float row;
};

TEST_F(WindowPlacementTest, PointerFindsItsCellInAResizedWindow) {
    const PointerCase cases[] = {
        // The picture's own size: one window pixel is one picture pixel.
        {1472, 960, 32, 64, 2.5f, 2.0f},
        {1472, 960, 1471, 959, 114.921875f, 29.96875f},
        // Half the size: every window pixel covers two.
        {736, 480, 16, 32, 2.5f, 2.0f},
        {736, 480, 368, 240, 57.5f, 15.0f},
        // Twice as wide: the picture starts 736 pixels in; the bar on its
        // left lies off the grid.
        {2944, 960, 736 + 32, 64, 2.5f, 2.0f},
        {2944, 960, 736, 0, 0.0f, 0.0f},
        {2944, 960, 0, 0, -57.5f, 0.0f},
        // Twice as tall: the picture starts 480 pixels down.
        {1472, 1920, 128, 480 + 64, 10.0f, 2.0f},
        {1472, 1920, 128, 0, 10.0f, -15.0f},
        // Wider and smaller: the picture is 767 x 500 pixels at x = 266.
        {1300, 500, 266 + 100, 250, 100 * 1472.0f / 767 / 12.8f, 15.0f},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) +
                     " pointer at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        resizeTo(c.windowWidth, c.windowHeight);
        const bv::Vector cell = cellUnderPointer(c.x, c.y);
        EXPECT_NEAR(cell.getX(), c.column, 0.01f);
        EXPECT_NEAR(cell.getY(), c.row, 0.01f);
    }
}

TEST_F(WindowPlacementTest, ResizingChangesOnlyTheViewport) {
    resizeTo(2944, 960);
    EXPECT_EQ(window().getView().getSize(), sf::Vector2f(PICTURE_WIDTH, PICTURE_HEIGHT));
    EXPECT_EQ(window().getViewport(window().getView()), sf::IntRect(736, 0, 1472, 960));
    EXPECT_EQ(bv::DisplayManager::getInstance().getHorizontalPixels(), PICTURE_WIDTH);
    EXPECT_FLOAT_EQ(bv::charWidth(), 12.8f);
    EXPECT_FLOAT_EQ(bv::charHeight(), 32.0f);
    resizeTo(600, 700);
    EXPECT_EQ(window().getViewport(window().getView()), sf::IntRect(0, 154, 600, 391));
    EXPECT_EQ(window().getView().getSize(), sf::Vector2f(PICTURE_WIDTH, PICTURE_HEIGHT));
}

TEST(WindowStoppedTest, FittingNeedsAStartedDisplay) {
    EXPECT_EQ(bv::DisplayManager::getInstance().fitViewToWindow(), -1);
}

} // namespace
