/*
 * Drives the death screen through real frames and key presses and checks what it records, shows
 * and does next. Most tests follow one path: a screen is made for a finished run, its key delay is
 * run out, keys are tapped, and the outcome is read back from the screen's getters, the high-score
 * file or the drawn cells. The file and the engine's singletons are state shared between cases, so
 * loops over several cases remove the old screen, rewrite the file or restart the engine before
 * the next one. Colours are read from the display's queue, while text is read from the headless
 * platform after a buffer swap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/WorldManager.h"
#include "engine/headless/HeadlessPlatform.h"
#include "game/Enemy.h"
#include "game/GameOver.h"
#include "game/Seed.h"
#include "game/TitleScreen.h"
#include "game/Tree.h"
#include "tests/common/FullDisk.h"
#include "tests/game/GameWorld.h"

namespace {

namespace Key = bv::Keyboard;

// A table of ten runs of 11 to 20 seeds, none of which a small run beats.
std::string fullTable() {
    std::string text = "name,seeds,levels,time\n";
    // Counts down so that the rows stand best first. The tenth row has 11 seeds, so a run of 2
    // falls below the whole table.
    for (int seeds = 20; seeds >= 11; --seeds) {
        text += "TST," + std::to_string(seeds) + ",0,1.00\n";
    }
    return text;
}

// The colours hold red, green, blue and alpha from the high byte down, and must equal the queued
// vertex colour exactly, alpha included.
constexpr unsigned int YELLOW_GLYPH = 0xFFFF00FFu;
constexpr unsigned int RED_GLYPH = 0xFF0000FFu;
constexpr unsigned int BACKGROUND = 0x000000FFu;
constexpr std::size_t QUAD = 6; // vertices per quad
// Screen row of the table's first run: a highlight on screen row 15 is table row 1.
constexpr int FIRST_TABLE_ROW = 14;
constexpr int RANK_LINE_ROW = 10;

// The colours of the characters queued on each row since the display was last
// cleared. Every cell queues its background quad, and a character its glyph
// quad after it.
std::map<int, std::set<unsigned int>> glyphColoursByRow() {
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    std::map<int, std::set<unsigned int>> rows;
    // Holds the row of the latest background quad, since a glyph quad is filed under the cell
    // queued just before it. It stays -1 until the first background is met.
    int row = -1;
    // Steps one quad at a time and looks at its first vertex only; the bound keeps an incomplete
    // quad at the end from being read.
    for (std::size_t v = 0; v + QUAD <= display.getQueuedVertexCount(); v += QUAD) {
        const unsigned int colour = display.getQueuedVertexColor(v);
        if (colour == BACKGROUND) {
            // The background quad's top lies a fifth of a cell above the cell's.
            const float top = display.getQueuedVertexPosition(v).getY();
            // Adding back the fifth gives the cell's own top: for row 14 the quad starts at 13.8
            // cell heights, and 13.8 + 0.2 = 14. Rounding rather than truncating keeps a small
            // float error from turning that into 13.
            row = static_cast<int>(std::lround((top + bv::charHeight() / 5) / bv::charHeight()));
        } else {
            rows[row].insert(colour);
        }
    }
    return rows;
}

// The rows of the high-score table drawn in yellow, counted from 0.
std::vector<int> highlightedTableRows() {
    std::vector<int> highlighted;
    // The map is ordered by row, so the result is ascending and can be compared directly with an
    // expected list. One yellow glyph is enough for a row to count.
    for (const auto& [row, colours] : glyphColoursByRow()) {
        if (row >= FIRST_TABLE_ROW && colours.count(YELLOW_GLYPH) > 0) {
            highlighted.push_back(row - FIRST_TABLE_ROW);
        }
    }
    return highlighted;
}

// Adds helpers for a death screen to the game fixture. A screen is handed around as a plain
// pointer, which must not be used once the screen has returned to the title or the engine has been
// closed.
class GameOverTest : public GameWorld {
protected:
    // A death screen whose 30-frame key delay has run out.
    GameOver* readyScreen(int moves, int seeds, int maps, double seconds) {
        auto* screen = new GameOver(moves, seeds, maps, seconds);
        frames(30);
        return screen;
    }

    void type(const std::vector<Key::Key>& keys) {
        // Each tap takes a frame of its own, so the keys arrive one after another and a run of
        // them also moves the game on by that many frames.
        for (Key::Key key : keys) {
            tap(key);
        }
    }

    // The screen's own drawing, alone in the display's queue.
    static void drawAlone(GameOver* screen) {
        // Drops what earlier frames queued, so that other objects' glyphs are not counted as the
        // screen's. Nothing is swapped here: the queue stays readable for the colour checks, and a
        // test that wants the text swaps afterwards.
        bv::DisplayManager::getInstance().clear();
        screen->draw();
    }
};

TEST_F(GameOverTest, CoversEverythingAndTakesNoPartInCollisions) {
    auto* screen = new GameOver(1, 2, 3, 4.0);
    EXPECT_EQ(screen->getType(), "GameOver");
    EXPECT_EQ(screen->getAltitude(), 4);
    EXPECT_EQ(screen->getSolidness(), bv::SPECTRAL);
    EXPECT_EQ(screen->draw(), 0);
}

TEST_F(GameOverTest, KeysDuringTheDelayAreLost) {
    auto* screen = new GameOver(5, 3, 1, 12.34);
    ASSERT_TRUE(screen->isAwaitingInitials()) << "an empty table takes any run";
    // The 29 taps use up frames 1 to 29, so the B below lands on frame 30, the first whose key
    // counts.
    for (int i = 0; i < 29; ++i) {
        tap(Key::A);
    }
    EXPECT_EQ(screen->getInitials(), "");
    tap(Key::B); // the 30th frame after the screen came up
    EXPECT_EQ(screen->getInitials(), "B");
}

TEST_F(GameOverTest, TheInitialsPromptTypesAndFixes) {
    // Covers the edges of the prompt: a fourth character is dropped, backspace on nothing does
    // nothing, numpad digits count as digits, other keys type nothing, and enter with one initial
    // leaves the prompt open.
    const struct {
        std::vector<Key::Key> keys;
        const char* initials;
    } cases[] = {
        {{Key::A, Key::B, Key::C}, "ABC"},
        {{Key::Z, Key::Q, Key::BACKSPACE, Key::M}, "ZM"},
        {{Key::NUM1, Key::NUM9, Key::NUM0}, "190"},
        {{Key::NUMPAD0, Key::NUMPAD5, Key::NUMPAD9}, "059"},
        {{Key::A, Key::B, Key::C, Key::D}, "ABC"},
        {{Key::BACKSPACE, Key::BACKSPACE, Key::K}, "K"},
        {{Key::SPACE, Key::PERIOD, Key::ESCAPE, Key::F1, Key::UNDEFINED_KEY}, ""},
        {{Key::X, Key::ENTER}, "X"},
    };
    for (const auto& c : cases) {
        GameOver* screen = readyScreen(5, 3, 1, 12.34);
        type(c.keys);
        EXPECT_EQ(screen->getInitials(), c.initials);
        EXPECT_TRUE(screen->isAwaitingInitials()) << c.initials;
        EXPECT_FALSE(screen->isReturnRequested()) << c.initials;
        EXPECT_EQ(readFile(HIGH_SCORE_FILE), "") << "nothing is saved before enter";
        // The prompt is still open here, so a screen left behind would go on taking the next
        // case's keys.
        delete screen;
    }
}

TEST_F(GameOverTest, EnterWithThreeInitialsSavesTheRunAndThenAKeyReturns) {
    auto* tree = new pellun::Tree(bv::Vector(20, 5));
    new pellun::Seed();
    new pellun::Enemy();
    // Taken now because the tree will be gone when the id is needed.
    const unsigned long long treeId = tree->getId();

    GameOver* screen = readyScreen(42, 7, 2, 95.546);
    // Ranks count from 0, so 0 is first place and -1 means the run did not make the table.
    EXPECT_EQ(screen->getRank(), 0);
    type({Key::NUM0, Key::NUMPAD7, Key::ENTER});
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), "") << "two initials are refused";
    type({Key::J, Key::ENTER});
    EXPECT_FALSE(screen->isAwaitingInitials());
    EXPECT_EQ(screen->getRank(), 0);
    // The row holds the initials, 7 seeds, 2 maps and the time rounded to two decimals, 95.546 to
    // 95.55. The 42 moves are not part of it.
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), "name,seeds,levels,time\n07J,7,2,95.55\n");
    EXPECT_EQ(screen->draw(), 0);

    // The return waits for the next step.
    tap(Key::SPACE);
    // Read before the next frame, which takes the screen out of the world.
    EXPECT_TRUE(screen->isReturnRequested());
    EXPECT_EQ(count("TitleScreen"), 0);
    frame();
    EXPECT_EQ(count("GameOver"), 0);
    EXPECT_EQ(count("TitleScreen"), 1);
    EXPECT_EQ(count("Tree") + count("Seed") + count("Enemy"), 0) << "the map is cleared";
    const bv::ObjectList left = bv::WorldManager::getInstance().getAllObjects();
    // Compared by id and not by pointer, since a new object may have been given the old tree's
    // memory.
    for (int i = 0; i < left.getCount(); ++i) {
        EXPECT_NE(left[i]->getId(), treeId);
    }
    auto* title = newest<TitleScreen>("TitleScreen");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getHighlight(), 0);
    // A return carried out more than once would show up as further title screens in these frames.
    frames(3);
    EXPECT_EQ(count("TitleScreen"), 1) << "exactly one title screen";
}

TEST_F(GameOverTest, ARunOutsideTheTopTenAsksForNothingAndReturnsOnAnyKey) {
    // Written before the screen is made, so that the run is ranked against it: 2 seeds against a
    // last row of 11 gives -1.
    writeFile(HIGH_SCORE_FILE, fullTable());
    GameOver* screen = readyScreen(3, 2, 0, 8.0);
    EXPECT_EQ(screen->getRank(), -1);
    EXPECT_FALSE(screen->isAwaitingInitials());
    EXPECT_EQ(screen->draw(), 0);
    tap(Key::F5);
    EXPECT_TRUE(screen->isReturnRequested());
    frame();
    EXPECT_EQ(count("GameOver"), 0);
    EXPECT_EQ(count("TitleScreen"), 1);
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), fullTable());
}

TEST_F(GameOverTest, ABadRunRecordsNothing) {
    // One value is negative in each case. The table is empty and would take any valid run, so the
    // rank of -1 can only come from that value.
    const struct {
        int seeds;
        int maps;
        double seconds;
    } cases[] = {{-1, 0, 1.0}, {0, -2, 1.0}, {0, 0, -5.0}};
    for (const auto& c : cases) {
        GameOver* screen = readyScreen(1, c.seeds, c.maps, c.seconds);
        EXPECT_EQ(screen->getRank(), -1);
        EXPECT_FALSE(screen->isAwaitingInitials());
        // With no prompt open, the A already asks for the return and the later taps run the frames
        // that carry it out, so the screen is not touched after this.
        type({Key::A, Key::B, Key::C, Key::ENTER});
        EXPECT_EQ(readFile(HIGH_SCORE_FILE), "");
        frame();
    }
}

TEST_F(GameOverTest, OnlyPressesCountAfterTheDelay) {
    writeFile(HIGH_SCORE_FILE, fullTable());
    GameOver* screen = readyScreen(3, 2, 0, 8.0);
    // The delay is over and there is no prompt, so a press of either key would request the return;
    // a release or an undefined action must not.
    frame({{Key::A, bv::KEY_RELEASED}, {Key::B, bv::UNDEFINED_KEYBOARD_ACTION}});
    EXPECT_FALSE(screen->isReturnRequested());
    EXPECT_EQ(count("GameOver"), 1);
}

TEST_F(GameOverTest, TheSavedRowIsHighlightedWhereverAnotherSaveMovedIt) {
    const struct {
        const char* what;
        std::string fileAfterTheSave;
        std::vector<int> highlighted;
    } cases[] = {
        {"as saved", "", {0}},
        {"moved down by a better run",
         "name,seeds,levels,time\nTOP,99,0,1.00\nJAY,7,2,95.55\n",
         {1}},
        {"a run equal in seeds, levels and time, but another name, is not ours",
         "name,seeds,levels,time\nTOP,99,0,1.00\nKAY,7,2,95.55\nJAY,7,2,95.55\n",
         {2}},
        {"pushed out of the table", fullTable(), {}},
    };
    for (const auto& c : cases) {
        GameOver* screen = readyScreen(42, 7, 2, 95.546);
        type({Key::J, Key::A, Key::Y, Key::ENTER});
        ASSERT_EQ(screen->getRank(), 0) << c.what;
        // An empty text means the file is left as the save wrote it. Otherwise it is replaced with
        // no frame before the draw, so the highlight has to follow the table as it stands when
        // drawn. The run's 95.546 seconds must still match the 95.55 in the file.
        if (!c.fileAfterTheSave.empty()) {
            writeFile(HIGH_SCORE_FILE, c.fileAfterTheSave);
        }
        drawAlone(screen);
        EXPECT_EQ(highlightedTableRows(), c.highlighted) << c.what;
        // The rank line keeps the place won at the save, even when the run has since left the
        // table. A row with no glyphs gives an empty set here, which fails the comparison.
        EXPECT_EQ(glyphColoursByRow()[RANK_LINE_ROW], std::set<unsigned int>{YELLOW_GLYPH})
            << "new high score! #1";
        delete screen;
        // The next case needs an empty table to rank first again; a leftover row of 99 seeds would
        // put its run second.
        std::remove(HIGH_SCORE_FILE.c_str());
    }
}

TEST_F(GameOverTest, AFailedSaveIsShownAsOneAndHighlightsNothing) {
    const std::string table = "name,seeds,levels,time\nOLD,3,1,4.00\n";
    writeFile(HIGH_SCORE_FILE, table);
    GameOver* screen = readyScreen(42, 7, 2, 95.5);
    type({Key::J, Key::A, Key::Y});
    {
        // Lives only for the tap of enter, so the save fails but the writeFile further down works
        // again.
        FullDisk full;
        tap(Key::ENTER);
    }

    EXPECT_TRUE(screen->hasSaveFailed());
    EXPECT_EQ(screen->getRank(), 0) << "the place the run would have taken";
    EXPECT_FALSE(screen->isAwaitingInitials());
    // A failed save must leave the earlier table whole, not cut short or emptied.
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), table);
    drawAlone(screen);
    EXPECT_EQ(highlightedTableRows(), std::vector<int>{});
    EXPECT_EQ(glyphColoursByRow()[RANK_LINE_ROW], std::set<unsigned int>{RED_GLYPH})
        << "\"score not saved: ...\" in place of \"new high score! #1\"";
    // Within the panel's 52 columns, 31 to 82, not over the forest beside it.
    bv::DisplayManager::getInstance().swapBuffers();
    const std::string said = bv::HeadlessPlatform::getInstance().getLine(RANK_LINE_ROW);
    EXPECT_NE(said.find("score not saved"), std::string::npos) << said;
    // The panel's 52 columns run from 31 to 31 + 52 - 1 = 82. Since the screen was drawn alone,
    // the first and last characters on the line are its own.
    EXPECT_GE(said.find_first_not_of(' '), 31u) << said;
    EXPECT_LE(said.find_last_not_of(' '), 82u) << said;

    // The table saved in the meantime by another copy holds the same run: still
    // not ours to highlight, since this screen did not save it.
    writeFile(HIGH_SCORE_FILE, "name,seeds,levels,time\nJAY,7,2,95.50\nOLD,3,1,4.00\n");
    drawAlone(screen);
    EXPECT_EQ(highlightedTableRows(), std::vector<int>{});

    tap(Key::SPACE);
    EXPECT_TRUE(screen->isReturnRequested()) << "any key still returns";
}

// Where the storage takes frames to keep the table (a browser's), the screen
// goes on drawing meanwhile, takes no key, and shows the saved run once the
// storage holds it.
TEST_F(GameOverTest, ASaveTheStorageTakesFramesOverKeepsTheScreenGoing) {
    bv::HeadlessPlatform& headless = bv::HeadlessPlatform::getInstance();
    // Set before the screen is made, so that each storage step of the save takes four frames.
    headless.setSharedStepFrames(4);
    GameOver* screen = readyScreen(42, 7, 2, 95.5);
    type({Key::J, Key::A, Key::Y, Key::ENTER});
    // The prompt closes at enter and not when the file is written, so for a while the run is
    // neither being typed nor saved.
    EXPECT_FALSE(screen->isAwaitingInitials());
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), "") << "the storage has not let the save begin yet";
    tap(Key::SPACE);
    EXPECT_FALSE(screen->isReturnRequested()) << "no key counts while the run is being saved";
    drawAlone(screen);
    bv::DisplayManager::getInstance().swapBuffers();
    EXPECT_NE(headless.getLine(26).find("saving your score..."), std::string::npos)
        << headless.getLine(26);
    EXPECT_NE(headless.getLine(11).find("your initials: J A Y"), std::string::npos);

    // Four frames to bring the table in, four to store it.
    frames(8);
    EXPECT_EQ(readFile(HIGH_SCORE_FILE), "name,seeds,levels,time\nJAY,7,2,95.50\n");
    EXPECT_FALSE(screen->hasSaveFailed());
    EXPECT_EQ(screen->getRank(), 0);
    drawAlone(screen);
    EXPECT_EQ(highlightedTableRows(), std::vector<int>{0});
    tap(Key::SPACE);
    EXPECT_TRUE(screen->isReturnRequested());
    // The platform is a singleton, so the delay would carry over to later tests that expect the
    // file right after enter. Only EXPECTs stand above, so a failed check does not skip this line.
    headless.setSharedStepFrames(0);
}

// Closing the game at the initials prompt, by its window or by a signal,
// keeps the run as the table's unnamed row before the engine stops; the
// initials typed so far were never confirmed. A run already saved, or one
// that does not rank, saves nothing more.
TEST_F(GameOverTest, ClosingTheGameAtTheInitialsPromptKeepsTheRunUnnamed) {
    const std::string table = "name,seeds,levels,time\nOLD,3,1,4.00\n";
    const struct {
        const char* how;
        std::function<void()> close;
    } closes[] = {
        {"the window closes",
         [] {
             bv::PlatformEvent closed;
             closed.type = bv::PlatformEvent::CLOSED;
             bv::InputManager::getInstance().handlePlatformEvent(closed);
         }},
        {"SIGTERM", [] { bv::GameManager::getInstance().closeGame(SIGTERM); }},
    };
    for (const auto& c : closes) {
        SCOPED_TRACE(c.how);
        // The first way of closing leaves the engine stopped, so the second pass has to start it
        // before a screen can be made.
        if (!bv::GameManager::getInstance().isStarted()) {
            ASSERT_EQ(bv::GameManager::getInstance().startUp(false), 0);
        }
        writeFile(HIGH_SCORE_FILE, table);
        GameOver* screen = readyScreen(42, 7, 2, 95.5);
        type({Key::J, Key::A});
        ASSERT_TRUE(screen->isAwaitingInitials());
        // The engine is stopped by the time this returns and no frame follows, so the run must be
        // written during the call. The screen is not read again after it.
        c.close();
        EXPECT_FALSE(bv::GameManager::getInstance().isStarted());
        // The typed "JA" is dropped for "---", and 7 seeds put the unnamed row above the old run's
        // 3.
        EXPECT_EQ(readFile(HIGH_SCORE_FILE),
                  "name,seeds,levels,time\n---,7,2,95.50\nOLD,3,1,4.00\n");
    }

    const struct {
        const char* what;
        std::vector<Key::Key> keys;
        int seeds;
        std::string saved;
    } nothingMore[] = {
        {"a run saved with its initials",
         {Key::J, Key::A, Key::Y, Key::ENTER},
         7,
         "name,seeds,levels,time\nJAY,7,2,95.50\n"},
        {"a run that does not rank", {}, 0, fullTable()},
    };
    for (const auto& c : nothingMore) {
        SCOPED_TRACE(c.what);
        // The engine is stopped at the start of each pass, first by the loop above and then by the
        // close at the end of the pass before.
        ASSERT_EQ(bv::GameManager::getInstance().startUp(false), 0);
        // Zero seeds marks the case that must not rank, so it gets the full table; the other
        // starts from an empty one, where its 7 seeds come first.
        writeFile(HIGH_SCORE_FILE, c.seeds == 0 ? fullTable() : "");
        readyScreen(1, c.seeds, 2, 95.5);
        type(c.keys);
        bv::GameManager::getInstance().closeGame(SIGTERM);
        EXPECT_EQ(readFile(HIGH_SCORE_FILE), c.saved);
    }
    // The last close stopped the engine; starting it again leaves it running, as the test found
    // it.
    ASSERT_EQ(bv::GameManager::getInstance().startUp(false), 0);
}

} // namespace
