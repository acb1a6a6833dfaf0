/*
 * Checks how window events from SFML become the engine's keyboard and mouse events. The key table
 * tests convert codes in both directions and need no running engine, and one test expects input to
 * refuse to start without a display. The remaining tests build an sf::Event by hand, pass it to
 * the input manager through feed(), and compare what the recorder heard with an expected sequence.
 * The recorder keeps adding to its list, so a test with several steps clears it between them. The
 * managers are singletons shared by the whole process, so their started or stopped state matters
 * to these tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventMouse.h"
#include "engine/InputManager.h"
#include "tests/common/DesktopFixture.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

namespace K = bv::Keyboard;
using SF = sf::Keyboard;

// Takes a plain int so that the tests can also pass values that name no SFML key, such as 101 or
// -2.
K::Key toEngine(int sfKey) {
    return bv::SFKeycodeToBrevaneKeycode(static_cast<SF::Key>(sfKey));
}
// Returns an int so that results can be compared with bare numbers such as -1, the value of
// SF::Unknown.
int toSf(int engineKey) {
    return static_cast<int>(bv::BrevaneKeycodeToSFKeycode(static_cast<K::Key>(engineKey)));
}

// Two window keys share one engine key here: Divide and Slash both give SLASH. Keys without an
// engine counterpart, and numbers outside SFML's range of -1 to 100, must give UNDEFINED_KEY.
TEST(KeyTableTest, WindowKeysToEngineKeys) {
    const std::pair<int, K::Key> cases[] = {
        {SF::Unknown, K::UNDEFINED_KEY},
        {SF::A, K::A},
        {SF::W, K::W},
        {SF::Z, K::Z},
        {SF::Num1, K::NUM1},
        {SF::Num9, K::NUM9},
        {SF::Num0, K::NUM0},
        {SF::Numpad0, K::NUMPAD0},
        {SF::Numpad9, K::NUMPAD9},
        {SF::Divide, K::SLASH},
        {SF::Slash, K::SLASH},
        {SF::LSystem, K::UNDEFINED_KEY},
        {SF::RSystem, K::UNDEFINED_KEY},
        {SF::Menu, K::UNDEFINED_KEY},
        {SF::F13, K::UNDEFINED_KEY},
        {SF::F14, K::UNDEFINED_KEY},
        {SF::F15, K::UNDEFINED_KEY},
        {SF::F1, K::F1},
        {SF::F12, K::F12},
        {SF::Escape, K::ESCAPE},
        {SF::Space, K::SPACE},
        {SF::Enter, K::ENTER},
        {SF::Tilde, K::GRAVE},
        {SF::Quote, K::APOSTROPHE},
        {SF::Hyphen, K::HYPHEN},
        {SF::Pause, K::PAUSE},
        {SF::LControl, K::L_CONTROL},
        {SF::RAlt, K::R_ALT},
        {SF::Left, K::LEFT},
        {SF::Down, K::DOWN},
        {SF::Multiply, K::MULTIPLY},
        {SF::Add, K::ADD},
        {SF::Subtract, K::SUBTRACT},
        {SF::Delete, K::DELETE},
        {101, K::UNDEFINED_KEY},
        {-2, K::UNDEFINED_KEY},
        {127, K::UNDEFINED_KEY},
    };
    for (const auto& [sfKey, engineKey] : cases) {
        EXPECT_EQ(toEngine(sfKey), engineKey) << "window key " << sfKey;
    }
    // The comparisons above use the enum's own names and would still pass if its values shifted,
    // so a few numbers are pinned. NUM0 comes after the other digits: NUM1 is 57 and NUM0 is 66,
    // nine further on.
    EXPECT_EQ(K::W, 53);
    EXPECT_EQ(K::NUM1, 57);
    EXPECT_EQ(K::NUM0, 66);
}

TEST(KeyTableTest, TablesAreInversesExceptForDivide) {
    // Every engine key comes back from the window key it names.
    for (int key = -1; key <= 93; ++key) {
        // The undefined key, -1, makes the round trip too, by way of SF::Unknown.
        EXPECT_EQ(static_cast<int>(toEngine(toSf(key))), key) << "engine key " << key;
    }
    // Every window key with an engine key comes back, Divide aside.
    int undefined = 0;
    for (int sfKey = -1; sfKey <= 100; ++sfKey) {
        const K::Key key = toEngine(sfKey);
        if (key == K::UNDEFINED_KEY) {
            ++undefined;
        } else if (sfKey != SF::Divide) {
            // Divide is left out because it becomes SLASH, and SLASH goes back to SF::Slash.
            EXPECT_EQ(toSf(key), sfKey) << "window key " << sfKey;
        }
    }
    // The range -1 to 100 holds 102 window codes. Without these 7, 95 have an engine key, and
    // since Divide and Slash share one, that makes 94 distinct keys: 0 to 93, the range of the
    // first loop.
    EXPECT_EQ(undefined, 7); // Unknown, both system keys, Menu, F13 to F15
    EXPECT_EQ(toSf(K::SLASH), SF::Slash);
    // 94 is one past the last engine key and -2 is one below the undefined key; both must give
    // SF::Unknown.
    EXPECT_EQ(toSf(94), -1);
    EXPECT_EQ(toSf(-2), -1);
    // SF::A is 0 and converts to K::A, yet entry 0 holds the undefined key, so a key's value is
    // not its index in the table.
    EXPECT_EQ(bv::SF_TO_BV_KEYCODE_LUT[0], K::UNDEFINED_KEY);
    EXPECT_EQ(bv::BV_TO_SF_KEYCODE_LUT[0], SF::Unknown);
}

TEST(InputStoppedTest, NeedsTheWindow) {
    // A display left running by an earlier test would make the failure expected below meaningless,
    // so the test stops here in that case.
    ASSERT_FALSE(bv::DisplayManager::getInstance().isStarted());
    EXPECT_EQ(bv::InputManager::getInstance().startUp(), -1);
    EXPECT_FALSE(bv::InputManager::getInstance().isStarted());
    bv::InputManager::getInstance().getInput(); // does nothing, and safely
}

// sf::Event keeps its data in a union and the type says which member is in use, so this suits only
// KeyPressed and KeyReleased.
sf::Event keyEvent(sf::Event::EventType type, SF::Key code) {
    sf::Event event{};
    event.type = type;
    event.key.code = code;
    return event;
}

// Sets no pointer coordinates; the tests expect button events to report (-1, -1) instead of a
// position.
sf::Event buttonEvent(sf::Event::EventType type, sf::Mouse::Button button) {
    sf::Event event{};
    event.type = type;
    event.mouseButton.button = button;
    return event;
}

// For events where only the type matters to the test, such as LostFocus or Closed.
sf::Event plainEvent(sf::Event::EventType type) {
    sf::Event event{};
    event.type = type;
    return event;
}

// Input turned into engine events, fed one window event at a time.
class InputTest : public DesktopFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own empty
    // recorder. It is not deleted here, because the world manager owns it.
    void SetUp() override {
        DesktopFixture::SetUp();
        recorder = new presentation::Recorder({bv::KEYBOARD_EVENT, bv::MSE_EVENT});
    }

    // The result tells whether input goes on: true even for an event that is ignored, false once
    // input has stopped, be it before the event or because of it.
    static bool feed(const sf::Event& event) {
        return bv::InputManager::getInstance().handleWindowEvent(event);
    }

    // Reduces the recorded events to pairs so that one comparison covers their number, order and
    // content. Type and position are dropped, so tests that care about them check them separately.
    std::vector<std::pair<int, int>> actionsAndCodes() const {
        std::vector<std::pair<int, int>> out;
        for (const presentation::Heard& heard : recorder->events) {
            out.emplace_back(heard.action, heard.code);
        }
        return out;
    }

    presentation::Recorder* recorder = nullptr; // owned by the world manager
};

TEST_F(InputTest, KeysArriveAsEngineKeys) {
    EXPECT_TRUE(feed(keyEvent(sf::Event::KeyPressed, SF::W)));
    EXPECT_TRUE(feed(keyEvent(sf::Event::KeyReleased, SF::W)));
    EXPECT_TRUE(feed(keyEvent(sf::Event::KeyPressed, SF::Divide)));
    EXPECT_TRUE(feed(keyEvent(sf::Event::KeyPressed, SF::F14)));
    // A key the engine does not know is still reported: F14 arrives as a press of UNDEFINED_KEY
    // instead of being dropped.
    const std::vector<std::pair<int, int>> expected = {
        {bv::KEY_PRESSED, K::W},
        {bv::KEY_RELEASED, K::W},
        {bv::KEY_PRESSED, K::SLASH},
        {bv::KEY_PRESSED, K::UNDEFINED_KEY},
    };
    EXPECT_EQ(actionsAndCodes(), expected);
    for (const presentation::Heard& heard : recorder->events) {
        EXPECT_EQ(heard.type, bv::KEYBOARD_EVENT);
    }
}

TEST_F(InputTest, QuickPressAndReleaseIsAClick) {
    const std::pair<sf::Mouse::Button, bv::Mouse::Button> buttons[] = {
        {sf::Mouse::Left, bv::Mouse::LEFT},
        {sf::Mouse::Right, bv::Mouse::RIGHT},
        {sf::Mouse::Middle, bv::Mouse::MIDDLE},
        {sf::Mouse::XButton1, bv::Mouse::UNDEFINED_MOUSE_BUTTON},
    };
    for (const auto& [sfButton, button] : buttons) {
        SCOPED_TRACE(button);
        // Without this the second button would be compared against the first one's events as well.
        recorder->events.clear();
        feed(buttonEvent(sf::Event::MouseButtonPressed, sfButton));
        feed(buttonEvent(sf::Event::MouseButtonReleased, sfButton));
        // The click is sent between the press and the release, so a handler hears it before the
        // button counts as released. A button without an engine name, XButton1, clicks in the same
        // way.
        const std::vector<std::pair<int, int>> expected = {
            {bv::MOUSE_PRESSED, button},
            {bv::MOUSE_CLICKED, button},
            {bv::MOUSE_RELEASED, button},
        };
        EXPECT_EQ(actionsAndCodes(), expected);
        for (const presentation::Heard& heard : recorder->events) {
            EXPECT_EQ(heard.type, bv::MSE_EVENT);
            EXPECT_EQ(heard.position, bv::Vector(-1, -1));
        }
    }
}

TEST_F(InputTest, NoClickAfterTheThresholdFocusLossOrWithoutPress) {
    // Held longer than 198 ms.
    feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    // sleep_for waits at least the time given, so the button is held about 100 ms past the
    // threshold even on a fast machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    // Focus lost in between.
    feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Right));
    feed(plainEvent(sf::Event::LostFocus));
    // The focus loss has already sent this button's release, so this one must add nothing.
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Right));
    // A release with no press before it (the press went to another window).
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Middle));
    // A second release does not click again.
    feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    // Nine events go in and nine come out, though not one for one: the right button's real release
    // is swallowed, and the quick left press and release adds a click. A release that no focus
    // loss has sent before is passed on, even without a press, as for the middle button.
    const std::vector<std::pair<int, int>> expected = {
        {bv::MOUSE_PRESSED, bv::Mouse::LEFT},    {bv::MOUSE_RELEASED, bv::Mouse::LEFT},
        {bv::MOUSE_PRESSED, bv::Mouse::RIGHT},   {bv::MOUSE_RELEASED, bv::Mouse::RIGHT},
        {bv::MOUSE_RELEASED, bv::Mouse::MIDDLE}, {bv::MOUSE_PRESSED, bv::Mouse::LEFT},
        {bv::MOUSE_CLICKED, bv::Mouse::LEFT},    {bv::MOUSE_RELEASED, bv::Mouse::LEFT},
        {bv::MOUSE_RELEASED, bv::Mouse::LEFT},
    };
    EXPECT_EQ(actionsAndCodes(), expected);
}

// A key or button let go while another window has the focus never reaches
// this one: the focus loss releases everything held, and the real release
// that may follow is not sent again.
TEST_F(InputTest, EverythingHeldIsReleasedOnceWhenTheFocusGoes) {
    bv::InputManager& input = bv::InputManager::getInstance();
    feed(keyEvent(sf::Event::KeyPressed, SF::W));
    feed(keyEvent(sf::Event::KeyPressed, SF::A));
    feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    EXPECT_TRUE(input.isKeyDown(K::W));
    EXPECT_TRUE(input.isMouseButtonDown(bv::Mouse::LEFT));
    // Drops the three presses, so that the next comparison sees only what the focus loss sends.
    recorder->events.clear();

    EXPECT_TRUE(feed(plainEvent(sf::Event::LostFocus)));
    // Keys in the engine's key order, then buttons; no click of the button.
    const std::vector<std::pair<int, int>> released = {
        {bv::KEY_RELEASED, K::A}, {bv::KEY_RELEASED, K::W}, {bv::MOUSE_RELEASED, bv::Mouse::LEFT}};
    EXPECT_EQ(actionsAndCodes(), released);
    EXPECT_FALSE(input.isKeyDown(K::W));
    EXPECT_FALSE(input.isMouseButtonDown(bv::Mouse::LEFT));
    recorder->events.clear();

    // The window had the key's real release after all: not sent twice. A
    // second focus loss releases nothing more.
    feed(keyEvent(sf::Event::KeyReleased, SF::W));
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    feed(plainEvent(sf::Event::LostFocus));
    EXPECT_TRUE(recorder->events.empty());

    // A again: pressed anew, so its release counts.
    feed(keyEvent(sf::Event::KeyPressed, SF::A));
    feed(keyEvent(sf::Event::KeyReleased, SF::A));
    // Only a release that a focus loss has already sent is swallowed, and the new press ended that
    // state for A. This repeated release is therefore reported like any other.
    feed(keyEvent(sf::Event::KeyReleased, SF::A));
    const std::vector<std::pair<int, int>> again = {
        {bv::KEY_PRESSED, K::A}, {bv::KEY_RELEASED, K::A}, {bv::KEY_RELEASED, K::A}};
    EXPECT_EQ(actionsAndCodes(), again);
}

TEST_F(InputTest, MovesAreReportedInCells) {
    sf::Event move{};
    move.type = sf::Event::MouseMoved;
    move.mouseMove.x = 32;
    move.mouseMove.y = 64;
    EXPECT_TRUE(feed(move));
    ASSERT_EQ(recorder->events.size(), 1u);
    const presentation::Heard& heard = recorder->events[0];
    EXPECT_EQ(heard.action, bv::MOUSE_MOVED);
    EXPECT_EQ(heard.code, bv::Mouse::UNDEFINED_MOUSE_BUTTON);
    EXPECT_EQ(heard.position, bv::pixelsToSpaces(bv::Vector(32, 64)));
    // Fixed numbers back up the comparison above, which would pass even if pixelsToSpaces() itself
    // changed. A cell is 12.8 by 32 pixels, so 32 / 12.8 gives 2.5 and 64 / 32 gives 2; the
    // fraction is kept, not rounded to a whole cell.
    EXPECT_EQ(heard.position, bv::Vector(2.5f, 2.0f));
}

TEST_F(InputTest, OtherWindowEventsAreIgnored) {
    for (sf::Event::EventType type :
         {sf::Event::Resized, sf::Event::GainedFocus, sf::Event::TextEntered,
          sf::Event::MouseWheelScrolled, sf::Event::MouseEntered, sf::Event::JoystickMoved}) {
        // Ignoring an event must not look like a stop, so the result is still true.
        EXPECT_TRUE(feed(plainEvent(type)));
    }
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(InputTest, ClosingTheWindowShutsTheEngineDown) {
    // Closing is handled inside this one call: by the time it returns false, the input, display
    // and game managers have all stopped.
    EXPECT_FALSE(feed(plainEvent(sf::Event::Closed)));
    EXPECT_FALSE(bv::InputManager::getInstance().isStarted());
    EXPECT_FALSE(bv::DisplayManager::getInstance().isStarted());
    EXPECT_FALSE(bv::GameManager::getInstance().isStarted());
    bv::InputManager::getInstance().getInput(); // stopped: nothing happens
}

TEST_F(InputTest, AHandlerThatShutsTheEngineDownEndsTheFrameInput) {
    // The shutdown happens while the key event is still being delivered, so handleWindowEvent()
    // has to notice on return from the handler that the engine is gone and report false.
    recorder->onEvent = [](const presentation::Heard&) {
        bv::GameManager::getInstance().shutDown();
    };
    EXPECT_FALSE(feed(keyEvent(sf::Event::KeyPressed, SF::Escape)));
    EXPECT_FALSE(bv::DisplayManager::getInstance().isStarted());
}

TEST_F(InputTest, RestartTurnsClickTrackingBackOn) {
    bv::InputManager& input = bv::InputManager::getInstance();
    input.shutDown();
    EXPECT_FALSE(input.isStarted());
    // Only input is stopped here. The event is refused with false and the recorder hears nothing.
    EXPECT_FALSE(feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left)));
    EXPECT_TRUE(recorder->events.empty());
    ASSERT_EQ(input.startUp(), 0);
    // Starting twice is an error, not a harmless repeat.
    EXPECT_EQ(input.startUp(), -1);
    feed(buttonEvent(sf::Event::MouseButtonPressed, sf::Mouse::Left));
    feed(buttonEvent(sf::Event::MouseButtonReleased, sf::Mouse::Left));
    // Press, click and release make three events, which puts the click at index 1. The count is
    // asserted first because a missing click would leave only two.
    ASSERT_EQ(recorder->events.size(), 3u);
    EXPECT_EQ(recorder->events[1].action, bv::MOUSE_CLICKED);
}

} // namespace
