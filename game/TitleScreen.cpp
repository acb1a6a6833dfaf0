#include "game/TitleScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventMouse.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Platform.h"
#include "engine/Recorder.h"
#include "engine/ResourceManager.h"
#include "engine/Sound.h"
#include "engine/WorldManager.h"
#include "game/HighScores.h"
#include "game/ScreenFlow.h"

namespace {

constexpr int MENU_OPTIONS = 4;
constexpr int PLAY = 0;
constexpr int CONTROLS = 1;
constexpr int HIGH_SCORES = 2;
constexpr int QUIT = 3;
constexpr int NO_CHOICE = -1;

const char* const MENU_LABELS[MENU_OPTIONS] = {"[P]lay", "[C]ontrols", "[H]igh scores", "[Q]uit"};

// Raw strings, so every backslash is drawn as it stands.
const char* const OWL_ART[] = {
    R"art(__________-------____                 ____-------__________)art",
    R"art(\------____-------___--__---------__--___-------____------/)art",
    R"art( \//////// / / / / / \   _-------_   / \ \ \ \ \ \\\\\\\\/)art",
    R"art(   \////-/-/------/_/_| /___   ___\ |_\_\------\-\-\\\\/)art",
    R"art(     --//// / /  /  //|| (O)\ /(O) ||\\  \  \ \ \\\\--)art",
    R"art(          ---__/  // /| \_  /V\  _/ |\ \\  \__---)art",
    R"art(               -//  / /\_ ------- _/\ \  \\-)art",
    R"art(                 \_/_/ /\---------/\ \_\_/)art",
    R"art(                     ----\   |   /----)art",
    R"art(                          | -|- |)art",
    R"art(                         /   |   \)art",
    R"art(                         ---- \___|)art",
};

// The command line's options, as the controls guide lists them below its
// prompt: one line here for each option the program takes.
struct CommandLineOption {
    const char* option;
    const char* meaning;
};
const CommandLineOption COMMAND_LINE_OPTIONS[] = {
    {"--fullscreen", "play full screen (f11 switches back)"},
    {"--terminal", "play in this terminal, 115 x 30 or more"},
    {"--help", "the keys, the options and the files"},
    {"--version", "the version"},
    {"--test", "run the built-in self-test"},
    {"--seed N", "play runs of seed N"},
    {"--daily", "today's seed, the same for everyone"},
    {"--record FILE", "write each run's recording"},
    {"--replay FILE", "watch a run again (esc stops it)"},
    {"--verify", "with --replay: check it headless"},
};

constexpr int CENTRE_COLUMN = 57;
constexpr int FIRST_OPTION_ROW = 18;
constexpr int OPTION_ROW_STEP = 2;
// A press this far from the centre column, on an option's row or the rows
// around it, lands on that option: a finger is wider than a cell.
constexpr float OPTION_REACH_COLUMNS = 12;
constexpr int ART_COLUMN = 28;
constexpr int ART_FIRST_ROW = 2;
constexpr int GUIDE_COLUMN = 39;
// The options fill two columns from row 25 down to the last row: room for
// ten.
constexpr int OPTIONS_HEADING_ROW = 24;
constexpr int OPTIONS_FIRST_ROW = 25;
constexpr int OPTION_COLUMNS[] = {8, 60};
constexpr int OPTION_NAME_WIDTH = 16;

// Whether the player has a touch screen, and whether the game runs where
// there is no command line (a page), come from outside the game: a recording
// keeps them (on these channels), since the controls guide shows them, and a
// replay elsewhere draws the guide as the recorded run did.
constexpr std::uint32_t TOUCH_SCREEN_CHANNEL = 20;
constexpr std::uint32_t NO_COMMAND_LINE_CHANNEL = 21;
// What touches do, on the guide's free rows between its text and its prompt.
constexpr int TOUCH_GUIDE_ROW = 19;
const char* const TOUCH_GUIDE[] = {
    "on a touch screen: tap to hop, hold to keep hopping, swipe left or right to turn",
    "tap a menu line to choose it; at the initials, tap for the keyboard, enter saves",
};

void playSound(const std::string& label) {
    bv::Sound* sound = bv::ResourceManager::getInstance().getSound(label);
    if (sound != nullptr) {
        sound->play(false);
    }
}

void drawText(int column, int row, const std::string& text, bv::Justification justification,
              bv::Color color) {
    bv::DisplayManager::getInstance().drawString(
        bv::Vector(static_cast<float>(column), static_cast<float>(row)), text, justification, color,
        bv::TOP_ALIGNED);
}

void drawCentred(int row, const std::string& text, bv::Color color) {
    drawText(CENTRE_COLUMN, row, text, bv::CENTER_JUSTIFIED, color);
}

// Below the guide's prompt, where nothing else is drawn.
void drawCommandLineOptions() {
    drawCentred(OPTIONS_HEADING_ROW, "started from a terminal: brevane [option]", bv::WHITE);
    int index = 0;
    for (const CommandLineOption& option : COMMAND_LINE_OPTIONS) {
        std::string line = option.option;
        line.resize(OPTION_NAME_WIDTH, ' ');
        line += option.meaning;
        drawText(OPTION_COLUMNS[index % 2], OPTIONS_FIRST_ROW + index / 2, line, bv::LEFT_JUSTIFIED,
                 bv::WHITE);
        ++index;
    }
}

} // namespace

TitleScreen::TitleScreen()
    : highlight(PLAY), pendingChoice(NO_CHOICE), showingControls(false), showingHighScores(false),
      touchScreen(bv::Recorder::getInstance().happened(
          TOUCH_SCREEN_CHANNEL, bv::InputManager::getInstance().hasTouchScreen())),
      commandLine(!bv::Recorder::getInstance().happened(
          NO_COMMAND_LINE_CHANNEL, bv::currentPlatform().getType() == bv::PlatformType::BROWSER)) {
    setType("TitleScreen");
    setSolidness(bv::SPECTRAL);

    bv::EventManager& events = bv::EventManager::getInstance();
    events.registerEvent(this, bv::KEYBOARD_EVENT);
    events.registerEvent(this, bv::STEP_EVENT);
    // A tap on a menu line comes as a click there, then as space.
    events.registerEvent(this, bv::MSE_EVENT);
}

TitleScreen::~TitleScreen() = default;

int TitleScreen::eventHandler(const bv::Event* event) {
    if (event == nullptr) {
        return 0;
    }
    const std::string type = event->getType();
    if (type == bv::STEP_EVENT) {
        // Choices wait for the step so that the screens are replaced between
        // frames, never in the middle of a keyboard dispatch.
        if (pendingChoice != NO_CHOICE) {
            const int option = pendingChoice;
            pendingChoice = NO_CHOICE;
            carryOut(option);
        }
        return 1;
    }
    if (type == bv::KEYBOARD_EVENT) {
        const auto* keyboard = dynamic_cast<const bv::EventKeyboard*>(event);
        return keyboard != nullptr ? handleKeyboard(*keyboard) : 0;
    }
    if (type == bv::MSE_EVENT) {
        const auto* mouse = dynamic_cast<const bv::EventMouse*>(event);
        return mouse != nullptr ? handleMouse(*mouse) : 0;
    }
    return 0;
}

int TitleScreen::handleMouse(const bv::EventMouse& event) {
    if (event.getMouseAction() == bv::MOUSE_MOVED) {
        pointer = event.getMousePosition();
        return 0;
    }
    if (event.getMouseAction() != bv::MOUSE_PRESSED || event.getMouseButton() != bv::Mouse::LEFT ||
        showingControls || showingHighScores) {
        return 0;
    }
    // Pressed on an option, it is highlighted; the space a tap sends after
    // its click then chooses it, as enter would.
    const int option = optionAt(pointer);
    if (option == NO_CHOICE) {
        return 0;
    }
    if (option != highlight) {
        highlight = option;
        playSound("move");
    }
    return 1;
}

int TitleScreen::optionAt(bv::Vector cell) {
    if (std::fabs(cell.getX() - static_cast<float>(CENTRE_COLUMN)) > OPTION_REACH_COLUMNS) {
        return NO_CHOICE;
    }
    // The option whose row is nearest, from the row above the first to the
    // one below the last.
    const float fromFirst = std::floor(cell.getY()) - static_cast<float>(FIRST_OPTION_ROW);
    if (fromFirst < -1 || fromFirst > (MENU_OPTIONS - 1) * OPTION_ROW_STEP + 1) {
        return NO_CHOICE;
    }
    const int option = static_cast<int>(std::lround(fromFirst / OPTION_ROW_STEP));
    return std::clamp(option, 0, MENU_OPTIONS - 1);
}

int TitleScreen::handleKeyboard(const bv::EventKeyboard& event) {
    if (event.getKeyboardAction() != bv::KEY_PRESSED) {
        return 0;
    }
    if (showingControls || showingHighScores) {
        showingControls = false;
        showingHighScores = false;
        return 1;
    }
    switch (event.getKey()) {
    case bv::Keyboard::SPACE:
    case bv::Keyboard::ENTER:
        pendingChoice = highlight;
        playSound("getseed");
        return 1;
    case bv::Keyboard::W:
    case bv::Keyboard::UP:
        highlight = (highlight + MENU_OPTIONS - 1) % MENU_OPTIONS;
        playSound("move");
        return 1;
    case bv::Keyboard::S:
    case bv::Keyboard::DOWN:
        highlight = (highlight + 1) % MENU_OPTIONS;
        playSound("move");
        return 1;
    case bv::Keyboard::P:
        choose(PLAY);
        return 1;
    case bv::Keyboard::C:
        choose(CONTROLS);
        return 1;
    case bv::Keyboard::H:
        choose(HIGH_SCORES);
        return 1;
    case bv::Keyboard::Q:
    case bv::Keyboard::ESCAPE:
        choose(QUIT);
        return 1;
    default:
        return 0;
    }
}

void TitleScreen::choose(int option) {
    highlight = option;
    pendingChoice = option;
    playSound("getseed");
}

void TitleScreen::carryOut(int option) {
    switch (option) {
    case PLAY:
        startRun();
        bv::WorldManager::getInstance().markForDelete(this);
        break;
    case CONTROLS:
        showingControls = true;
        break;
    case HIGH_SCORES:
        showingHighScores = true;
        break;
    case QUIT:
        bv::GameManager::getInstance().setGameOver(true);
        break;
    default:
        break;
    }
}

int TitleScreen::draw() {
    if (showingControls) {
        drawControls();
    } else if (showingHighScores) {
        drawHighScores();
    } else {
        drawMenu();
    }
    return 0;
}

void TitleScreen::drawMenu() {
    int row = ART_FIRST_ROW;
    for (const char* line : OWL_ART) {
        drawText(ART_COLUMN, row, line, bv::LEFT_JUSTIFIED, bv::WHITE);
        ++row;
    }
    drawCentred(15, "p e l l u n", bv::YELLOW);
    for (int option = 0; option < MENU_OPTIONS; ++option) {
        const int optionRow = FIRST_OPTION_ROW + OPTION_ROW_STEP * option;
        if (option == highlight) {
            drawCentred(optionRow, std::string("> ") + MENU_LABELS[option] + " <", bv::YELLOW);
        } else {
            drawCentred(optionRow, MENU_LABELS[option], bv::WHITE);
        }
    }
    drawCentred(26, "w/s or arrow keys to choose, enter to select", bv::WHITE);
}

void TitleScreen::drawControls() {
    drawCentred(4, "controls", bv::YELLOW);
    drawText(GUIDE_COLUMN, 7, "w or space    hop forward one tile", bv::LEFT_JUSTIFIED, bv::WHITE);
    drawText(GUIDE_COLUMN, 8, "a             turn left", bv::LEFT_JUSTIFIED, bv::WHITE);
    drawText(GUIDE_COLUMN, 9, "d             turn right", bv::LEFT_JUSTIFIED, bv::WHITE);
    drawText(GUIDE_COLUMN, 10, "esc           quit", bv::LEFT_JUSTIFIED, bv::WHITE);
    drawText(GUIDE_COLUMN, 11, "f11           full screen, or back to a window", bv::LEFT_JUSTIFIED,
             bv::WHITE);
    drawCentred(13, "you are the owl (^ > v <), pointing the way you face.", bv::WHITE);
    drawCentred(14, "you can only hop forward one tile, or turn on the spot.", bv::WHITE);
    drawCentred(16,
                "collect the seeds (@) and avoid the trees (#) and poisonous bugs ( }{ ): flying "
                "into either is fatal.",
                bv::WHITE);
    drawCentred(17, "reach the exit (E) to move on to a new forest.", bv::WHITE);
    drawCentred(22, "press any key to return", bv::WHITE);
    // A page has no command line, so it shows none.
    if (commandLine) {
        drawCommandLineOptions();
    }
    if (touchScreen) {
        drawTouchControls();
    }
}

void TitleScreen::drawTouchControls() {
    int row = TOUCH_GUIDE_ROW;
    for (const char* line : TOUCH_GUIDE) {
        drawCentred(row++, line, bv::WHITE);
    }
}

void TitleScreen::drawHighScores() {
    drawCentred(4, "high scores", bv::YELLOW);
    drawCentred(5, "ranked by seeds, then levels, then fastest time", bv::WHITE);
    drawHighScoreTable(8, -1);
    drawCentred(22, "press any key to return", bv::WHITE);
}

int TitleScreen::getHighlight() const {
    return highlight;
}
int TitleScreen::getPendingChoice() const {
    return pendingChoice;
}
bool TitleScreen::isShowingControls() const {
    return showingControls;
}
bool TitleScreen::isShowingHighScores() const {
    return showingHighScores;
}
