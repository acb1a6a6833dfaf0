#include "engine/terminal/TerminalCapabilities.h"

#include <cstdlib>
// ncurses' terminfo layer. term.h defines a macro for every capability
// (columns, lines, ...), so it is included here only, and last.
#include <curses.h>
#include <term.h>

namespace bv {

namespace {

// A string capability of the entry set up, or "" when it has none.
std::string stringCapability(const char* capability) {
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) {
        return "";
    }
    return value;
}

void keepCapability(const char* capability, std::string& kept) {
    const std::string value = stringCapability(capability);
    if (!value.empty()) {
        kept = value;
    }
}

} // namespace

TerminalCapabilities TerminalCapabilities::load(int fd) {
    TerminalCapabilities terminal;
    const char* term = std::getenv("TERM");
    terminal.name = term != nullptr ? term : "";
    int status = 0;
    if (terminal.name.empty() || setupterm(nullptr, fd, &status) != OK) {
        return terminal;
    }
    terminal.described = true;
    terminal.addressable = !stringCapability("cup").empty() && tigetflag("hc") != 1;
    terminal.directColor = tigetflag("RGB") == 1 || tigetnum("colors") >= (1 << 24);
    terminal.backgroundColorErase = tigetflag("bce") == 1;
    keepCapability("smcup", terminal.enterFullScreen);
    keepCapability("rmcup", terminal.leaveFullScreen);
    keepCapability("civis", terminal.hideCursor);
    keepCapability("cnorm", terminal.showCursor);
    del_curterm(cur_term);
    return terminal;
}

} // namespace bv
