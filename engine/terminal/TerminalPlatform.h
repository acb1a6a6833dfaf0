#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/CellScreen.h"
#include "engine/Platform.h"
#include "engine/terminal/TerminalKeyDecoder.h"
#include "engine/terminal/TerminalKeyHold.h"
#include "engine/terminal/TerminalPalette.h"
#include "engine/terminal/TerminalScreen.h"

namespace bv {

// The engine in the terminal it was started in, with no display: a local
// terminal, tmux, or a terminal over ssh. Chosen with BREVANE_PLATFORM=
// terminal (any engine program) or GameManager::setPlatform("terminal")
// (brevane --terminal).
//
// - The picture's cells are the terminal's (the terminal's own font draws
//   them), centred when the terminal is larger; only the cells that changed
//   since the last frame are written, in 24-bit colour where the terminal
//   says it has it (COLORTERM=truecolor or 24bit, or terminfo) and the
//   nearest of 256 otherwise.
// - The terminal must be at least the picture's size (115 x 30): a smaller
//   one, or none (standard input or output redirected), fails the start-up
//   with the reason, before anything is written. Made smaller while the game
//   runs, it shows what size it needs instead of the picture (held keys are
//   released) until it is large enough again.
// - Keys: characters and escape sequences (TerminalKeyDecoder). A terminal
//   never reports a key's release, so held keys are worked out from its
//   repeats (TerminalKeyHold); a terminal with the kitty keyboard protocol
//   reports presses, repeats and releases, and those are used. Escape
//   answers once no sequence follows it for ESCDELAY milliseconds (25
//   unless set). Ctrl+C closes the game as a window's close button does.
// - No sound: sounds and music load (their files must be readable) and play
//   nothing; the terminal's bell is never rung.
// - The terminal is given back as it was on every way out (TerminalSession):
//   the engine's shut-down, exit, crash signals, SIGTSTP; SIGTERM, SIGHUP
//   and SIGINT become a CLOSED event, so the game ends through the engine.
class TerminalPlatform : public Platform {
public:
    static TerminalPlatform& getInstance();

    void draw(const FrameBatch& batch) override;
    void display() override;
    void clear(unsigned int color) override;

    // What the last frames cost, oldest first (the terminal figures): the
    // bytes written for each frame shown and the time its drawing and
    // writing took, and whether it was drawn whole.
    struct FrameRecord {
        std::size_t bytes = 0;
        long long microseconds = 0;
        bool whole = false;
    };
    std::vector<FrameRecord> getFrameRecords() const;
    void clearFrameRecords();
    // The colours the terminal is written in, and whether it reports key
    // releases (the kitty keyboard protocol), as found at start-up.
    TerminalPalette::Depth getColorDepth() const;
    bool reportsKeyEvents() const;
    // How long a key counts as held after its last character.
    TerminalKeyHold::Duration getKeyHoldBound() const;

private:
    using SteadyClock = std::chrono::steady_clock;

    TerminalPlatform();
    int open(const WindowSettings& settings, std::string& error) override;
    void close() override;
    void collectInput() override;

    void probeKeyboardProtocol();
    void readInput();
    void handle(const TerminalInput& input, SteadyClock::time_point now);
    void queueAll(const std::vector<PlatformEvent>& events);
    // The game's end, as a window's close button asks for it.
    void queueClose();
    bool checkSize();
    void record(std::size_t bytes, bool whole);

    CellScreen cells;
    TerminalScreen terminal;
    TerminalKeyDecoder decoder;
    TerminalKeyHold keyHold;
    std::chrono::milliseconds escapeDelay;
    TerminalPalette::Depth colorDepth;
    bool keyEvents;
    // What set the terminal up, written again after a stop.
    std::string setUpBytes;
    int terminalColumns;
    int terminalRows;
    bool tooSmallShown;
    bool closeQueued;
    // Inputs read while asking the terminal what it can do at start-up.
    std::vector<TerminalInput> earlyInputs;
    // Scratch, kept between frames so its storage is reused.
    std::string out;
    std::vector<TerminalInput> inputs;
    std::vector<PlatformEvent> events;
    // The work of the frame being drawn, from its first draw.
    SteadyClock::time_point frameStart;
    bool frameStarted;
    std::vector<FrameRecord> records;
    std::size_t recordsKept;
};

} // namespace bv
