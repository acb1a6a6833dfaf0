/*
 * Turns the program's arguments into a CommandLine in two stages. A loop reads them left to right
 * into a local copy and stops at the first one it cannot use; the checks after it then refuse
 * options that contradict each other, so the order they were typed in does not matter. Each
 * refusal returns false with its message in error.
 */
#include "game/CommandLine.h"

#include <cstring>

#include "game/RunSeed.h"

namespace {

std::string refusal(const std::string& what) {
    return "brevane: " + what + "\nTry 'brevane --help'.\n";
}

} // namespace

bool parseCommandLine(int argc, const char* const argv[], CommandLine& line, std::string& error) {
    CommandLine read;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The options that take a value take the next argument.
        const auto value = [&](std::string& into) {
            // An empty value is refused like a missing one, so an empty recordFile or replayFile
            // can later mean that the option was not given.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = refusal("'" + argument + "' needs a value");
                return false;
            }
            // Advancing i here keeps the loop from reading the value as an option; the value may
            // itself begin with dashes.
            into = argv[++i];
            return true;
        };
        if (argument == "--fullscreen") {
            read.fullscreen = true;
        } else if (argument == "--terminal") {
            read.terminal = true;
        } else if (argument == "--help" || argument == "--version") {
            // The first question wins, but reading goes on, so a bad argument after --help is
            // still refused.
            if (read.question.empty()) {
                read.question = argument;
            }
        } else if (argument == "--seed") {
            std::string text;
            if (!value(text)) {
                return false;
            }
            std::uint32_t seed = 0;
            if (!parseRunSeed(text, seed)) {
                error = refusal("'" + text + "' is not a seed (a whole number from 0 to 4294967295)");
                return false;
            }
            read.seed = seed;
            seedGiven = true;
        } else if (argument == "--daily") {
            read.daily = true;
        } else if (argument == "--record") {
            if (!value(read.recordFile)) {
                return false;
            }
        } else if (argument == "--replay") {
            if (!value(read.replayFile)) {
                return false;
            }
        } else if (argument == "--verify") {
            read.verify = true;
        } else if (argument == "--fast") {
            read.fast = true;
        } else {
            error = refusal("unknown argument '" + argument + "'");
            return false;
        }
    }
    if (read.verify && read.terminal) {
        error = refusal("'--verify' replays headless, '--terminal' in the terminal: choose one");
        return false;
    }
    if (read.verify && read.fast) {
        error = refusal("'--verify' replays headless, '--fast' in the window: choose one");
        return false;
    }
    if (seedGiven && read.daily) {
        error = refusal("'--seed' and '--daily' choose the seed both");
        return false;
    }
    // Both flags cannot be set by this point, so the message names the one that was given.
    if ((read.verify || read.fast) && read.replayFile.empty()) {
        error = refusal(std::string("'") + (read.verify ? "--verify" : "--fast") +
                        "' goes with '--replay FILE'");
        return false;
    }
    if (!read.replayFile.empty() && (seedGiven || read.daily || !read.recordFile.empty())) {
        error = refusal("'--replay' plays a recording as it was: it takes no '--seed', '--daily' "
                        "or '--record'");
        return false;
    }
    // Copied only once every check has passed: a refusal leaves the caller's line as it was.
    line = read;
    return true;
}
