#pragma once
#include <string>

namespace bv {

// What the terminal the game runs in can do, from its terminfo entry
// (ncurses' terminfo database, for the terminal that TERM names) and
// COLORTERM. A terminal whose entry is missing (a TERM from another
// machine, over ssh) is taken to be xterm-like, as nearly every terminal
// is; one that says it cannot move its cursor cannot show the game.
struct TerminalCapabilities {
    // TERM, as the error messages name it.
    std::string name;
    // Whether terminfo knew the terminal.
    bool described = false;
    // Whether the cursor can be moved to any cell (terminfo's cup).
    bool addressable = true;
    // 24-bit colour, from terminfo: its RGB flag, or 2^24 colours.
    bool directColor = false;
    // Clearing fills with the background colour set (bce).
    bool backgroundColorErase = true;
    // The full screen's own buffer (smcup, rmcup) and the cursor hidden and
    // shown again (civis, cnorm).
    std::string enterFullScreen = "\x1b[?1049h";
    std::string leaveFullScreen = "\x1b[?1049l";
    std::string hideCursor = "\x1b[?25l";
    std::string showCursor = "\x1b[?12l\x1b[?25h";

    // Reads the entry of the terminal on `fd` (TERM).
    static TerminalCapabilities load(int fd);
};

} // namespace bv
