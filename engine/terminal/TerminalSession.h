#pragma once
#include <string>

namespace bv {

// The terminal as the game holds it: raw input (no echo, no line editing,
// Ctrl+C and Ctrl+Z as keys), whatever the game sent to set it up, and
// every way back to the terminal as the game found it. Process-wide, as the
// terminal and signals are; one session at a time.
//
// The terminal is put back (`restore`: the bytes that undo the set-up,
// then the saved terminal settings, with input not yet read dropped so no
// held key's repeats spill into the shell):
// - at end(), on the engine's shut-down (a quit, Escape, Ctrl+C, or the
//   CLOSED event the platform reports for SIGTERM, SIGHUP and SIGINT);
// - at exit, if the program exits without shutting the engine down;
// - from the handler of a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT, SIGQUIT, SIGTRAP, SIGSYS), which then raises the signal again
//   with its default action, so the program still dies of it;
// - before the program stops for SIGTSTP (Ctrl+Z), back in raw mode when it
//   continues (takeContinued tells the platform to set the screen up again).
//
// SIGTERM, SIGHUP and SIGINT are only noted (takeCloseRequest), so the game
// ends through the engine, as it does when a window is closed; a handler
// that was installed before for one of them is still called, and one
// installed after keeps its place at end(). A second one before the game
// has ended restores the terminal and ends the program by the signal's
// default action. A signal that was ignored (nohup) stays ignored.
class TerminalSession {
public:
    // Takes the terminal on `inputFd` and `outputFd`: saves its settings,
    // installs the handlers and switches input to raw. 0, or -1 with the
    // reason in `error` and nothing changed.
    static int begin(int inputFd, int outputFd, std::string& error);
    // Sets what restoring writes first (undoing what the game set up on the
    // terminal); the session writes nothing itself.
    static void setRestoreBytes(const std::string& bytes);
    // Writes all of `bytes`; false when the terminal is gone (a hang-up) and
    // from then on, so nothing is lost waiting for it.
    static bool write(const std::string& bytes);
    // Puts the terminal back, uninstalls the handlers and ends the session;
    // harmless when none is running.
    static void end();
    static bool isActive();

    // Whether SIGTERM, SIGHUP or SIGINT arrived since the last call.
    static bool takeCloseRequest();
    // Whether the terminal was resized (SIGWINCH) since the last call.
    static bool takeResize();
    // Whether the program continued after a stop since the last call; raw
    // mode is back, and the set-up bytes must be written again.
    static bool takeContinued();
    // Whether writing failed (the terminal is gone).
    static bool isLost();
};

} // namespace bv
