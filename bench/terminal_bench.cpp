// The game in a terminal, measured from both sides: the real game runs on the
// terminal platform in a child process on a pseudo-terminal, once as a
// 256-colour terminal (TERM=xterm-256color) and once as a 24-bit one
// (COLORTERM=truecolor too), while this side reads every byte it writes,
// keeps the screen those bytes make (tools/TerminalReader.h) and types keys.
//
// For each terminal:
// - an ordinary frame of play (the bugs walking, the clock in the status
//   line, the owl hopping): the bytes the platform wrote for it and the time
//   its drawing and writing took, as the platform counts them, and the bytes
//   the terminal received per frame over the same seconds;
// - a full redraw (the terminal resized, which draws the picture whole
//   again): bytes and time, and the bytes the terminal received for it;
// - the input latency: from a key's byte written to the terminal to the
//   owl's hop (or turn) on the screen the terminal shows;
// - the whole frame's work (step, input, world, drawing, writing) as the
//   game manager times it.
//
// It writes the game's log in its working folder; run it from a scratch copy
// of the run folder, for example
//   repo=$(pwd) && scratch=$(mktemp -d) && cp -r build/run/Resources build/run/bv-font.ttf
//   "$scratch" cd "$scratch" && "$repo/build/bin/terminal_bench"
// Options: --seconds N of ordinary play measured (default 4), --hops N
// latencies measured (default 20), --term NAME the terminal's TERM (default
// xterm-256color, whose terminfo clears in the background colour; with
// tmux-256color's, which does not, a full redraw writes every cell).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/EventKeyboard.h"
#include "engine/EventManager.h"
#include "engine/EventStep.h"
#include "engine/GameManager.h"
#include "engine/Object.h"
#include "engine/terminal/TerminalPlatform.h"
#include "game/GameAssets.h"
#include "game/ScreenFlow.h"
#include "tools/TerminalReader.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int COLUMNS = 120;
constexpr int ROWS = 32;
// The picture's first row on the terminal (it is centred): its status line.
constexpr int STATUS_ROW = (ROWS - 30) / 2;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

// --- The child: the game, as main plays it ------------------------------------

// Keeps the game manager's figure for each frame's work (the one before),
// and starts the figures afresh at F12, which no screen of the game takes:
// the measuring side presses it once the map is there.
class FrameWorkSampler : public bv::Object {
public:
    FrameWorkSampler() {
        setType("FrameWorkSampler");
        setSolidness(bv::SPECTRAL);
        setVisible(false);
        bv::EventManager::getInstance().registerEvent(this, bv::STEP_EVENT);
        bv::EventManager::getInstance().registerEvent(this, bv::KEYBOARD_EVENT);
    }
    int eventHandler(const bv::Event* event) override {
        if (event->getType() == bv::STEP_EVENT) {
            work.push_back(bv::GameManager::getInstance().getLastFrameTime());
        }
        const auto* keyboard = dynamic_cast<const bv::EventKeyboard*>(event);
        if (keyboard != nullptr && keyboard->getKey() == bv::Keyboard::F12 &&
            keyboard->getKeyboardAction() == bv::KEY_PRESSED) {
            work.clear();
            bv::TerminalPlatform::getInstance().clearFrameRecords();
        }
        return 0;
    }
    static std::vector<int> work;
};

std::vector<int> FrameWorkSampler::work;

// Plays until the game ends, then writes the frames' figures to `report`:
// lines "frame BYTES MICROSECONDS WHOLE" and "work MICROSECONDS".
int playInChild(int report) {
    bv::GameManager& game = bv::GameManager::getInstance();
    if (game.setPlatform("terminal") != 0 || game.startUp(false) != 0) {
        dprintf(report, "error %s\n", game.getFailedManager().c_str());
        return 1;
    }
    loadResources();
    showTitleScreen();
    new FrameWorkSampler();
    game.run();
    for (const bv::TerminalPlatform::FrameRecord& frame :
         bv::TerminalPlatform::getInstance().getFrameRecords()) {
        dprintf(report, "frame %zu %lld %d\n", frame.bytes, frame.microseconds,
                frame.whole ? 1 : 0);
    }
    for (int work : FrameWorkSampler::work) {
        dprintf(report, "work %d\n", work);
    }
    game.shutDown();
    return 0;
}

// --- This side: the terminal ------------------------------------------------

class Terminal {
public:
    Terminal(const char* term, const char* colorTerm) : screen(COLUMNS, ROWS) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        winsize size{};
        size.ws_col = COLUMNS;
        size.ws_row = ROWS;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            close(pipeFds[0]);
            setenv("TERM", term, 1);
            if (colorTerm != nullptr) {
                setenv("COLORTERM", colorTerm, 1);
            } else {
                unsetenv("COLORTERM");
            }
            _exit(playInChild(pipeFds[1]));
        }
        close(pipeFds[1]);
        report = pipeFds[0];
    }

    ~Terminal() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(master);
        close(report);
    }

    bool started() const { return pid > 0; }

    // Reads what arrives for `ms`, or until `done` holds.
    template <typename Done> bool readFor(double ms, Done done) {
        const Clock::time_point start = Clock::now();
        while (!done()) {
            const double left = ms - msSince(start);
            pollfd in{master, POLLIN, 0};
            if (left <= 0 || poll(&in, 1, static_cast<int>(left) + 1) <= 0) {
                return done();
            }
            char bytes[65536];
            const ssize_t count = read(master, bytes, sizeof(bytes));
            if (count <= 0) {
                return done();
            }
            received += static_cast<std::size_t>(count);
            const std::string chunk(bytes, static_cast<std::size_t>(count));
            screen.feed(chunk);
            if (!answered && chunk.find("\x1b[c") != std::string::npos) {
                // The start-up's question, as a terminal answers it.
                type("\x1b[?62;22c");
                answered = true;
            }
        }
        return true;
    }
    void readFor(double ms) {
        readFor(ms, [] { return false; });
    }
    bool waitForText(const std::string& text, double ms = 10000) {
        return readFor(ms, [&] { return findText(text); });
    }
    bool findText(const std::string& text) const {
        for (int row = 0; row < ROWS; ++row) {
            if (screen.line(row).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    void type(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }
    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master, TIOCSWINSZ, &size);
    }

    // The game's report once it has ended.
    std::string finish() {
        readFor(3000, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; });
        pid = -1;
        std::string text;
        char bytes[65536];
        ssize_t count = 0;
        while ((count = read(report, bytes, sizeof(bytes))) > 0) {
            text.append(bytes, static_cast<std::size_t>(count));
        }
        return text;
    }

    TerminalReader screen;
    std::size_t received = 0;

private:
    pid_t pid = -1;
    int master = -1;
    int report = -1;
    bool answered = false;
};

// The owl on the screen: its cell and the way it faces.
struct Owl {
    int column = -1;
    int row = -1;
    char facing = 0;
};

Owl findOwl(const TerminalReader& screen) {
    for (int row = STATUS_ROW + 1; row < STATUS_ROW + 30; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            const std::string& c = screen.cell(column, row).character;
            if (c == "^" || c == ">" || c == "v" || c == "<") {
                return Owl{column, row, c[0]};
            }
        }
    }
    return Owl{};
}

// Whether the tile the owl faces is open (ground or a seed, both cells).
bool facesOpenGround(const TerminalReader& screen, const Owl& owl) {
    int column = owl.column;
    int row = owl.row;
    switch (owl.facing) {
    case '>':
        column += 2;
        break;
    case '<':
        column -= 2;
        break;
    case '^':
        row -= 1;
        break;
    default:
        row += 1;
        break;
    }
    if (column < 0 || column + 1 >= COLUMNS || row <= STATUS_ROW || row >= STATUS_ROW + 30) {
        return false;
    }
    for (int c = column; c <= column + 1; ++c) {
        const std::string& cell = screen.cell(c, row).character;
        if (cell != " " && cell != "@") {
            return false;
        }
    }
    return true;
}

struct Figures {
    std::vector<double> playBytes;
    std::vector<double> playMs;
    std::vector<double> wholeBytes;
    std::vector<double> wholeMs;
    std::vector<double> workMs;
    double receivedPerFrame = 0;
    std::vector<double> receivedWhole;
    std::vector<double> hopLatency;
    std::vector<double> turnLatency;
    std::string error;
};

// A key typed, and the time until the owl on the screen answers it.
bool timeKey(Terminal& terminal, const std::string& key, std::vector<double>& latencies) {
    const Owl before = findOwl(terminal.screen);
    const Clock::time_point typed = Clock::now();
    terminal.type(key);
    const bool answered = terminal.readFor(500, [&] {
        const Owl now = findOwl(terminal.screen);
        return now.column != before.column || now.row != before.row || now.facing != before.facing;
    });
    if (answered) {
        latencies.push_back(msSince(typed));
    }

    // Let go of the key before the next, and let the frame after settle.
    terminal.readFor(250);
    return answered;
}

Figures measure(const char* term, const char* colorTerm, int seconds, int hops) {
    Figures figures;
    Terminal terminal(term, colorTerm);
    if (!terminal.started()) {
        figures.error = "could not start the game on a pseudo-terminal";
        return figures;
    }
    if (!terminal.waitForText("[P]lay")) {
        figures.error = "the title screen did not show";
        return figures;
    }
    terminal.type("p");
    if (!terminal.waitForText("remaining:") ||
        !terminal.readFor(10000, [&] { return findOwl(terminal.screen).column >= 0; })) {
        figures.error = "the map did not show";
        return figures;
    }
    terminal.readFor(1000);
    // The figures from here on.
    terminal.type("\x1b[24~");
    terminal.readFor(100);

    // Ordinary play, nothing typed: bugs walk, the clock runs.
    const std::size_t receivedBefore = terminal.received;
    const Clock::time_point idleStart = Clock::now();
    terminal.readFor(seconds * 1000.0);
    figures.receivedPerFrame =
        static_cast<double>(terminal.received - receivedBefore) / (msSince(idleStart) / 33.0);

    // Hops and turns: a hop where the tile ahead is open, a turn otherwise.
    for (int tries = 0; static_cast<int>(figures.hopLatency.size()) < hops && tries < hops * 4;
         ++tries) {
        if (terminal.findText("you died")) {
            break;
        }
        const Owl owl = findOwl(terminal.screen);
        if (owl.column < 0) {
            terminal.readFor(500);
            continue;
        }
        if (facesOpenGround(terminal.screen, owl)) {
            timeKey(terminal, "w", figures.hopLatency);
        } else {
            timeKey(terminal, "d", figures.turnLatency);
        }
    }

    // Full redraws: the terminal resized, and back.
    for (int i = 0; i < 3; ++i) {
        for (int columns : {COLUMNS + 1, COLUMNS}) {
            terminal.resize(columns, ROWS);
            const std::size_t before = terminal.received;
            terminal.readFor(150);
            figures.receivedWhole.push_back(static_cast<double>(terminal.received - before));
        }
    }
    terminal.type("\x1b");
    const std::string report = terminal.finish();

    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end == std::string::npos ? report.size() : end + 1;
        std::size_t bytes = 0;
        long long microseconds = 0;
        int whole = 0;
        int work = 0;
        if (std::sscanf(line.c_str(), "frame %zu %lld %d", &bytes, &microseconds, &whole) == 3) {
            (whole ? figures.wholeBytes : figures.playBytes).push_back(static_cast<double>(bytes));
            (whole ? figures.wholeMs : figures.playMs).push_back(microseconds / 1000.0);
        } else if (std::sscanf(line.c_str(), "work %d", &work) == 1 && work > 0) {
            figures.workMs.push_back(work / 1000.0);
        } else if (line.rfind("error", 0) == 0) {
            figures.error = line;
        }
    }
    return figures;
}

std::vector<double> changed(const std::vector<double>& bytes) {
    std::vector<double> written;
    std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(written),
                 [](double count) { return count > 0; });
    return written;
}

void printRow(const char* what, const std::vector<double>& a, const std::vector<double>& b,
              const char* unit) {
    std::printf("  %-34s %8.0f %8.0f %8.0f   %8.0f %8.0f %8.0f  %s\n", what, percentile(a, 0.5),
                percentile(a, 0.99), percentile(a, 1.0), percentile(b, 0.5), percentile(b, 0.99),
                percentile(b, 1.0), unit);
}

void printRowMs(const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    std::printf("  %-34s %8.3f %8.3f %8.3f   %8.3f %8.3f %8.3f  ms\n", what, percentile(a, 0.5),
                percentile(a, 0.99), percentile(a, 1.0), percentile(b, 0.5), percentile(b, 0.99),
                percentile(b, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 4;
    int hops = 20;
    std::string term = "xterm-256color";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--hops" && i + 1 < argc) {
            hops = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--term" && i + 1 < argc) {
            term = argv[++i];
        } else {
            std::fprintf(stderr, "usage: terminal_bench [--seconds N] [--hops N] [--term NAME]\n");
            return 2;
        }
    }
    const Figures colors256 = measure(term.c_str(), nullptr, seconds, hops);
    const Figures direct = measure(term.c_str(), "truecolor", seconds, hops);
    for (const Figures* figures : {&colors256, &direct}) {
        if (!figures->error.empty()) {
            std::fprintf(stderr, "terminal_bench: %s\n", figures->error.c_str());
            return 1;
        }
    }
    std::printf("The game on a %d x %d pseudo-terminal (TERM=%s):\n", COLUMNS, ROWS, term.c_str());
    std::printf("  %-34s %26s   %26s\n", "", "256 colours", "24-bit colour");
    std::printf("  %-34s %8s %8s %8s   %8s %8s %8s\n", "", "median", "p99", "max", "median", "p99",
                "max");
    printRow("ordinary frame, bytes written", colors256.playBytes, direct.playBytes, "B");
    printRow("  of those that changed something", changed(colors256.playBytes),
             changed(direct.playBytes), "B");
    printRowMs("ordinary frame, drawing + writing", colors256.playMs, direct.playMs);
    printRow("full redraw, bytes written", colors256.wholeBytes, direct.wholeBytes, "B");
    printRowMs("full redraw, drawing + writing", colors256.wholeMs, direct.wholeMs);
    printRow("full redraw, bytes the terminal got", colors256.receivedWhole, direct.receivedWhole,
             "B");
    printRowMs("whole frame's work", colors256.workMs, direct.workMs);
    printRowMs("key to the hop on screen", colors256.hopLatency, direct.hopLatency);
    printRowMs("key to the turn on screen", colors256.turnLatency, direct.turnLatency);
    std::printf("  %-34s %8.0f %17s   %8.0f  B (%d s of play, nothing typed)\n",
                "the terminal got, per frame", colors256.receivedPerFrame, "",
                direct.receivedPerFrame, seconds);
    std::printf("  frames: %zu and %zu ordinary, %zu and %zu whole; hops timed: %zu and %zu, "
                "turns: %zu and %zu\n",
                colors256.playBytes.size(), direct.playBytes.size(), colors256.wholeBytes.size(),
                direct.wholeBytes.size(), colors256.hopLatency.size(), direct.hopLatency.size(),
                colors256.turnLatency.size(), direct.turnLatency.size());
    return 0;
}
