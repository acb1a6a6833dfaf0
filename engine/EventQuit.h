#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string QUIT_EVENT = "bv::quit";

// Sent to the objects registered for "bv::quit" when the game is closed
// from outside rather than quit from within: its window closed, or the
// program asked to stop by a signal (SIGTERM, SIGINT, SIGHUP). The engine
// shuts down right after it, so this is a handler's last chance to keep
// what the player did (a run waiting for its initials, say). A game's own
// quit (setGameOver) sends none: the game decided that itself.
class EventQuit : public Event {
public:
    // `signal` is the signal that asked, 0 for a closed window.
    explicit EventQuit(int signal = 0);
    int getSignal() const;

private:
    int signal;
};

} // namespace bv
