/*
 * Turns the command line into a self-test, a help or version text, a replay or the game itself,
 * and into the exit status. main tries them in that order and returns at the first that applies,
 * so a replay never reaches the lines that set the run seed and the recording file. Display and
 * platform settings come earlier, before play() starts the engine. play() brings the engine up and
 * down within one call, which lets main repeat it.
 */
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "engine/DisplayManager.h"
#include "engine/FileLocations.h"
#include "engine/GameManager.h"
#include "engine/LogManager.h"
#include "engine/Recording.h"
#include "game/CommandLine.h"
#include "game/GameAssets.h"
#include "game/HighScoresAside.h"
#include "game/Replay.h"
#include "game/RunRecording.h"
#include "game/RunSeed.h"
#include "game/ScreenFlow.h"
#include "selftest/GameTests.h"

namespace {

// Exit status of a refused command line, as the shell's own builtins use.
constexpr int USAGE_ERROR = 2;

// Ends inside the Files section, so that the indented lines of printThisStart() read on as part of
// it. That is why the exit status text is a string of its own.
const char* const USAGE =
    R"(Usage: brevane [--fullscreen | --terminal] [--seed N | --daily] [--record FILE]
       brevane --replay FILE [--verify | --fast | --terminal]
       brevane --help | --version | --test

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
  --seed N    play every run with run seed N (0 to 4294967295): the same
              forests and bugs as anyone else's run with that seed; the
              death screen shows each run's seed
  --daily     play with today's seed (by the UTC date): everyone gets the
              same forests that day
  --record FILE
              write each run's recording to FILE as well (the table keeps
              the recordings of its runs by itself)
  --replay FILE
              show a recorded run again in the window; esc stops it. At the
              end it prints "verified: seeds S, levels L, time T" when the
              replay went exactly as the recorded run (exit status 0), or
              where it went out of sync (exit status 1)
  --replay FILE --fast
              the same, as fast as the machine goes
  --replay FILE --verify
              replay it headless (no window, display or sound), as fast as it
              goes, and print the same line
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
            the game saves the table), highscores.csv.bad (the last table a
            save found lines in that were no rows of it) and recordings/
            (the recordings of the table's runs)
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

// The raw string opens with a line break, which leaves a blank line after the folders
// printThisStart() prints.
const char* const EXIT_STATUS_HELP =
    R"(
Exit status: 0 after play (also when SIGTERM, SIGINT or SIGHUP ended it, as
a quit does), 1 when the game cannot start (the reason is on standard error)
or a replay went out of sync, 2 for an unknown argument or a recording that
cannot be replayed (missing, damaged, or of another version).
)";

// The folder a file goes to, as the help shows it.
std::string shownFolder(const std::string& folder) {
    // An empty name and "." are worded alike; another folder is shown unchanged.
    return folder.empty() || folder == "." ? "the working directory" : folder;
}

// Where this start would read and write, worked out without making anything.
void printThisStart() {
    const bv::FileLocations& locations = bv::FileLocations::getInstance();
    // The strings shownFolder() returns are temporaries that live until the whole printf call
    // ends, so the c_str() pointers hold while it formats. The table and the log are asked for
    // separately because their folders can differ.
    std::printf("  This start:\n"
                "    data from       %s\n"
                "    highscores.csv  in %s\n"
                "    brevane.log     in %s\n",
                shownFolder(locations.getDataFolder()).c_str(),
                shownFolder(locations.getWriteFolderFor(bv::WriteKind::SAVE)).c_str(),
                shownFolder(locations.getWriteFolderFor(bv::WriteKind::STATE)).c_str());
}

// The game from its title screen until the player quits: 0, or 1 when the
// engine cannot start.
int play() {
    bv::GameManager& game = bv::GameManager::getInstance();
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
    // Must come before the title screen, which looks its sounds up by label and stays silent for
    // one it does not find.
    loadResources();
    // The world owns the title screen from here on; it hands over to the owl
    // and every run ends with a new one.
    showTitleScreen();
    // Quitting from the title screen sets the game over, which ends this call. The engine then
    // goes down before play() returns, so another play() starts it anew.
    game.run();
    game.shutDown();
    return 0;
}

// brevane --replay FILE [--verify]: the recording is checked before
// anything starts.
int replay(const CommandLine& line) {
    bv::Recording recording;
    std::string error;
    // A recording that cannot be loaded ends with status 2, like a refused argument, and
    // replayRecording() is not called.
    if (!loadGameRecording(line.replayFile, recording, error)) {
        std::fprintf(stderr, "brevane: cannot replay %s\n", error.c_str());
        return USAGE_ERROR;
    }
    // Verify is tested first, so it wins if fast is set as well; with neither, the mode is WATCH.
    const ReplayMode mode = line.verify ? ReplayMode::VERIFY
                            : line.fast ? ReplayMode::WATCH_FAST
                                        : ReplayMode::WATCH;
    const ReplayResult result = replayRecording(recording, mode);
    // Three outcomes print their line on standard output, and of these only OUT_OF_SYNC gives 1.
    // NOT_STARTED leaves the switch and reports on standard error, also with 1, so the stream
    // tells these two apart where the status does not.
    switch (result.status) {
    case ReplayResult::VERIFIED:
        std::printf("%s\n", result.line.c_str());
        return 0;
    case ReplayResult::STOPPED:
        std::printf("%s\n", result.line.c_str());
        return 0;
    case ReplayResult::OUT_OF_SYNC:
        std::printf("%s\n", result.line.c_str());
        return 1;
    case ReplayResult::NOT_STARTED:
        break;
    }
    std::fprintf(stderr, "brevane: %s\n", result.line.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // Tested ahead of parseCommandLine(), and only as the first argument: "--test" in second place
    // goes to the parser instead. The count is checked first because argv[1] is null when no
    // argument was given. The result of the tests becomes the exit status.
    if (argc >= 2 && std::strcmp(argv[1], "--test") == 0) {
        return runGameTests();
    }
    CommandLine line;
    std::string error;
    // The message is printed exactly as the parser wrote it; fputs adds no line break.
    if (!parseCommandLine(argc, argv, line, error)) {
        std::fputs(error.c_str(), stderr);
        return USAGE_ERROR;
    }
    if (line.question == "--help") {
        std::fputs(USAGE, stdout);
        printThisStart();
        std::fputs(EXIT_STATUS_HELP, stdout);
        return 0;
    }
    if (line.question == "--version") {
        std::printf("brevane %s\n", BREVANE_VERSION);
        return 0;
    }

    // F11 is the game's full-screen switch; no key of the game means it.
    bv::DisplayManager& display = bv::DisplayManager::getInstance();
    display.setFullscreenToggleKey(true);
    display.setFullscreen(line.fullscreen);
    display.setWindowIcon("Resources/icon.png");
    bv::GameManager& game = bv::GameManager::getInstance();
    // setPlatform() is called only when a terminal was asked for, as && stops at a false left
    // side. This stands ahead of the replay branch, so the choice holds for replays too.
    if (line.terminal && game.setPlatform("terminal") != 0) {
        std::fprintf(stderr, "brevane: this build cannot play in a terminal (it was built "
                             "without ncurses, Debian's libncurses-dev)\n");
        return 1;
    }
    if (!line.replayFile.empty()) {
        return replay(line);
    }
    // The daily seed wins over line.seed, and todaysSeed() is called only for a daily game.
    // Without it, line.seed is passed on as parsed. Set once before the loop, the choice is not
    // renewed when the player starts another game.
    setChosenRunSeed(line.daily ? std::optional<std::uint32_t>(todaysSeed()) : line.seed);
    setRunRecordingFile(line.recordFile);

    // One game, or (in a page, which must not be left dead) another each
    // time the player asks for one.
    do {
        // A failed start ends the program with 1 at once, without asking whether to play again.
        if (play() != 0) {
            return 1;
        }
    } while (bv::currentPlatform().waitToPlayAgain());
    return 0;
}
