#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What the command line asks for. Every argument is checked before anything
// starts, so a mistyped one opens no window and leaves the log, the table and
// any recording alone.
struct CommandLine {
    // The first of --help and --version given; "" for neither.
    std::string question;
    bool fullscreen = false;
    // --terminal: in the terminal the game was started in.
    bool terminal = false;
    // --seed N, or today's for --daily: the run seed of every run.
    std::optional<std::uint32_t> seed;
    bool daily = false;
    // --record FILE: each recorded run is also written there.
    std::string recordFile;
    // --replay FILE, and --verify or --fast with it.
    std::string replayFile;
    bool verify = false;
    bool fast = false;
};

// Reads the arguments after the program's name: true, or false with the
// message for standard error (naming the argument and pointing to --help).
// --test is not among them: it is the first argument or none.
bool parseCommandLine(int argc, const char* const argv[], CommandLine& line, std::string& error);
