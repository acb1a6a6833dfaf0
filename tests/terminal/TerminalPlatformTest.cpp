#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "engine/DisplayManager.h"
#include "engine/GameManager.h"
#include "engine/InputManager.h"
#include "engine/Platform.h"
#include "tools/TerminalReader.h"

// The terminal platform run in a child process on a pseudo-terminal of a
// chosen size, as a player's terminal would run it: the parent reads every
// byte the child writes and types into it.
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Exit statuses the child reports with.
constexpr int CHILD_PASSED = 0;
constexpr int CHILD_FAILED = 3;

class TerminalChild {
public:
    // Starts `body` in a child on a new terminal of columns x rows; its exit
    // status is the body's answer.
    TerminalChild(int columns, int rows, const std::function<int()>& body) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            // Before the engine starts, so nothing it writes can be lost.
            tcgetattr(STDIN_FILENO, &before);
            _exit(body());
        }
    }

    ~TerminalChild() {
        if (pid > 0 && !finished) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) {
            close(master);
        }
    }

    bool started() const { return pid > 0; }
    pid_t getPid() const { return pid; }

    // Reads what the child wrote until `until` is true of it or the time is
    // up; true when it was.
    bool readUntil(const std::function<bool(const std::string&)>& until, milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!until(output)) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            pollfd in{master, POLLIN, 0};
            if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) {
                return until(output);
            }
            char bytes[4096];
            const ssize_t count = read(master, bytes, sizeof(bytes));
            if (count <= 0) {
                return until(output);
            }
            output.append(bytes, static_cast<std::size_t>(count));
        }
        return true;
    }

    bool readUntilText(const std::string& text, milliseconds limit = milliseconds(5000)) {
        return readUntil(
            [&](const std::string& out) { return out.find(text) != std::string::npos; }, limit);
    }

    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master, TIOCSWINSZ, &size);
    }

    void type(const std::string& bytes) { (void)!write(master, bytes.data(), bytes.size()); }

    // Answers the platform's start-up queries as a terminal does: the
    // primary device attributes, after the kitty keyboard protocol's flags
    // when `kitty`. Then waits for the screen to be set up.
    bool answerQueries(bool kitty) {
        if (!readUntilText("\x1b[c")) {
            return false;
        }
        type(std::string(kitty ? "\x1b[?0u" : "") + "\x1b[?62;22c");
        return readUntilText("\x1b[?1049h");
    }

    // Waits for the child to end, reading what it writes; its wait status.
    int finish() {
        int status = 0;
        const auto deadline = Clock::now() + milliseconds(10000);
        while (waitpid(pid, &status, WNOHANG) == 0 && Clock::now() < deadline) {
            readUntil([](const std::string&) { return false; }, milliseconds(10));
        }
        finished = true;
        // What it wrote last is still to be read.
        readUntil([](const std::string&) { return false; }, milliseconds(20));
        return status;
    }

    std::string output;
    // The child's terminal settings before the engine started (in the child).
    static termios before;

private:
    pid_t pid = -1;
    int master = -1;
    bool finished = false;
};

termios TerminalChild::before{};

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// In the child: the engine started on the terminal platform.
bool startEngine() {
    bv::GameManager& game = bv::GameManager::getInstance();
    return game.setPlatform("terminal") == 0 && game.startUp(false) == 0;
}

// In the child: the engine shut down, and the terminal's settings as the
// child found them.
int shutDownAndCheckSettings() {
    bv::GameManager::getInstance().shutDown();
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    return sameSettings(TerminalChild::before, after) ? CHILD_PASSED : CHILD_FAILED;
}

void setColors(const char* term, const char* colorTerm) {
    setenv("TERM", term, 1);
    if (colorTerm != nullptr) {
        setenv("COLORTERM", colorTerm, 1);
    } else {
        unsetenv("COLORTERM");
    }
}

TEST(TerminalPlatform, ATerminalTooSmallIsRefusedBeforeAnythingIsWritten) {
    TerminalChild child(80, 24, [] {
        bv::GameManager& game = bv::GameManager::getInstance();
        if (game.setPlatform("terminal") != 0 || game.startUp(false) == 0) {
            return CHILD_FAILED;
        }
        const std::string reason = game.getFailedManager();
        return reason.find("the terminal is 80 x 24, and the game needs at least 115 x 30") !=
                       std::string::npos
                   ? CHILD_PASSED
                   : CHILD_FAILED;
    });
    ASSERT_TRUE(child.started());
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED);
    EXPECT_EQ(child.output, "") << "nothing reaches the terminal";
}

TEST(TerminalPlatform, NoTerminalIsRefused) {
    // The test's own output is not a terminal under ctest; a child is made
    // sure of it.
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        bv::GameManager& game = bv::GameManager::getInstance();
        const bool refused = game.setPlatform("terminal") == 0 && game.startUp(false) != 0 &&
                             game.getFailedManager().find("not a terminal") != std::string::npos;
        _exit(refused ? CHILD_PASSED : CHILD_FAILED);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED);
}

// A frame is written whole once, then only what changes; 24-bit colour
// where COLORTERM says so, 256 colours otherwise; the terminal is given back
// on the engine's shut-down.
TEST(TerminalPlatform, DrawsInTheColoursTheTerminalHasAndGivesTheTerminalBack) {
    const struct {
        const char* colorTerm;
        const char* colorSequence;
    } cases[] = {{"truecolor", "38;2;255;0;0"}, {nullptr, "38;5;196"}};
    for (const auto& c : cases) {
        TerminalChild child(120, 32, [&] {
            setColors("xterm-256color", c.colorTerm);
            if (!startEngine()) {
                return CHILD_FAILED;
            }
            bv::DisplayManager& display = bv::DisplayManager::getInstance();
            for (int frame = 0; frame < 3; ++frame) {
                display.drawString(bv::Vector(10, 5), "brevane", bv::LEFT_JUSTIFIED, bv::RED,
                                   bv::TOP_ALIGNED);
                display.swapBuffers();
            }
            return shutDownAndCheckSettings();
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.answerQueries(false));
        const int status = child.finish();
        ASSERT_TRUE(WIFEXITED(status)) << child.output;
        EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED) << "the terminal's settings came back";
        const std::string& out = child.output;
        EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos) << "the full screen's own buffer";
        EXPECT_NE(out.find(c.colorSequence), std::string::npos) << out;
        EXPECT_EQ(out.find("brevane"), out.rfind("brevane")) << "the same text is written once";
        const std::size_t left = out.find("\x1b[?1049l");
        ASSERT_NE(left, std::string::npos) << "the full screen is left";
        EXPECT_NE(out.find("\x1b[?25h", out.find("brevane")), std::string::npos)
            << "the cursor is shown again";
        EXPECT_EQ(out.find('\a'), std::string::npos) << "no bell";

        TerminalReader terminal(120, 32);
        terminal.feed(out.substr(0, left));
        EXPECT_EQ(terminal.line(5 + 1).substr(10 + 2, 7), "brevane") << "centred: 2 columns in";
    }
}

// In the child: the engine on the terminal platform, until a CLOSED event
// or three seconds; whether W was pressed and then released.
int pressAndReleaseW() {
    setColors("xterm-256color", nullptr);
    if (!startEngine()) {
        return CHILD_FAILED;
    }
    bv::Platform& platform = bv::currentPlatform();
    bool pressed = false;
    bool released = false;
    bool closed = false;
    const auto deadline = Clock::now() + milliseconds(3000);
    while (!closed && Clock::now() < deadline) {
        bv::PlatformEvent event;
        while (platform.pollEvent(event)) {
            pressed = pressed || (event.type == bv::PlatformEvent::KEY_PRESSED &&
                                  event.key == bv::Keyboard::W);
            released = released || (pressed && event.type == bv::PlatformEvent::KEY_RELEASED &&
                                    event.key == bv::Keyboard::W);
            closed = closed || event.type == bv::PlatformEvent::CLOSED;
        }
        usleep(10000);
    }
    const int settings = shutDownAndCheckSettings();
    return pressed && released && closed ? settings : CHILD_FAILED;
}

// A character presses its key at once and releases it once no repeat has
// come for the key hold's bound; with the kitty keyboard protocol the
// terminal's own release is taken. Ctrl+C closes the game as a window's
// close button does, and the terminal comes back.
TEST(TerminalPlatform, KeysArePressedReleasedAndCtrlCCloses) {
    const struct {
        const char* name;
        bool kitty;
        const char* press;
        const char* release;
        const char* interrupt;
    } terminals[] = {{"characters", false, "w", "", "\x03"},
                     {"kitty", true, "\x1b[119u", "\x1b[119;1:3u", "\x1b[99;5u"}};
    for (const auto& terminal : terminals) {
        TerminalChild child(115, 30, pressAndReleaseW);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.answerQueries(terminal.kitty)) << terminal.name;
        EXPECT_EQ(child.output.find("\x1b[>11u") != std::string::npos, terminal.kitty)
            << terminal.name << ": the protocol is asked for where the terminal has it";
        child.type(terminal.press);
        usleep(300000);
        child.type(terminal.release);
        usleep(50000);
        child.type(terminal.interrupt);
        const int status = child.finish();
        ASSERT_TRUE(WIFEXITED(status)) << terminal.name;
        EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED) << terminal.name;
        EXPECT_EQ(child.output.find("\x1b[<u") != std::string::npos, terminal.kitty)
            << terminal.name << ": and given back";
    }
}

// Made smaller than the picture while the game runs, the terminal says what
// it needs; large enough again, it shows the picture again.
TEST(TerminalPlatform, ATerminalMadeTooSmallSaysSoUntilItIsLargeEnough) {
    TerminalChild child(115, 30, [] {
        if (!startEngine()) {
            return CHILD_FAILED;
        }
        bv::DisplayManager& display = bv::DisplayManager::getInstance();
        bool closed = false;
        for (int frame = 0; frame < 250 && !closed; ++frame) {
            display.drawString(bv::Vector(10, 5), "forest", bv::LEFT_JUSTIFIED, bv::GREEN,
                               bv::TOP_ALIGNED);
            display.swapBuffers();
            bv::PlatformEvent event;
            while (bv::currentPlatform().pollEvent(event)) {
                closed = closed || event.type == bv::PlatformEvent::CLOSED;
            }
            usleep(10000);
        }
        return shutDownAndCheckSettings();
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.answerQueries(false));
    ASSERT_TRUE(child.readUntilText("forest"));
    child.resize(100, 28);
    EXPECT_TRUE(child.readUntilText("needs a terminal of at least 115 x 30; this one is 100 x 28"));
    const std::size_t shrunk = child.output.size();
    child.resize(120, 30);
    EXPECT_TRUE(child.readUntil(
        [&](const std::string& out) { return out.find("forest", shrunk) != std::string::npos; },
        milliseconds(3000)))
        << "the picture comes back";
    child.type("\x03");
    const int status = child.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED);
}

// SIGTERM and SIGHUP end the game through the engine (a CLOSED event, so
// the frame loop ends as when a window is closed); a crash signal gives the
// terminal back and still kills the program.
TEST(TerminalPlatform, SignalsEndTheGameWithTheTerminalGivenBack) {
    for (int signal : {SIGTERM, SIGHUP}) {
        TerminalChild child(115, 30, [] {
            if (!startEngine()) {
                return CHILD_FAILED;
            }
            // The frame loop, as the game runs it, until the engine ends it.
            bv::GameManager::getInstance().run();
            termios after{};
            tcgetattr(STDIN_FILENO, &after);
            bv::GameManager::getInstance().shutDown();
            return sameSettings(TerminalChild::before, after) ? CHILD_PASSED : CHILD_FAILED;
        });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.answerQueries(false));
        kill(child.getPid(), signal);
        const int status = child.finish();
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), CHILD_PASSED) << "signal " << signal;
        EXPECT_NE(child.output.find("\x1b[?1049l"), std::string::npos) << "signal " << signal;
    }
}

TEST(TerminalPlatform, ACrashGivesTheTerminalBackAndStillKills) {
    TerminalChild child(115, 30, [] {
        if (!startEngine()) {
            return CHILD_FAILED;
        }
        // An abort, which (unlike SIGSEGV) a sanitizer build leaves to the
        // program's own handler too.
        std::abort();
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.answerQueries(false));
    const int status = child.finish();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(child.output.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(child.output.find("\x1b[?25h"), std::string::npos);
}

} // namespace
