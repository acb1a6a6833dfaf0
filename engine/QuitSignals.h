#pragma once

namespace bv {

// SIGTERM, SIGINT and SIGHUP as a request to close the game, the same as
// closing its window: the frame loop (GameManager::run) catches them while
// it runs, and its input step turns a caught one into GameManager's
// closeGame, so the objects registered for "bv::quit" hear of it, every
// manager shuts down in order (a platform's closeWindow puts a terminal
// back as it found it, the log writes its end banner) and the program ends
// as after play. Nothing else runs in the signal handler: it only notes the
// signal. A second signal of the same kind while the frame loop still runs
// (a frame that does not end, a close that hangs) ends the program as that
// signal does by default.
//
// A platform that must undo something on the way out (a terminal's modes)
// does it in its closeWindow, which the shut-down calls; one whose own
// waits would keep the frame from ending can ask pending() and end them.
class QuitSignals {
public:
    // Catches the three signals from now on; the dispositions they had are
    // kept and put back by stopCatching. Calls nest.
    static void startCatching();
    static void stopCatching();
    static bool isCatching();
    // The signal caught and not yet taken, or 0; takes it.
    static int take();
    // The signal caught and not yet taken, or 0; leaves it.
    static int pending();
};

} // namespace bv
