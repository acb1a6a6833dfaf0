#include <cstdio>
#include <cstring>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "game/GameAssets.h"
#include "game/HighScoresAside.h"
#include "game/ScreenFlow.h"
#include "selftest/GameTests.h"

namespace {

// Exit status of a refused command line, as the shell's own builtins use.
constexpr int USAGE_ERROR = 2;

const char* const USAGE =
    R"(Usage: brevane [--fullscreen | --terminal] [--help | --version | --test]

An arcade game in a window of character cells: you are an owl on a forest
made anew for every level. Collect the seeds (@), keep clear of the trees (#)
and the poisonous bugs (}{), and take the exit (E) to the next, harder level.
The best ten runs are kept in a high-score table.

Options:
  (none)      play
  --fullscreen
              play full screen (F11 switches to a window and back)
  --terminal  play in this terminal instead of a window (at least 115 x 30;
              no sound); BREVANE_PLATFORM=terminal does the same
  --test      run the built-in self-test instead of the game; the exit
              status is the number of failed checks
  --help      show this help and exit
  --version   show the version and exit

Keys:
  w or space  hop forward one tile (hold to keep hopping)
  a / d       turn left / right
  esc         quit
  F11         full screen or back to a window
  title screen: w/s or the arrow keys and enter, or p (play), c (controls),
  h (high scores), q (quit); after a run that ranks: type three initials
  and press enter

Files:
  Started in its run folder (a folder holding bv-font.ttf, with Resources/
  beside it, such as build/run/), the game reads and writes there only:
    reads   bv-font.ttf, Resources/Sprites/*.sprite, Resources/Sounds/*.wav
    writes  brevane.log (started afresh on each run; a second copy running
            at the same time writes brevane.2.log), highscores.csv (the
            high-score table), highscores.csv.lock (locked while a copy of
            the game saves the table) and highscores.csv.bad (the last table
            a save found lines in that were no rows of it)
  Started elsewhere, it reads them from beside its executable or, when
  installed, from share/games/brevane/ beside its bin/ folder. An installed game
  keeps the table and the log in your folders:
    highscores.csv  in $XDG_DATA_HOME/brevane/  (~/.local/share/brevane/),
                    with its .lock beside it
    brevane.log     in $XDG_STATE_HOME/brevane/ (~/.local/state/brevane/)
  --test  reads the same data and writes in the working directory only:
          brevane.log, gametests_results.txt (checks run and failed), and
          its own highscores.csv, keeping one found there in
          highscores.csv.testbackup while it runs and putting it back at
          the end
)";

const char* const EXIT_STATUS_HELP =
    R"(
Exit status: 0 after play (also when SIGTERM, SIGINT or SIGHUP ended it, as
a quit does), 1 when the game cannot start (the reason is on standard error),
2 for an unknown argument.
)";

// The folder a file goes to, as the help shows it.
std::string shownFolder(const std::string& folder) {
    return folder.empty() || folder == "." ? "the working directory" : folder;
}

// Where this start would read and write, worked out without making anything.
void printThisStart() {
    const bv::FileLocations& locations = bv::FileLocations::getInstance();
    std::printf("  This start:\n"
                "    data from       %s\n"
                "    highscores.csv  in %s\n"
                "    brevane.log     in %s\n",
                shownFolder(locations.getDataFolder()).c_str(),
                shownFolder(locations.getWriteFolderFor(bv::WriteKind::SAVE)).c_str(),
                shownFolder(locations.getWriteFolderFor(bv::WriteKind::STATE)).c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 2 && std::strcmp(argv[1], "--test") == 0) {
        return runGameTests();
    }
    // Every argument is checked before anything starts, so a mistyped one
    // opens no window and leaves the log and the high scores alone. The first
    // of --help and --version is the one answered.
    const char* request = nullptr;
    bool fullscreen = false;
    bool terminal = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0) {
            fullscreen = true;
            continue;
        }
        if (std::strcmp(argv[i], "--terminal") == 0) {
            terminal = true;
            continue;
        }
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "brevane: unknown argument '%s'\nTry 'brevane --help'.\n",
                         argv[i]);
            return USAGE_ERROR;
        }
        if (request == nullptr) {
            request = argv[i];
        }
    }
    if (request != nullptr) {
        if (std::strcmp(request, "--help") == 0) {
            std::fputs(USAGE, stdout);
            printThisStart();
            std::fputs(EXIT_STATUS_HELP, stdout);
        } else {
            std::printf("brevane %s\n", BREVANE_VERSION);
        }
        return 0;
    }

    // F11 is the game's full-screen switch; no key of the game means it.
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    display.setFullscreenToggleKey(true);
    display.setFullscreen(fullscreen);
    display.setWindowIcon("Resources/icon.png");
    bv::GameManager& game = bv::GameManager::getInstance();
    if (terminal && game.setPlatform("terminal") != 0) {
        std::fprintf(stderr, "brevane: this build cannot play in a terminal (it was built "
                             "without ncurses, Debian's libncurses-dev)\n");
        return 1;
    }
    if (game.startUp(false) != 0) {
        bv::LogManager::getInstance().writeLog("Error starting game manager!");
        // The roll-back has already closed the log, so the player would see
        // nothing: say it on standard error too, with the reason.
        std::fprintf(stderr, "Error starting game manager! %s\n", game.getFailedManager().c_str());
        game.shutDown();
        return 1;
    }
    bv::LogManager::getInstance().setFlush(true);
    // Before any screen reads the table: one an interrupted self-test left
    // aside is the player's.
    HighScoresAside::putBackLeftOver();
    loadResources();
    // The world owns the title screen from here on; it hands over to the owl
    // and every run ends with a new one.
    showTitleScreen();
    game.run();
    game.shutDown();
    return 0;
}
