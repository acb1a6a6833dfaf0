#include "engine/terminal/TerminalSession.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bv {

namespace {

// Everything a signal handler reads is set up before the handlers are
// installed and is not changed while they are, except the flags below.
struct SessionState {
    int inputFd = -1;
    int outputFd = -1;
    termios saved{};
    termios raw{};
    char restoreBytes[256] = {};
    std::size_t restoreLength = 0;
};

SessionState session;
std::atomic<bool> active{false};
std::atomic<bool> lost{false};
// Close signals seen this session, and whether one is waiting to be taken.
volatile std::sig_atomic_t closeRequests = 0;
volatile std::sig_atomic_t closePending = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int CLOSE_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int NOTE_SIGNALS[] = {SIGWINCH, SIGCONT, SIGTSTP};

struct sigaction previousActions[NSIG];
bool installed[NSIG];
void (*installedHandlers[NSIG])(int);

// Async-signal-safe: write and tcsetattr only.
void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

void restoreTerminal(int flushMode) {
    writeAll(session.outputFd, session.restoreBytes, session.restoreLength);
    tcsetattr(session.inputFd, flushMode, &session.saved);
}

// Puts the terminal back and raises the signal again, for the handler that
// was there before (the default action, or a sanitizer's report, say).
void dieOf(int signal, bool previousHandler) {
    if (active.exchange(false)) {
        restoreTerminal(TCSANOW);
    }
    if (previousHandler && installed[signal]) {
        sigaction(signal, &previousActions[signal], nullptr);
    } else {
        std::signal(signal, SIG_DFL);
    }
    std::raise(signal);
}

void onCrash(int signal) {
    const int saved = errno;
    dieOf(signal, true);
    errno = saved;
}

void onClose(int signal) {
    const int saved = errno;
    if (closeRequests > 0) {
        // The first did not end the game: end it now.
        dieOf(signal, false);
        errno = saved;
        return;
    }
    closeRequests = 1;
    closePending = 1;
    const struct sigaction& previous = previousActions[signal];
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
        previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr) {
        previous.sa_handler(signal);
    }
    errno = saved;
}

void onNote(int signal) {
    const int saved = errno;
    if (signal == SIGWINCH) {
        resized = 1;
    } else if (signal == SIGTSTP) {
        // Stopped, by the signal's own default action, with the terminal as
        // it was found; taken again when the program goes on. (A process
        // group with no shell to continue it is not stopped at all, and
        // goes on at once.)
        if (active.load()) {
            restoreTerminal(TCSANOW);
        }
        struct sigaction stop {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        struct sigaction ours {};
        sigaction(SIGTSTP, &stop, &ours);
        sigset_t tstp;
        sigemptyset(&tstp);
        sigaddset(&tstp, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
        std::raise(SIGTSTP);
        sigprocmask(SIG_BLOCK, &tstp, nullptr);
        sigaction(SIGTSTP, &ours, nullptr);
        if (active.load()) {
            tcsetattr(session.inputFd, TCSANOW, &session.raw);
            continued = 1;
            resized = 1;
        }
    } else if (signal == SIGCONT) {
        if (active.load()) {
            tcsetattr(session.inputFd, TCSANOW, &session.raw);
            continued = 1;
            resized = 1;
        }
    }
    errno = saved;
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(signal, nullptr, &previousActions[signal]) != 0) {
        return;
    }
    if (previousActions[signal].sa_handler == SIG_IGN &&
        (previousActions[signal].sa_flags & SA_SIGINFO) == 0) {
        return;
    }
    installed[signal] = sigaction(signal, &action, nullptr) == 0;
    installedHandlers[signal] = handler;
}

void uninstallAll() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!installed[signal]) {
            continue;
        }
        // A handler installed after ours (the program's own, for SIGTERM
        // say) stays.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 &&
            current.sa_handler == installedHandlers[signal]) {
            sigaction(signal, &previousActions[signal], nullptr);
        }
        installed[signal] = false;
    }
}

void restoreAtExit() {
    TerminalSession::end();
}

} // namespace

int TerminalSession::begin(int inputFd, int outputFd, std::string& error) {
    if (active.load()) {
        error = "the terminal is already in use by the game";
        return -1;
    }
    session.inputFd = inputFd;
    session.outputFd = outputFd;
    if (tcgetattr(inputFd, &session.saved) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return -1;
    }
    session.raw = session.saved;
    session.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    session.raw.c_cflag |= CS8;
    session.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // Reads return at once with what has arrived, or nothing.
    session.raw.c_cc[VMIN] = 0;
    session.raw.c_cc[VTIME] = 0;
    session.restoreLength = 0;
    closeRequests = 0;
    closePending = 0;
    resized = 0;
    continued = 0;
    lost = false;

    static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
    (void)atExitRegistered;
    for (int signal : CRASH_SIGNALS) {
        install(signal, onCrash);
    }
    for (int signal : CLOSE_SIGNALS) {
        install(signal, onClose);
    }
    for (int signal : NOTE_SIGNALS) {
        install(signal, onNote);
    }
    active = true;
    if (tcsetattr(inputFd, TCSAFLUSH, &session.raw) != 0) {
        error = std::string("cannot switch the terminal to raw input: ") + std::strerror(errno);
        active = false;
        uninstallAll();
        tcsetattr(inputFd, TCSANOW, &session.saved);
        return -1;
    }
    return 0;
}

void TerminalSession::setRestoreBytes(const std::string& bytes) {
    // Copied while no handler can read it half-written: the handlers read
    // the length after the bytes, so the new length goes in last.
    session.restoreLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const std::size_t length = std::min(bytes.size(), sizeof(session.restoreBytes));
    std::memcpy(session.restoreBytes, bytes.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    session.restoreLength = length;
}

bool TerminalSession::write(const std::string& bytes) {
    if (lost.load() || !active.load()) {
        return false;
    }
    const char* data = bytes.data();
    std::size_t length = bytes.size();
    while (length > 0) {
        const ssize_t written = ::write(session.outputFd, data, length);
        if (written > 0) {
            data += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{session.outputFd, POLLOUT, 0};
            if (poll(&out, 1, 1000) > 0) {
                continue;
            }
        }
        lost = true;
        return false;
    }
    return true;
}

void TerminalSession::end() {
    if (!active.exchange(false)) {
        return;
    }
    restoreTerminal(TCSAFLUSH);
    uninstallAll();
}

bool TerminalSession::isActive() {
    return active.load();
}

bool TerminalSession::takeCloseRequest() {
    const bool requested = closePending != 0;
    closePending = 0;
    return requested;
}

bool TerminalSession::takeResize() {
    const bool was = resized != 0;
    resized = 0;
    return was;
}

bool TerminalSession::takeContinued() {
    const bool was = continued != 0;
    continued = 0;
    return was;
}

bool TerminalSession::isLost() {
    return lost.load();
}

} // namespace bv
