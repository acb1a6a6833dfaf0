#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"

// The platform layer seen from outside the engine's folders: the platforms a
// build holds, choosing one by name, a platform of a game's own registered
// beside them, and what the core does for every platform.
namespace {

using bv::PlatformEvent;
using bv::PlatformType;
namespace key = bv::Keyboard;

// A platform of the test's own: it draws nothing and hands the engine the
// input the test scripts, through the core's queue.
class ScriptedPlatform : public bv::Platform {
public:
    static ScriptedPlatform& getInstance() {
        static ScriptedPlatform* platform = new ScriptedPlatform();
        return *platform;
    }

    // Queued at the next frame's input step, as a system's input arrives.
    std::vector<PlatformEvent> script;
    int opened = 0;
    int closed = 0;

private:
    ScriptedPlatform() : Platform(PlatformType("scripted")) {}
    int open(const bv::WindowSettings& /*settings*/, std::string& /*error*/) override {
        ++opened;
        return 0;
    }
    void close() override { ++closed; }
    void collectInput() override {
        for (const PlatformEvent& event : script) {
            queueEvent(event);
        }
        script.clear();
    }
    void draw(const bv::FrameBatch& /*batch*/) override {}
    void display() override {}
    void clear(unsigned int /*color*/) override {}
};

// Keeps the keys an object hears.
class KeyListener : public bv::Object {
public:
    KeyListener() { bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT); }
    int eventHandler(const bv::Event* event) override {
        if (const auto* keyboard = dynamic_cast<const bv::EventKeyboard*>(event)) {
            heard.push_back(keyboard->getKeyboardAction() == bv::KEY_PRESSED ? 'p' : 'r');
        }
        return 0;
    }
    std::string heard;
};

class PlatformTest : public ::testing::Test {
protected:
    void TearDown() override {
        bv::GameManager::getInstance().shutDown();
        bv::clearPlatformChoice();
    }
};

TEST_F(PlatformTest, TheBuildHoldsItsPlatformsByName) {
    const std::vector<PlatformType> types = bv::platformsOfThisBuild();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), PlatformType::DESKTOP) << "the build's own comes first";
    EXPECT_EQ(bv::defaultPlatformType(), PlatformType::DESKTOP);
    for (const char* name : {"desktop", "headless", "template"}) {
        EXPECT_NE(std::find(types.begin(), types.end(), PlatformType(name)), types.end()) << name;
        EXPECT_NE(bv::findPlatform(name), nullptr) << name;
    }
    EXPECT_EQ(bv::findPlatform(PlatformType::BROWSER), nullptr) << "the browser build's alone";
    EXPECT_EQ(
        bv::registerPlatform(PlatformType::HEADLESS,
                             []() -> bv::Platform& { return ScriptedPlatform::getInstance(); }),
        -1)
        << "a name is taken once";

    bv::GameManager& game = bv::GameManager::getInstance();
    EXPECT_EQ(game.setPlatform("no such platform"), -1);
    ASSERT_EQ(game.setPlatform("headless"), 0);
    EXPECT_EQ(game.getPlatform(), PlatformType::HEADLESS);
}

// The template, stubbed as it is, runs the whole engine: frames, no input,
// sounds that load and play nothing.
TEST_F(PlatformTest, TheTemplateRunsTheEngine) {
    bv::GameManager& game = bv::GameManager::getInstance();
    ASSERT_EQ(game.setPlatform(PlatformType("template")), 0);
    ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    EXPECT_EQ(game.getPlatform(), PlatformType("template"));
    bv::ResourceManager& resources = bv::ResourceManager::getInstance();
    ASSERT_EQ(resources.loadSound("Resources/Sounds/move.wav", "move"), 0);
    EXPECT_EQ(resources.loadSound("Resources/Sounds/none.wav", "none"), -1);
    resources.getSound("move")->play(false);
    EXPECT_EQ(game.runFrames(3), 3);
    bv::PlatformEvent event;
    EXPECT_FALSE(bv::currentPlatform().pollEvent(event));
}

// The core's queue: events in arrival order, repeated presses dropped
// while key repeat is off (as the input manager has it), and nothing left
// over from one start-up to the next.
TEST_F(PlatformTest, APlatformOfAGamesOwnGetsTheCoresQueueAndItsRepeatFilter) {
    static const bool registered =
        bv::registerPlatform(PlatformType("scripted"), []() -> bv::Platform& {
            return ScriptedPlatform::getInstance();
        }) == 0;
    ASSERT_TRUE(registered);
    ScriptedPlatform& platform = ScriptedPlatform::getInstance();
    bv::GameManager& game = bv::GameManager::getInstance();
    ASSERT_EQ(game.setPlatform("scripted"), 0);
    ASSERT_EQ(game.startUp(false), 0) << game.getFailedManager();
    EXPECT_EQ(platform.opened, 1);
    EXPECT_EQ(platform.getWindowSettings().cellWidth(), 12.8f);
    EXPECT_EQ(platform.getWindowSettings().cellHeight(), 32.0f);

    KeyListener* listener = new KeyListener();
    platform.script = {PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::W),
                       PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::W, true),
                       PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::W, true),
                       PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key::W)};
    game.runFrames(1);
    EXPECT_EQ(listener->heard, "pr") << "repeats dropped: key repeat is off";

    listener->heard.clear();
    platform.setKeyRepeat(true);
    platform.script = {PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::W),
                       PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::W, true),
                       PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key::W)};
    game.runFrames(1);
    EXPECT_EQ(listener->heard, "ppr") << "repeats kept: key repeat is on";

    platform.script = {PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, key::A),
                       PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, key::A)};
    bv::PlatformEvent taken;
    ASSERT_TRUE(platform.pollEvent(taken));
    game.shutDown();
    EXPECT_EQ(platform.closed, 1);
    EXPECT_FALSE(platform.isOpen());
    ASSERT_EQ(game.startUp(false), 0);
    EXPECT_FALSE(platform.pollEvent(taken)) << "the release queued before the shut-down is gone";
    EXPECT_FALSE(platform.getKeyRepeat()) << "the input manager turns it off at every start";
}

} // namespace
