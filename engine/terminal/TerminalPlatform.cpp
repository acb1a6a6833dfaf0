#include "engine/terminal/TerminalPlatform.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "engine/terminal/TerminalCapabilities.h"
#include "engine/terminal/TerminalSession.h"

namespace bv {

namespace {

constexpr PlatformType TERMINAL{"terminal"};

// ncurses' default is a whole second, far too long for a game's Escape; a
// sequence's bytes follow its ESC within a few milliseconds, over ssh too.
constexpr int DEFAULT_ESCAPE_DELAY_MS = 25;
// The longest the start-up waits for the terminal to answer what it can do.
constexpr int PROBE_TIMEOUT_MS = 500;
// A minute of frames for the figures.
constexpr std::size_t RECORDS_KEPT = 1800;

// Asks whether the kitty keyboard protocol is there, then for the primary
// device attributes, which every terminal answers: an answer to the first
// before the second means it is.
const char* const KEYBOARD_PROTOCOL_QUERY = "\x1b[?u\x1b[c";
// The protocol's flags pushed: disambiguate escape codes (1), report event
// types (2), report all keys as escape codes (8), so every key's release
// comes too; popped again on the way out.
const char* const KEYBOARD_PROTOCOL_ON = "\x1b[>11u";
const char* const KEYBOARD_PROTOCOL_OFF = "\x1b[<u";
// Focus reports: CSI I and CSI O.
const char* const FOCUS_REPORTS_ON = "\x1b[?1004h";
const char* const FOCUS_REPORTS_OFF = "\x1b[?1004l";

std::chrono::milliseconds escapeDelayFromEnvironment() {
    const char* value = std::getenv("ESCDELAY");
    if (value != nullptr && value[0] != '\0') {
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        if (end != nullptr && *end == '\0' && ms >= 0 && ms <= 1000) {
            return std::chrono::milliseconds(ms);
        }
    }
    return std::chrono::milliseconds(DEFAULT_ESCAPE_DELAY_MS);
}

// Whether the locale's characters are UTF-8, asked without changing the
// program's locale.
bool localeIsUtf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr &&
                      (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

bool terminalSize(int& columns, int& rows) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return false;
    }
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

} // namespace

TerminalPlatform& TerminalPlatform::getInstance() {
    // Never destroyed: the display manager's own destructor, at program exit,
    // may still close the window through it.
    static TerminalPlatform* platform = new TerminalPlatform();
    return *platform;
}

// Called by the build's list of platforms (engine/terminal/platform.cmake).
void registerTerminalPlatform() {
    registerPlatform(TERMINAL, []() -> Platform& { return TerminalPlatform::getInstance(); });
}

TerminalPlatform::TerminalPlatform()
    : Platform(TERMINAL), escapeDelay(DEFAULT_ESCAPE_DELAY_MS),
      colorDepth(TerminalPalette::Depth::COLORS_256), keyEvents(false), terminalColumns(0),
      terminalRows(0), tooSmallShown(false), closeQueued(false), frameStarted(false),
      recordsKept(0) {}

// --- Opening and closing ------------------------------------------------------

int TerminalPlatform::open(const WindowSettings& settings, std::string& error) {
    // Everything that can refuse comes before the first byte is written.
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        error = "standard input and output are not a terminal: the terminal platform plays in the "
                "terminal it is started in (is the output redirected?)";
        return -1;
    }
    if (!terminalSize(terminalColumns, terminalRows)) {
        error = "the terminal does not say its size";
        return -1;
    }
    if (terminalColumns < settings.columns || terminalRows < settings.rows) {
        error = "the terminal is " + std::to_string(terminalColumns) + " x " +
                std::to_string(terminalRows) + ", and the game needs at least " +
                std::to_string(settings.columns) + " x " + std::to_string(settings.rows) +
                ": make it larger (or its font smaller) and start again";
        return -1;
    }
    const TerminalCapabilities capabilities = TerminalCapabilities::load(STDOUT_FILENO);
    if (!capabilities.addressable) {
        error = "the terminal (TERM=" + capabilities.name + ") cannot move its cursor";
        return -1;
    }
    if (TerminalSession::begin(STDIN_FILENO, STDOUT_FILENO, error) != 0) {
        return -1;
    }
    escapeDelay = escapeDelayFromEnvironment();
    colorDepth = TerminalPalette::depthOf(std::getenv("COLORTERM"), capabilities.directColor);
    closeQueued = false;
    tooSmallShown = false;
    keyHold.forgetAll();
    decoder = TerminalKeyDecoder();
    earlyInputs.clear();
    probeKeyboardProtocol();

    setUpBytes = capabilities.enterFullScreen + capabilities.hideCursor + FOCUS_REPORTS_ON +
                 (keyEvents ? KEYBOARD_PROTOCOL_ON : "");
    // Undone in the opposite order: the keyboard protocol's flags belong to
    // the screen they were pushed on.
    TerminalSession::setRestoreBytes(std::string(keyEvents ? KEYBOARD_PROTOCOL_OFF : "") +
                                     FOCUS_REPORTS_OFF + "\x1b[0m" + capabilities.showCursor +
                                     capabilities.leaveFullScreen);
    TerminalSession::write(setUpBytes);

    TerminalScreen::Options options;
    options.palette = TerminalPalette(colorDepth);
    options.clearsWithBackground = capabilities.backgroundColorErase;
    options.utf8 = localeIsUtf8();
    terminal = TerminalScreen(options);
    terminal.resize(terminalColumns, terminalRows, settings.columns, settings.rows);
    cells.resize(settings.columns, settings.rows);
    frameStarted = false;
    return 0;
}

void TerminalPlatform::probeKeyboardProtocol() {
    keyEvents = false;
    if (!TerminalSession::write(KEYBOARD_PROTOCOL_QUERY)) {
        return;
    }
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(PROBE_TIMEOUT_MS);
    std::vector<TerminalInput> answers;
    bool answered = false;
    while (!answered) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (left.count() <= 0 || poll(&in, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof(bytes));
        if (count <= 0) {
            break;
        }
        decoder.feed(bytes, static_cast<std::size_t>(count), SteadyClock::now());
        answers.clear();
        decoder.decode(SteadyClock::now(), escapeDelay, answers);
        for (const TerminalInput& answer : answers) {
            if (answer.kind == TerminalInput::KEYBOARD_PROTOCOL_REPLY) {
                keyEvents = true;
            } else if (answer.kind == TerminalInput::DEVICE_ATTRIBUTES_REPLY) {
                answered = true;
            } else {
                earlyInputs.push_back(answer);
            }
        }
    }
    decoder.setKeyEventsReported(keyEvents);
}

void TerminalPlatform::close() {
    TerminalSession::end();
}

// --- Input --------------------------------------------------------------------

void TerminalPlatform::readInput() {
    char bytes[4096];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof(bytes));
        if (count > 0) {
            decoder.feed(bytes, static_cast<std::size_t>(count), SteadyClock::now());
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // EIO: the terminal hung up.
            queueClose();
        }
        return;
    }
}

void TerminalPlatform::queueClose() {
    // Once: the engine shuts down at the first.
    if (!closeQueued) {
        closeQueued = true;
        queueEvent(PlatformEvent::ofType(PlatformEvent::CLOSED));
    }
}

void TerminalPlatform::queueAll(const std::vector<PlatformEvent>& toQueue) {
    for (const PlatformEvent& event : toQueue) {
        queueEvent(event);
    }
}

void TerminalPlatform::handle(const TerminalInput& input, SteadyClock::time_point now) {
    switch (input.kind) {
    case TerminalInput::TYPED:
        events.clear();
        keyHold.typed(input.key, now, events);
        queueAll(events);
        break;
    case TerminalInput::PRESSED:
        keyHold.forget(input.key);
        queueEvent(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, input.key));
        break;
    case TerminalInput::REPEATED:
        queueEvent(PlatformEvent::ofKey(PlatformEvent::KEY_PRESSED, input.key, true));
        break;
    case TerminalInput::RELEASED:
        keyHold.forget(input.key);
        queueEvent(PlatformEvent::ofKey(PlatformEvent::KEY_RELEASED, input.key));
        break;
    case TerminalInput::INTERRUPT:
        queueClose();
        break;
    case TerminalInput::SUSPEND:
        // Stopped as a shell's job is on Ctrl+Z: the session gives the
        // terminal back first and takes it again when the program goes on.
        keyHold.forgetAll();
        queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
        std::raise(SIGTSTP);
        break;
    case TerminalInput::FOCUS_LOST:
        // The engine releases what is held; the repeats that follow the
        // focus back press the key again.
        keyHold.forgetAll();
        queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
        break;
    case TerminalInput::FOCUS_GAINED:
        queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_GAINED));
        break;
    default:
        break;
    }
}

void TerminalPlatform::collectInput() {
    if (TerminalSession::takeContinued()) {
        // Back from a stop: the terminal was given back meanwhile.
        TerminalSession::write(setUpBytes);
        terminal.invalidate();
    }
    auto now = SteadyClock::now();
    // Keys let go before anything newer is read: a character after a pause
    // longer than the bound is a new press.
    events.clear();
    keyHold.expire(now, events);
    queueAll(events);

    readInput();
    inputs.clear();
    inputs.swap(earlyInputs);
    decoder.decode(now, escapeDelay, inputs);
    if (decoder.isWaiting()) {
        // An ESC, or a sequence cut between two reads: wait for the rest
        // now rather than a frame later, so Escape answers in this frame.
        pollfd in{STDIN_FILENO, POLLIN, 0};
        poll(&in, 1, static_cast<int>(escapeDelay.count()));
        readInput();
        now = SteadyClock::now();
        decoder.decode(now, escapeDelay, inputs);
    }
    for (const TerminalInput& input : inputs) {
        handle(input, now);
    }
    if (TerminalSession::takeCloseRequest() || TerminalSession::isLost()) {
        queueClose();
    }
}

// --- Drawing a frame --------------------------------------------------------------

void TerminalPlatform::draw(const FrameBatch& batch) {
    if (!frameStarted) {
        frameStart = SteadyClock::now();
        frameStarted = true;
    }
    cells.draw(batch);
}

bool TerminalPlatform::checkSize() {
    int columns = terminalColumns;
    int rows = terminalRows;
    TerminalSession::takeResize();
    if (terminalSize(columns, rows) && (columns != terminalColumns || rows != terminalRows)) {
        terminalColumns = columns;
        terminalRows = rows;
        const WindowSettings& settings = getWindowSettings();
        terminal.resize(columns, rows, settings.columns, settings.rows);
        tooSmallShown = false;
    }
    return terminal.fits();
}

void TerminalPlatform::display() {
    if (!frameStarted) {
        frameStart = SteadyClock::now();
    }
    frameStarted = false;
    cells.show();
    out.clear();
    bool whole = false;
    if (checkSize()) {
        whole = terminal.render(cells, out);
    } else if (!tooSmallShown) {
        // Nothing of the picture fits: say what is needed, and release the
        // keys held, which the player cannot see the game take.
        const WindowSettings& settings = getWindowSettings();
        terminal.renderMessage(
            {settings.title + " needs a terminal of at least " + std::to_string(settings.columns) +
                 " x " + std::to_string(settings.rows) + "; this one is " +
                 std::to_string(terminalColumns) + " x " + std::to_string(terminalRows) + ".",
             "Make it larger (or its font smaller) to go on."},
            out);
        tooSmallShown = true;
        whole = true;
        keyHold.forgetAll();
        queueEvent(PlatformEvent::ofType(PlatformEvent::FOCUS_LOST));
    }
    if (!out.empty()) {
        TerminalSession::write(out);
    }
    record(out.size(), whole);
}

void TerminalPlatform::clear(unsigned int color) {
    cells.clear(color);
}

// --- Figures ------------------------------------------------------------------

void TerminalPlatform::record(std::size_t bytes, bool whole) {
    FrameRecord frame;
    frame.bytes = bytes;
    frame.whole = whole;
    frame.microseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - frameStart)
            .count();
    if (records.size() < RECORDS_KEPT) {
        records.push_back(frame);
    } else {
        records[recordsKept % RECORDS_KEPT] = frame;
    }
    ++recordsKept;
}

std::vector<TerminalPlatform::FrameRecord> TerminalPlatform::getFrameRecords() const {
    if (records.size() < RECORDS_KEPT) {
        return records;
    }
    std::vector<FrameRecord> ordered;
    for (std::size_t i = 0; i < RECORDS_KEPT; ++i) {
        ordered.push_back(records[(recordsKept + i) % RECORDS_KEPT]);
    }
    return ordered;
}

void TerminalPlatform::clearFrameRecords() {
    records.clear();
    recordsKept = 0;
}

TerminalPalette::Depth TerminalPlatform::getColorDepth() const {
    return colorDepth;
}

bool TerminalPlatform::reportsKeyEvents() const {
    return keyEvents;
}

TerminalKeyHold::Duration TerminalPlatform::getKeyHoldBound() const {
    return keyHold.getBound();
}

} // namespace bv
