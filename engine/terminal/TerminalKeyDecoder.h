#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/EventKeyboard.h"

namespace bv {

// One thing a terminal's input says, decoded from its bytes.
struct TerminalInput {
    enum Kind {
        // A character or key sequence: the key was pressed, or is repeating
        // while held; the terminal never says which, nor when it is let go.
        TYPED,
        // The kitty keyboard protocol's events, which do say.
        PRESSED,
        REPEATED,
        RELEASED,
        // Ctrl+C, which the game takes as closing its window.
        INTERRUPT,
        // Ctrl+Z, which stops the program as a shell's job.
        SUSPEND,
        // The terminal's focus reports.
        FOCUS_GAINED,
        FOCUS_LOST,
        // Answers to the queries at start-up: the kitty keyboard protocol's
        // flags, and the primary device attributes every terminal answers.
        KEYBOARD_PROTOCOL_REPLY,
        DEVICE_ATTRIBUTES_REPLY,
    };
    Kind kind = TYPED;
    Keyboard::Key key = Keyboard::UNDEFINED_KEY;
};

// Turns the bytes a terminal sends into keys: characters, the escape
// sequences of xterm and its kin (arrows, Home, End, Page Up and Down,
// Insert, Delete, F1 to F12, in normal and application mode, and the Linux
// console's F1 to F5), and the kitty keyboard protocol's key events with
// their presses, repeats and releases. Letters and the shifted characters
// of a US keyboard give the key they are on, as the desktop's keys do.
//
// Escape is a key of its own and the start of every sequence: a lone ESC
// counts as the Escape key once no byte has followed it for the escape
// delay. Bytes of an unknown sequence are dropped.
class TerminalKeyDecoder {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Adds bytes that arrived at `now`.
    void feed(const char* bytes, std::size_t count, TimePoint now);
    // Appends what the bytes so far say. A sequence not yet complete is kept
    // for the next bytes, until `escapeDelay` after its first byte arrived:
    // then its ESC is the Escape key and the rest are read as keys again.
    void decode(TimePoint now, std::chrono::milliseconds escapeDelay,
                std::vector<TerminalInput>& out);
    // Whether an incomplete sequence is waiting for more bytes.
    bool isWaiting() const;
    // Whether the terminal reports key events (the kitty keyboard protocol
    // is on): a key sequence with no event type is then a press, which a
    // release will follow, rather than a character typed. Off until set.
    void setKeyEventsReported(bool reported);

    // The key a character gives (UNDEFINED_KEY for none).
    static Keyboard::Key keyOfCharacter(unsigned char character);

private:
    // Decodes one input at the front of `pending`: the bytes it took, or 0
    // when the sequence there is not complete yet.
    std::size_t decodeOne(std::size_t at, std::vector<TerminalInput>& out) const;
    std::size_t decodeControlSequence(std::size_t at, std::vector<TerminalInput>& out) const;

    std::string pending;
    TimePoint waitingSince;
    bool keyEventsReported = false;
};

} // namespace bv
