#include "engine/QuitSignals.h"

#include <csignal>
#include <signal.h>

namespace bv {

namespace {

constexpr int CAUGHT[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int CAUGHT_COUNT = sizeof(CAUGHT) / sizeof(CAUGHT[0]);

// Written by the handler: only a lock-free atomic type is safe there. The
// signal caught stays noted until catching stops, so that a second one of
// its kind is known as such even while the game is closing.
volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t taken = 0;
struct sigaction previous[CAUGHT_COUNT];
int catchers = 0;

extern "C" void noteQuitSignal(int signal) {
    if (caughtSignal == signal) {
        // Asked twice: the game is stuck in a frame or in closing, and the one
        // who asked gets what the signal does by default.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    caughtSignal = signal;
    taken = 0;
}

} // namespace

void QuitSignals::startCatching() {
    if (catchers++ > 0) {
        return;
    }
    caughtSignal = 0;
    taken = 0;
    struct sigaction action {};
    action.sa_handler = noteQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted, so a read or a wait that the signal interrupts just goes on;
    // the frame loop looks at the signal when the frame ends.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < CAUGHT_COUNT; ++i) {
        sigaction(CAUGHT[i], &action, &previous[i]);
    }
}

void QuitSignals::stopCatching() {
    if (catchers == 0 || --catchers > 0) {
        return;
    }
    for (int i = 0; i < CAUGHT_COUNT; ++i) {
        sigaction(CAUGHT[i], &previous[i], nullptr);
    }
    caughtSignal = 0;
    taken = 0;
}

bool QuitSignals::isCatching() {
    return catchers > 0;
}

int QuitSignals::take() {
    const int signal = pending();
    taken = 1;
    return signal;
}

int QuitSignals::pending() {
    return taken ? 0 : caughtSignal;
}

} // namespace bv
