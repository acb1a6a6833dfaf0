#include "game/GameOver.h"

#include <cstdio>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventQuit.h"
#include "engine/EventStep.h"
#include "engine/InputManager.h"
#include "engine/LogManager.h"
#include "engine/WorldManager.h"
#include "game/HighScores.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/ScreenFlow.h"

namespace {

// Frames during which keys are ignored, so a key still held from the fatal
// hop does not skip the screen.
constexpr int INPUT_DELAY_FRAMES = 30;
constexpr std::size_t INITIALS_LENGTH = 3;

constexpr int CENTRE_COLUMN = 57;
constexpr int PANEL_COLUMN = 31;
constexpr int PANEL_FIRST_ROW = 2;
constexpr int PANEL_LAST_ROW = 27;
const std::string PANEL_ROW(52, ' ');
const std::string SAVE_FAILED_TEXT = "score not saved: the table could not be written";
// While a slow storage takes the run (a browser's), frames go on.
const std::string SAVING_TEXT = "saving your score...";

// The character a key types into the initials, or 0 for keys that type nothing.
char initialForKey(bv::Keyboard::Key key) {
    if (key >= bv::Keyboard::A && key <= bv::Keyboard::Z) {
        return static_cast<char>('A' + (key - bv::Keyboard::A));
    }
    if (key >= bv::Keyboard::NUM1 && key <= bv::Keyboard::NUM9) {
        return static_cast<char>('1' + (key - bv::Keyboard::NUM1));
    }
    if (key == bv::Keyboard::NUM0) {
        return '0';
    }
    if (key >= bv::Keyboard::NUMPAD0 && key <= bv::Keyboard::NUMPAD9) {
        return static_cast<char>('0' + (key - bv::Keyboard::NUMPAD0));
    }
    return 0;
}

void drawCentred(int row, const std::string& text, bv::Color color) {
    bv::DisplayManager::getInstance().drawString(
        bv::Vector(static_cast<float>(CENTRE_COLUMN), static_cast<float>(row)), text,
        bv::CENTER_JUSTIFIED, color, bv::TOP_ALIGNED);
}

} // namespace

GameOver::GameOver(int runMoves, int runSeeds, int runMaps, double runSeconds)
    : moves(runMoves), seeds(runSeeds), maps(runMaps), seconds(runSeconds), rank(-1),
      awaitingInitials(false), inputDelay(INPUT_DELAY_FRAMES), returnRequested(false),
      saveFailed(false) {
    setType("GameOver");
    setSolidness(bv::SPECTRAL);
    setAltitude(4);

    // Only ranked: the run reaches the file once its initials are entered.
    rank = rankHighScore(runEntry(NO_HIGH_SCORE_NAME));
    awaitingInitials = rank >= 0;

    bv::EventManager& events = bv::EventManager::getInstance();
    events.registerEvent(this, bv::KEYBOARD_EVENT);
    events.registerEvent(this, bv::STEP_EVENT);
    // Closing the game at the initials prompt must not lose the run.
    events.registerEvent(this, bv::QUIT_EVENT);
}

GameOver::~GameOver() {
    bv::InputManager::getInstance().setTextInput(false);
}

int GameOver::eventHandler(const bv::Event* event) {
    if (event == nullptr) {
        return 0;
    }
    const std::string type = event->getType();
    if (type == bv::STEP_EVENT) {
        return handleStep();
    }
    if (type == bv::KEYBOARD_EVENT) {
        const auto* keyboard = dynamic_cast<const bv::EventKeyboard*>(event);
        return keyboard != nullptr ? handleKeyboard(*keyboard) : 0;
    }
    if (type == bv::QUIT_EVENT) {
        return handleQuit();
    }
    return 0;
}

ScoreEntry GameOver::runEntry(const std::string& name) const {
    ScoreEntry entry;
    entry.seeds = seeds;
    entry.levels = maps;
    entry.time = seconds;
    entry.name = name;
    return entry;
}

int GameOver::handleQuit() {
    if (!awaitingInitials) {
        return 0;
    }
    // The run ranked and its initials never came: it is kept as the unnamed
    // row the table already shows for a name it cannot use.
    awaitingInitials = false;
    const HighScoreSave save = saveUnnamedHighScore(runEntry(NO_HIGH_SCORE_NAME));
    rank = save.place;
    saveFailed = save.failed;
    bv::LogManager& log = bv::LogManager::getInstance();
    if (save.place < 0) {
        log.writeLog(
            "high scores: the game closed at the initials prompt; the run no longer ranks");
    } else if (save.failed) {
        log.writeLog("high scores: the game closed at the initials prompt; the run ranked #%d "
                     "but was not saved",
                     save.place + 1);
    } else {
        log.writeLog("high scores: the game closed at the initials prompt; the run was saved "
                     "unnamed at #%d",
                     save.place + 1);
    }
    return 1;
}

void GameOver::takeSaveOutcome() {
    const std::optional<HighScoreSave> save = saving->takeOutcome();
    if (!save) {
        return;
    }
    saving.reset();
    rank = save->place;
    saveFailed = save->failed;
    if (rank >= 0 && !saveFailed) {
        savedRow = save->entry;
        noteRunSaved(save->entry);
    }
}

int GameOver::handleStep() {
    if (inputDelay > 0) {
        --inputDelay;
    }
    if (saving) {
        takeSaveOutcome();
    }
    // A phone brings its keyboard up for the initials at a tap.
    bv::InputManager::getInstance().setTextInput(awaitingInitials && inputDelay <= 0);
    // The switch waits for a step so that the screen is not replaced in the
    // middle of the keyboard dispatch that asked for it.
    if (returnRequested) {
        returnRequested = false;
        endRun();
        bv::WorldManager::getInstance().markForDelete(this);
    }
    return 0;
}

int GameOver::handleKeyboard(const bv::EventKeyboard& event) {
    if (event.getKeyboardAction() != bv::KEY_PRESSED || inputDelay > 0) {
        return 0;
    }
    if (saving) {
        // Nothing to do until the run is saved.
        return 0;
    }
    if (!awaitingInitials) {
        returnRequested = true;
        return 1;
    }
    const bv::Keyboard::Key key = event.getKey();
    const char typed = initialForKey(key);
    if (typed != 0) {
        if (initials.size() < INITIALS_LENGTH) {
            initials += typed;
        }
        return 1;
    }
    if (key == bv::Keyboard::ENTER) {
        if (initials.size() != INITIALS_LENGTH) {
            return 0;
        }
        // The save may take frames (a browser's storage): the screen keeps
        // drawing and takes what it did at a step (takeSaveOutcome).
        awaitingInitials = false;
        saving = std::make_unique<PendingHighScoreSave>(runEntry(initials));
        takeSaveOutcome();
        return 1;
    }
    if (key == bv::Keyboard::BACKSPACE) {
        if (!initials.empty()) {
            initials.pop_back();
        }
        return 1;
    }
    return 0;
}

int GameOver::draw() {
    const bv::DisplayManager& display = bv::DisplayManager::getInstance();
    for (int row = PANEL_FIRST_ROW; row <= PANEL_LAST_ROW; ++row) {
        display.drawString(bv::Vector(static_cast<float>(PANEL_COLUMN), static_cast<float>(row)),
                           PANEL_ROW, bv::LEFT_JUSTIFIED, bv::WHITE, bv::TOP_ALIGNED);
    }

    drawCentred(3, "you died!", bv::RED);
    drawCentred(5, "moves: " + std::to_string(moves), bv::WHITE);
    drawCentred(6, "seeds collected: " + std::to_string(seeds), bv::WHITE);
    drawCentred(7, "maps completed: " + std::to_string(maps), bv::WHITE);
    char timeText[64];
    std::snprintf(timeText, sizeof(timeText), "time: %.1fs", seconds);
    drawCentred(8, timeText, bv::WHITE);
    // The run's seed, so it can be played again (brevane --seed N).
    drawCentred(9, "run seed: " + std::to_string(currentRunSeed()), bv::WHITE);

    if (saveFailed) {
        // Within the panel's 52 columns; the log says why.
        drawCentred(10, SAVE_FAILED_TEXT, bv::RED);
    } else if (rank < 0) {
        drawCentred(10, "next time...", bv::WHITE);
    } else {
        drawCentred(10, "new high score! #" + std::to_string(rank + 1), bv::YELLOW);
    }

    if (awaitingInitials || saving) {
        std::string slots;
        for (std::size_t i = 0; i < INITIALS_LENGTH; ++i) {
            if (i > 0) {
                slots += ' ';
            }
            slots += i < initials.size() ? initials[i] : '_';
        }
        drawCentred(11, "your initials: " + slots, bv::YELLOW);
    }

    drawCentred(12, "high scores", bv::YELLOW);
    // Only a row the file holds is highlighted, found by what it holds.
    if (savedRow) {
        drawHighScoreTable(13, *savedRow);
    } else {
        drawHighScoreTable(13, -1);
    }

    drawCentred(26,
                saving              ? SAVING_TEXT
                : awaitingInitials ? "type, backspace to fix, enter to save"
                                   : "press any key to return to the title screen",
                bv::WHITE);
    return 0;
}

int GameOver::getMoves() const {
    return moves;
}
int GameOver::getSeeds() const {
    return seeds;
}
int GameOver::getMaps() const {
    return maps;
}
double GameOver::getSeconds() const {
    return seconds;
}
int GameOver::getRank() const {
    return rank;
}
bool GameOver::isAwaitingInitials() const {
    return awaitingInitials;
}
std::string GameOver::getInitials() const {
    return initials;
}
int GameOver::getInputDelay() const {
    return inputDelay;
}
bool GameOver::isReturnRequested() const {
    return returnRequested;
}
bool GameOver::hasSaveFailed() const {
    return saveFailed;
}
