#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Music.h"
#include "engine/Object.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/TimerManager.h"
#include "engine/headless/HeadlessPlatform.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

using bv::GameManager;
using bv::HeadlessPlatform;
using bv::PlatformType;
namespace K = bv::Keyboard;

HeadlessPlatform& screen() {
    return HeadlessPlatform::getInstance();
}

// Draws a text at a position, at an altitude, every frame.
class Label : public bv::Object {
public:
    Label(bv::Vector where, std::string text, bv::Color color, int altitude = 2)
        : text(std::move(text)), color(color) {
        setPosition(where);
        setAltitude(altitude);
        setSolidness(bv::SPECTRAL);
    }
    int draw() override {
        return bv::DisplayManager::getInstance().drawString(getPosition(), text, bv::LEFT_JUSTIFIED,
                                                            color, bv::TOP_ALIGNED);
    }

private:
    std::string text;
    bv::Color color;
};

// The whole engine on the headless platform, with no display to be had: the
// environment's DISPLAY is taken away for each test.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("BREVANE_PLATFORM");
        GameManager& game = GameManager::getInstance();
        ASSERT_EQ(game.setPlatform(PlatformType::HEADLESS), 0);
        ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    }
    void TearDown() override {
        GameManager::getInstance().shutDown();
        bv::clearPlatformChoice();
        // Settings that would outlive the test.
        bv::DisplayManager::getInstance().setFullscreenToggleKey(false);
        bv::DisplayManager::getInstance().setFullscreen(false);
    }
    static GameManager& game() { return GameManager::getInstance(); }
};

TEST_F(HeadlessTest, StartsWithoutADisplayAndShowsTheFramesCells) {
    EXPECT_EQ(game().getPlatform(), PlatformType::HEADLESS);
    EXPECT_EQ(bv::DisplayManager::getInstance().getWindow(), nullptr);
    EXPECT_EQ(screen().getColumns(), 115);
    EXPECT_EQ(screen().getRows(), 30);

    new Label(bv::Vector(2, 3), "hello", bv::YELLOW);
    // Drawn later at the same altitude, and at a higher one: the top one shows.
    new Label(bv::Vector(4, 3), "L", bv::RED, 3);
    new Label(bv::Vector(3, 3), "E", bv::GREEN, 1);
    // Positions are rounded to the nearest cell.
    new Label(bv::Vector(10.4f, 5.6f), "x", bv::WHITE);
    // Nothing is on screen before the first frame is shown.
    EXPECT_EQ(screen().getLine(3), std::string(115, ' '));

    ASSERT_EQ(game().runFrames(1), 1);
    EXPECT_EQ(screen().getLine(3).substr(0, 9), "  heLlo  ");
    EXPECT_EQ(screen().getLine(6).substr(8, 4), "  x ");
    EXPECT_EQ(screen().getLines().size(), 30u);
    EXPECT_EQ(screen().getText().size(), 30u * 116u);
    const bv::ScreenCell l = screen().getCell(4, 3);
    EXPECT_EQ(l.character, 'L');
    EXPECT_EQ(l.foreground, 0xFF0000FFu);
    EXPECT_EQ(l.background, 0x000000FFu);
    EXPECT_EQ(screen().getCell(2, 3).foreground,
              bv::DisplayManager::getInstance().getColorValue(bv::YELLOW));
    EXPECT_EQ(screen().getCell(-1, 3).character, ' ');
    EXPECT_EQ(screen().getLine(30), "");
    EXPECT_EQ(screen().getFramesShown(), 1u);
}

TEST_F(HeadlessTest, InjectedInputArrivesAtTheNextFramesInputStep) {
    auto* heard = new presentation::Recorder({bv::KEYBOARD_EVENT, bv::MSE_EVENT});
    screen().pressKey(K::W);
    screen().tapKey(K::ESCAPE);
    screen().moveMouse(bv::Vector(2.5f, 2));
    screen().pressMouseButton(bv::Mouse::LEFT);
    screen().releaseMouseButton(bv::Mouse::LEFT);
    EXPECT_EQ(screen().getPendingInputCount(), 6u);
    EXPECT_TRUE(heard->events.empty());

    game().runFrames(1);
    std::vector<std::pair<int, int>> got;
    for (const presentation::Heard& h : heard->events) {
        got.emplace_back(h.action, h.code);
    }
    // The same engine events a window's input gives, a click included (no
    // time passes within a frame).
    const std::vector<std::pair<int, int>> expected = {
        {bv::KEY_PRESSED, K::W},
        {bv::KEY_PRESSED, K::ESCAPE},
        {bv::KEY_RELEASED, K::ESCAPE},
        {bv::MOUSE_MOVED, bv::Mouse::UNDEFINED_MOUSE_BUTTON},
        {bv::MOUSE_PRESSED, bv::Mouse::LEFT},
        {bv::MOUSE_CLICKED, bv::Mouse::LEFT},
        {bv::MOUSE_RELEASED, bv::Mouse::LEFT},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(heard->events[3].position, bv::Vector(2.5f, 2));
    EXPECT_EQ(screen().getPendingInputCount(), 0u);
    EXPECT_TRUE(bv::InputManager::getInstance().isKeyDown(K::W));

    // Losing the focus lets go of W.
    heard->events.clear();
    screen().loseFocus();
    game().runFrames(1);
    ASSERT_EQ(heard->events.size(), 1u);
    EXPECT_EQ(heard->events[0].action, bv::KEY_RELEASED);
    EXPECT_EQ(heard->events[0].code, K::W);
}

// F11 is a key like any other until the game makes it the full-screen
// switch; then neither its press nor its release reaches an object. The
// switch is a setting that holds across restarts.
TEST_F(HeadlessTest, F11IsTheFullscreenSwitchOnlyWhenTheGameTurnsItOn) {
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    auto keysHeard = [](const presentation::Recorder& recorder) {
        std::vector<std::pair<int, int>> got;
        for (const presentation::Heard& h : recorder.events) {
            got.emplace_back(h.action, h.code);
        }
        return got;
    };
    const std::vector<std::pair<int, int>> f10 = {{bv::KEY_PRESSED, K::F10},
                                                  {bv::KEY_RELEASED, K::F10}};
    const std::vector<std::pair<int, int>> f11 = {{bv::KEY_PRESSED, K::F11},
                                                  {bv::KEY_RELEASED, K::F11}};
    EXPECT_FALSE(display.getFullscreenToggleKey());
    auto* heard = new presentation::Recorder({bv::KEYBOARD_EVENT});
    screen().tapKey(K::F11);
    game().runFrames(1);
    EXPECT_EQ(keysHeard(*heard), f11);
    EXPECT_FALSE(display.isFullscreen());

    display.setFullscreenToggleKey(true);
    game().shutDown();
    ASSERT_EQ(game().startUp(false), 0) << game().getFailedManager();
    EXPECT_TRUE(display.getFullscreenToggleKey());
    heard = new presentation::Recorder({bv::KEYBOARD_EVENT});
    screen().pressKey(K::F11);
    screen().releaseKey(K::F11);
    screen().tapKey(K::F10);
    game().runFrames(1);
    EXPECT_EQ(keysHeard(*heard), f10);
    EXPECT_TRUE(display.isFullscreen());
    EXPECT_FALSE(bv::InputManager::getInstance().isKeyDown(K::F11));
    screen().tapKey(K::F11);
    game().runFrames(1);
    EXPECT_EQ(keysHeard(*heard), f10);
    EXPECT_FALSE(display.isFullscreen());

    display.setFullscreenToggleKey(false);
    heard->events.clear();
    screen().tapKey(K::F11);
    game().runFrames(1);
    EXPECT_EQ(keysHeard(*heard), f11);
    EXPECT_FALSE(display.isFullscreen());
}

TEST_F(HeadlessTest, EachFrameIsAFrameTimeOfEngineTime) {
    bv::Clock clock;
    auto* heard = new presentation::Recorder({bv::TIMER_EVENT});
    // A timer of 100 ms: the timers of the 4th frame see 99 ms, those of
    // the 5th 132 ms.
    ASSERT_EQ(bv::TimerManager::getInstance().addTimer("tick", 100000, false), 0);
    bv::TimerManager::getInstance().getTimer("tick")->start();
    EXPECT_EQ(game().runFrames(4), 4);
    EXPECT_EQ(clock.split(), 4 * 33000);
    EXPECT_TRUE(heard->events.empty());
    game().runFrames(1);
    EXPECT_EQ(heard->events.size(), 1u);
    EXPECT_EQ(clock.split(), 5 * 33000);
    EXPECT_EQ(game().getLastDeltaTime(), 33000);

    // However long the frames' real work, or a pause between them.
    game().runFrames(300);
    EXPECT_EQ(clock.split(), 305 * 33000);
}

TEST_F(HeadlessTest, RunFramesStopsAtTheGameOverOrAClosedWindow) {
    auto* quitter = new presentation::Recorder({bv::KEYBOARD_EVENT});
    quitter->onEvent = [](const presentation::Heard& heard) {
        if (heard.code == K::ESCAPE) {
            GameManager::getInstance().setGameOver(true);
        }
    };
    game().runFrames(2);
    screen().tapKey(K::ESCAPE);
    EXPECT_EQ(game().runFrames(10), 1);
    EXPECT_TRUE(game().getGameOver());
    // The next call clears it, as run() does.
    EXPECT_EQ(game().runFrames(2), 2);

    screen().requestClose();
    EXPECT_EQ(game().runFrames(10), 1);
    EXPECT_FALSE(game().isStarted());
    EXPECT_EQ(game().runFrames(1), -1);
}

TEST_F(HeadlessTest, SoundsAndMusicLoadButNeverPlay) {
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    EXPECT_EQ(resources.loadSound("Resources/Sounds/move.wav", "move"), 0);
    EXPECT_EQ(resources.loadSound("Resources/Sounds/none.wav", "none"), -1);
    EXPECT_EQ(resources.loadMusic("Resources/Sounds/outside.wav", "outside"), 0);
    bv::Sound* sound = resources.getSound("move");
    ASSERT_NE(sound, nullptr);
    sound->play(true);
    sound->stop();
    resources.getMusic("outside")->play(true);
    // The desktop's own stream is not there.
    EXPECT_EQ(resources.getMusic("outside")->getMusic(), nullptr);
}

TEST(HeadlessChoice, SettingsHoldAcrossRestartsAndTheEnvironmentChoosesOtherwise) {
    unsetenv("DISPLAY");
    GameManager& game = GameManager::getInstance();
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    ASSERT_EQ(display.setWindowTitle("snake"), 0);
    EXPECT_EQ(display.setWindowTitle(""), -1);
    ASSERT_EQ(game.setPlatform(PlatformType::HEADLESS), 0);
    EXPECT_EQ(game.setPlatform(PlatformType::BROWSER), -1) << "not in this build";
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
        EXPECT_EQ(game.getPlatform(), PlatformType::HEADLESS);
        EXPECT_EQ(display.getWindowTitle(), "snake");
        EXPECT_EQ(game.setPlatform(PlatformType::DESKTOP), -1) << "not while started";
        game.shutDown();
    }
    display.setWindowTitle(bv::WINDOW_TITLE_DEFAULT);

    // No choice in code: the environment decides, and an unknown name is an
    // error that says what there is.
    bv::clearPlatformChoice();
    setenv("BREVANE_PLATFORM", "headless", 1);
    ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    EXPECT_EQ(game.getPlatform(), PlatformType::HEADLESS);
    game.shutDown();
    setenv("BREVANE_PLATFORM", "console", 1);
    EXPECT_EQ(game.startUp(false), -1);
    // Every platform of the build is named, the build's own first.
    const std::string failure = game.getFailedManager();
    EXPECT_EQ(failure.rfind("DisplayManager failed to start: BREVANE_PLATFORM is 'console', but "
                            "this engine runs on desktop, ",
                            0),
              0u)
        << failure;
    EXPECT_NE(failure.find("headless"), std::string::npos) << failure;
    unsetenv("BREVANE_PLATFORM");
}

// A program that did not choose headless and finds no display fails to
// start as it always did: there is no falling back.
TEST(HeadlessChoice, NoDisplayWithoutChoosingHeadlessFailsToStart) {
    unsetenv("DISPLAY");
    unsetenv("BREVANE_PLATFORM");
    bv::clearPlatformChoice();
    GameManager& game = GameManager::getInstance();
    EXPECT_EQ(game.getPlatform(), PlatformType::DESKTOP);
    EXPECT_EQ(game.startUp(false), -1);
    EXPECT_EQ(game.getFailedManager(), "DisplayManager failed to start: no display to open the "
                                       "window on (DISPLAY is not set)");
}

} // namespace
