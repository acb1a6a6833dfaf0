/*
 * Drives the title screen through a running headless engine and checks its menu, its two views,
 * the controls guide and a whole run from Play to death and back. Input goes in as engine events,
 * by way of the frame helpers or straight to the game manager, and results are read from the
 * title's getters, object counts, the headless screen and the high-score file. A chosen option is
 * only noted as pending when its key arrives; the step event that opens the next frame carries it
 * out. That is why many tests follow a tap with one more frame before they check the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DisplayManager.h"
#include "engine/EventMouse.h"
#include "engine/GameManager.h"
#include "engine/headless/HeadlessPlatform.h"
#include "game/GameOver.h"
#include "game/Hero.h"
#include "game/Levels.h"
#include "game/TitleScreen.h"
#include "game/Tree.h"
#include "tests/game/GameWorld.h"

namespace {

namespace Key = bv::Keyboard;

// Menu positions from top to bottom, as the highlight and the pending choice report them; -1
// stands for no option.
constexpr int PLAY = 0;
constexpr int CONTROLS = 1;
constexpr int HIGH_SCORES = 2;
constexpr int QUIT = 3;

class TitleScreenTest : public GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check a title screen would be created on an engine that failed to start.
        if (HasFatalFailure()) {
            return;
        }
        title = new TitleScreen();
    }

    // A fresh engine with a fresh title screen, for cases that end the run.
    void restart() {
        // The calls stay paired: this TearDown closes the SetUp before the test, and the
        // framework's own TearDown closes the SetUp made here. The fixture object itself lives on,
        // so its step count carries on instead of returning to 0.
        TearDown();
        SetUp();
    }

    // The menu is simply the state in which neither view is open. This reads through the title
    // pointer, so it must not be called once Play has removed the title screen.
    bool onMenu() const { return !title->isShowingControls() && !title->isShowingHighScores(); }

    // For inspection and direct calls; keys reach the title screen through the game manager. It
    // dangles after Play is carried out, so tests that go that far use object counts instead.
    TitleScreen* title = nullptr;
};

TEST_F(TitleScreenTest, StartsOnPlayAndDrawsNothingSolid) {
    EXPECT_EQ(title->getType(), "TitleScreen");
    EXPECT_EQ(title->getSolidness(), bv::SPECTRAL);
    EXPECT_EQ(title->getHighlight(), PLAY);
    EXPECT_EQ(title->getPendingChoice(), -1);
    EXPECT_TRUE(onMenu());
    EXPECT_EQ(title->draw(), 0);
}

TEST_F(TitleScreenTest, UpAndDownMoveTheHighlightAroundTheMenu) {
    const struct {
        std::vector<Key::Key> keys;
        int highlight;
    } cases[] = {
        {{Key::S}, CONTROLS},
        {{Key::DOWN, Key::DOWN}, HIGH_SCORES},
        {{Key::S, Key::W}, PLAY},
        {{Key::W}, QUIT},
        {{Key::UP, Key::UP}, HIGH_SCORES},
        {{Key::S, Key::S, Key::S, Key::S}, PLAY},
        {{Key::W, Key::DOWN}, PLAY},
    };
    // The highlight wraps at both ends: W from 0 gives 3, and four presses of S go 1, 2, 3 and
    // back to 0. A new title screen is enough to reset each case, since moving the highlight
    // leaves nothing pending.
    for (const auto& c : cases) {
        delete title;
        title = new TitleScreen();
        for (Key::Key key : c.keys) {
            tap(key);
        }
        EXPECT_EQ(title->getHighlight(), c.highlight) << "after " << c.keys.size() << " keys";
        EXPECT_EQ(title->getPendingChoice(), -1);
        EXPECT_TRUE(onMenu());
    }
}

TEST_F(TitleScreenTest, ShortcutKeysOpenTheViewsOnTheNextFrame) {
    const struct {
        Key::Key key;
        int option;
    } cases[] = {{Key::C, CONTROLS}, {Key::H, HIGH_SCORES}};
    for (const auto& c : cases) {
        tap(c.key);
        EXPECT_EQ(title->getHighlight(), c.option);
        EXPECT_EQ(title->getPendingChoice(), c.option);
        EXPECT_TRUE(onMenu()) << "carried out at the next step, not in the key's frame";
        frame();
        EXPECT_EQ(title->isShowingControls(), c.option == CONTROLS);
        EXPECT_EQ(title->isShowingHighScores(), c.option == HIGH_SCORES);
        EXPECT_EQ(title->draw(), 0);
        frames(5);
        EXPECT_FALSE(onMenu()) << "the view stays until a key";
        tap(Key::Q); // closes the view, does not quit
        EXPECT_TRUE(onMenu());
        EXPECT_EQ(title->getHighlight(), c.option) << "the highlight stays where it was";
        // Had Q also been taken as a menu choice, it would take effect at this frame's step.
        frame();
        EXPECT_FALSE(bv::GameManager::getInstance().getGameOver());
        EXPECT_TRUE(onMenu());
    }
}

// The guide's own lines stay where they are; the full-screen key joins the
// keys, and the command line's options fill the rows below the prompt.
TEST_F(TitleScreenTest, ControlsGuideAddsFullScreenAndTheOptionsBesideItsOwnLines) {
    title->drawControls();
    // The swap puts the drawn characters on the headless screen, where findText can see them. A
    // normal frame would not do, because endFrame() clears the queued characters.
    ASSERT_EQ(bv::DisplayManager::getInstance().swapBuffers(), 0);
    const bv::HeadlessPlatform& screen = bv::HeadlessPlatform::getInstance();
    const struct {
        std::string text;
        int column;
        int row;
    } lines[] = {
        {"controls", 53, 4},
        {"w or space    hop forward one tile", 39, 7},
        {"esc           quit", 39, 10},
        {"f11           full screen, or back to a window", 39, 11},
        {"you are the owl", 31, 13},
        {"reach the exit (E)", 34, 17},
        {"press any key to return", 46, 22},
        {"--fullscreen    play full screen (f11 switches back)", 8, 25},
        {"--terminal      play in this terminal, 115 x 30 or more", 60, 25},
        {"--help", 8, 26},
        {"--version", 60, 26},
        {"--test", 8, 27},
    };
    for (const auto& line : lines) {
        const bv::CellPosition at = screen.findText(line.text);
        EXPECT_EQ(at.column, line.column) << line.text;
        EXPECT_EQ(at.row, line.row) << line.text;
    }
    // Rows 19 and 20 are among the blank ones here; on a touch screen they hold the extra lines.
    for (int row : {12, 18, 19, 20, 21, 23}) {
        EXPECT_EQ(screen.getLine(row), std::string(115, ' ')) << "row " << row;
    }
}

// On a touch screen the guide says what touches do, on rows of its own
// that leave every line above unchanged.
TEST_F(TitleScreenTest, OnATouchScreenTheGuideSaysWhatTouchesDo) {
    bv::HeadlessPlatform& screen = bv::HeadlessPlatform::getInstance();
    screen.setTouchScreen(true);
    auto* touchTitle = new TitleScreen();
    // The flag is back to false before the guide is drawn, so the touch lines appear only if the
    // title screen took the setting when it was constructed.
    screen.setTouchScreen(false);
    touchTitle->drawControls();
    ASSERT_EQ(bv::DisplayManager::getInstance().swapBuffers(), 0);
    EXPECT_EQ(screen.findText("on a touch screen: tap to hop").row, 19);
    EXPECT_EQ(screen.findText("tap a menu line to choose it").row, 20);
    EXPECT_EQ(screen.findText("reach the exit (E)").row, 17);
    EXPECT_EQ(screen.findText("press any key to return").row, 22);
}

// A tap comes as a click where it was and then space: the click on an option
// highlights it, and space chooses it. Clicks off the options do nothing.
TEST_F(TitleScreenTest, AClickOnAnOptionHighlightsItAndATapChoosesIt) {
    const struct {
        float column;
        float row;
        int highlight;
    } presses[] = {
        {57, 18.5f, PLAY}, {50, 22.2f, HIGH_SCORES}, {66, 24.9f, QUIT},
        {57, 25.5f, QUIT}, {57, 17.1f, PLAY},        {57, 20.0f, CONTROLS},
        {57, 10.0f, -1},   {80, 20.0f, -1},          {57, 26.3f, -1},
    };
    for (const auto& press : presses) {
        // The edges matter here: row 25.5 still belongs to Quit but 26.3 is below the menu, and
        // column 80 misses on row 20, where column 57 hits.
        EXPECT_EQ(TitleScreen::optionAt(bv::Vector(press.column, press.row)), press.highlight)
            << press.column << "," << press.row;
    }

    // Presses and releases are sent with the default position, so the place of a click has to come
    // from the move before it. No frame runs in between, so these events take effect without a
    // step.
    auto mouse = [](bv::EventMouseAction action, bv::Vector at = bv::Vector()) {
        bv::EventMouse event;
        event.setMouseAction(action);
        event.setMouseButton(bv::Mouse::LEFT);
        event.setMousePosition(at);
        bv::GameManager::getInstance().onEvent(&event);
    };
    mouse(bv::MOUSE_MOVED, bv::Vector(57, 22));
    mouse(bv::MOUSE_PRESSED);
    EXPECT_EQ(title->getHighlight(), HIGH_SCORES);
    EXPECT_EQ(title->getPendingChoice(), -1) << "a click alone chooses nothing";
    mouse(bv::MOUSE_MOVED, bv::Vector(57, 20));
    mouse(bv::MOUSE_PRESSED);
    mouse(bv::MOUSE_RELEASED);
    tap(Key::SPACE);
    frame();
    EXPECT_TRUE(title->isShowingControls());
    // In a view a click is nothing; the tap's space closes it.
    mouse(bv::MOUSE_MOVED, bv::Vector(57, 18));
    mouse(bv::MOUSE_PRESSED);
    // Row 18 would be Play on the menu, so an unchanged highlight shows that the view ignored the
    // click.
    EXPECT_EQ(title->getHighlight(), CONTROLS);
    tap(Key::SPACE);
    EXPECT_TRUE(onMenu());
}

TEST_F(TitleScreenTest, EnterCarriesOutTheHighlightedOption) {
    tap(Key::S);
    tap(Key::ENTER);
    frame();
    EXPECT_TRUE(title->isShowingControls());
    tap(Key::UNDEFINED_KEY); // any pressed key closes the view
    EXPECT_TRUE(onMenu());
    // Closing the view left the highlight on 1, so a single S reaches High Scores.
    tap(Key::S);
    tap(Key::SPACE);
    frame();
    EXPECT_TRUE(title->isShowingHighScores());
}

TEST_F(TitleScreenTest, QuitEndsTheGameLoopOnThePress) {
    const struct {
        std::vector<KeyAction> keys;
        bool quits;
    } cases[] = {
        {{{Key::Q, bv::KEY_RELEASED}}, false},
        {{{Key::ESCAPE, bv::KEY_RELEASED}}, false},
        {{{Key::Q}}, true},
        {{{Key::ESCAPE}}, true},
        {{{Key::W}, {Key::ENTER}}, true},
    };
    // Each case needs a fresh engine, since game over stays set once a case has quit. In the last
    // one W wraps from Play up to Quit and Enter chooses it.
    for (const auto& c : cases) {
        restart();
        frame(c.keys);
        EXPECT_FALSE(bv::GameManager::getInstance().getGameOver()) << "not in the key's frame";
        frame();
        EXPECT_EQ(bv::GameManager::getInstance().getGameOver(), c.quits);
    }
}

TEST_F(TitleScreenTest, IgnoresKeysThatAreNotMenuKeys) {
    const KeyAction ignored[] = {
        {Key::X},
        {Key::A},
        {Key::D},
        {Key::NUM1},
        {Key::UNDEFINED_KEY},
        {static_cast<Key::Key>(100)},
        {static_cast<Key::Key>(-50)},
        {Key::P, bv::UNDEFINED_KEYBOARD_ACTION},
        {Key::P, bv::KEY_RELEASED},
        {Key::S, bv::KEY_RELEASED},
    };
    for (const KeyAction& key : ignored) {
        frame({key});
        // A key wrongly taken as a choice would show only at the next step, so a second frame runs
        // before the checks.
        frame();
        EXPECT_EQ(title->getHighlight(), PLAY) << "key " << key.key << " action " << key.action;
        EXPECT_TRUE(onMenu());
        EXPECT_EQ(count("Hero"), 0);
    }
}

TEST_F(TitleScreenTest, OfTwoChoicesInOneFrameOnlyTheLastIsCarriedOut) {
    // Both keys arrive before the next step, so H replaces the pending 1 with 2 and the controls
    // never open.
    frame({{Key::C}, {Key::H}});
    frame();
    EXPECT_FALSE(title->isShowingControls());
    EXPECT_TRUE(title->isShowingHighScores());
    EXPECT_EQ(title->getHighlight(), HIGH_SCORES);

    tap(Key::ESCAPE);
    // H makes 2 pending and highlights it, S moves the highlight to 3, and Enter then replaces the
    // pending 2 with 3.
    frame({{Key::H}, {Key::S}, {Key::ENTER}});
    frame();
    EXPECT_TRUE(onMenu());
    EXPECT_TRUE(bv::GameManager::getInstance().getGameOver()) << "Quit was the last choice";
}

TEST_F(TitleScreenTest, PlayCreatesOneOwlAndOneMapAndCloses) {
    const Key::Key keys[] = {Key::P, Key::SPACE};
    for (Key::Key key : keys) {
        restart();
        // The double press must still give one owl and one map. Space plays because a fresh title
        // screen starts with Play highlighted.
        frame({{key}, {key}});
        EXPECT_EQ(count("Hero"), 0) << "not in the key's frame";
        frame();
        EXPECT_EQ(count("Hero"), 1);
        EXPECT_EQ(count("mapBuilder"), 1);
        EXPECT_EQ(count("TitleScreen"), 0) << "gone at the update of the frame that played";
        frames(3);
        EXPECT_EQ(count("Hero"), 1);
        EXPECT_EQ(count("mapBuilder"), 1);
    }
}

// A whole run: play, fly into a tree, enter initials, back to the title screen, play again.
TEST_F(TitleScreenTest, EveryRunEndsBackAtTheTitleScreen) {
    tap(Key::P);
    frame();
    Hero* owl = newest<Hero>("Hero");
    ASSERT_NE(owl, nullptr);
    // A hand-made forest instead of a generated one.
    clearMap();
    frame();
    owl->setPosition(bv::Vector(40, 12));
    // A hop covers two columns and the owl faces right, so from column 40 the next hop meets this
    // tree.
    new pellun::Tree(bv::Vector(42, 12));
    tap(Key::W);
    EXPECT_EQ(count("GameOver"), 1);
    frame();
    EXPECT_EQ(count("Hero"), 0);

    frames(30);
    for (Key::Key key : {Key::R, Key::U, Key::N, Key::ENTER}) {
        tap(key);
    }
    const std::string saved = readFile(HIGH_SCORE_FILE);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The run's time comes next and varies, so it is left out.
    EXPECT_EQ(saved.rfind("name,seeds,levels,time\nRUN,0,0,", 0), 0u) << saved;
    tap(Key::P); // any key leaves the death screen; it is not a menu choice
    frame();
    EXPECT_EQ(count("GameOver"), 0);
    EXPECT_EQ(count("Tree"), 0);
    // This title screen was made by the game, not by SetUp, so the title member does not point to
    // it. The keys below still reach it through the game manager.
    ASSERT_EQ(count("TitleScreen"), 1);
    EXPECT_EQ(count("Hero"), 0);

    tap(Key::P);
    frame();
    EXPECT_EQ(count("Hero"), 1) << "a new run after dying has exactly one owl";
    EXPECT_EQ(count("TitleScreen"), 0);
    EXPECT_EQ(count("mapBuilder"), 1);
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), saved) << "one death, one saved run";
}

TEST_F(TitleScreenTest, ChooseActsLikeTheShortcut) {
    title->choose(HIGH_SCORES);
    EXPECT_EQ(title->getHighlight(), HIGH_SCORES);
    EXPECT_EQ(title->getPendingChoice(), HIGH_SCORES);
    frame();
    EXPECT_TRUE(title->isShowingHighScores());
    // Called directly, so it acts at once without waiting for a step. Numbers outside 0 to 3 must
    // leave the open view and the game loop as they are.
    title->carryOut(7); // not an option
    title->carryOut(-1);
    EXPECT_TRUE(title->isShowingHighScores());
    EXPECT_FALSE(bv::GameManager::getInstance().getGameOver());
}

} // namespace
