/*
 * Feeds raw terminal bytes to the key decoder and checks the inputs that come out, on an invented
 * clock, so nothing here sleeps. The table test goes through decodeAll, which gives each case a
 * new decoder and decodes once, long after the bytes came. The other two tests call feed and
 * decode themselves, because what they check happens between calls. Feed is given the arrival time
 * and decode the current time; the gap between them, measured against ESCAPE_DELAY, settles
 * whether an incomplete sequence is still waited for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/terminal/TerminalKeyDecoder.h"

namespace {

using bv::TerminalInput;
using bv::TerminalKeyDecoder;
using Kind = TerminalInput::Kind;
namespace key = bv::Keyboard;
using std::chrono::milliseconds;

constexpr milliseconds ESCAPE_DELAY(25);
// The clock's epoch. Every other time is an offset from it, so results don't depend on when the
// tests run.
const TerminalKeyDecoder::TimePoint START{};

// With keyEvents set, the cases expect PRESSED, REPEATED and RELEASED for keys; without it a key
// is just TYPED, as plain characters carry no release.
std::vector<TerminalInput> decodeAll(const std::string& bytes, bool keyEvents = false) {
    TerminalKeyDecoder decoder;
    decoder.setKeyEventsReported(keyEvents);
    decoder.feed(bytes.data(), bytes.size(), START);
    std::vector<TerminalInput> out;
    // Long after the bytes came, so nothing is still waiting.
    decoder.decode(START + milliseconds(1000), ESCAPE_DELAY, out);
    return out;
}

struct Decoded {
    const char* name;
    // Built from a literal, so a zero byte would end it early. A \x escape also swallows any hex
    // digits after it: an ESC followed by a letter from a to f needs the literal split in two.
    std::string bytes;
    std::vector<TerminalInput> expected;
    bool keyEvents = false;
};

TEST(KeyDecoder, DecodesCharactersSequencesAndKeyEvents) {
    // In the kitty cases, \x1b[119;1:3u is character code 119 (w) with event 3, a release; with no
    // event given it is a press. Ctrl+C turns into INTERRUPT on its press alone, so letting go
    // still yields an ordinary release of C.
    const Decoded cases[] = {
        {"letters, either case", "wW", {{Kind::TYPED, key::W}, {Kind::TYPED, key::W}}},
        {"enter, backspace, tab, space",
         "\r\x7f\b\t ",
         {{Kind::TYPED, key::ENTER},
          {Kind::TYPED, key::BACKSPACE},
          {Kind::TYPED, key::BACKSPACE},
          {Kind::TYPED, key::TAB},
          {Kind::TYPED, key::SPACE}}},
        {"digits and their shifted characters",
         "10!)",
         {{Kind::TYPED, key::NUM1},
          {Kind::TYPED, key::NUM0},
          {Kind::TYPED, key::NUM1},
          {Kind::TYPED, key::NUM0}}},
        {"Ctrl+C and Ctrl+Z",
         "\x03\x1a",
         {{Kind::INTERRUPT, key::UNDEFINED_KEY}, {Kind::SUSPEND, key::UNDEFINED_KEY}}},
        {"arrows, normal and application mode",
         "\x1b[A\x1bOB\x1b[C\x1bOD",
         {{Kind::TYPED, key::UP},
          {Kind::TYPED, key::DOWN},
          {Kind::TYPED, key::RIGHT},
          {Kind::TYPED, key::LEFT}}},
        {"an arrow with a modifier", "\x1b[1;5C", {{Kind::TYPED, key::RIGHT}}},
        {"the editing keys",
         "\x1b[2~\x1b[3~\x1b[H\x1b[4~\x1b[5~\x1b[6~",
         {{Kind::TYPED, key::INSERT},
          {Kind::TYPED, key::DELETE},
          {Kind::TYPED, key::HOME},
          {Kind::TYPED, key::END},
          {Kind::TYPED, key::PAGE_UP},
          {Kind::TYPED, key::PAGE_DOWN}}},
        {"function keys of xterm and the Linux console",
         "\x1bOP\x1b[15~\x1b[24~\x1b[[B",
         {{Kind::TYPED, key::F1},
          {Kind::TYPED, key::F5},
          {Kind::TYPED, key::F12},
          {Kind::TYPED, key::F2}}},
        {"Alt and a letter is the letter", "\x1bw", {{Kind::TYPED, key::W}}},
        {"a character no key gives, then a key", "\xc3\xa9w", {{Kind::TYPED, key::W}}},
        {"unknown sequences are dropped", "\x1b[200~\x1b[?1;2$yq", {{Kind::TYPED, key::Q}}},
        {"focus reports",
         "\x1b[O\x1b[I",
         {{Kind::FOCUS_LOST, key::UNDEFINED_KEY}, {Kind::FOCUS_GAINED, key::UNDEFINED_KEY}}},
        {"answers to the start-up queries",
         "\x1b[?0u\x1b[?62;22c",
         {{Kind::KEYBOARD_PROTOCOL_REPLY, key::UNDEFINED_KEY},
          {Kind::DEVICE_ATTRIBUTES_REPLY, key::UNDEFINED_KEY}}},
        {"kitty: press, repeat and release",
         "\x1b[119u\x1b[119;1:2u\x1b[119;1:3u",
         {{Kind::PRESSED, key::W}, {Kind::REPEATED, key::W}, {Kind::RELEASED, key::W}},
         true},
        {"kitty: Escape, Enter, a shift key and a keypad digit",
         "\x1b[27u\x1b[13u\x1b[57441u\x1b[57400u",
         {{Kind::PRESSED, key::ESCAPE},
          {Kind::PRESSED, key::ENTER},
          {Kind::PRESSED, key::L_SHIFT},
          {Kind::PRESSED, key::NUMPAD1}},
         true},
        {"kitty: an arrow's release", "\x1b[1;1:3A", {{Kind::RELEASED, key::UP}}, true},
        {"kitty: Ctrl+C and Ctrl+Z, pressed and let go",
         "\x1b[99;5u\x1b[99;5:3u\x1b[122;5u",
         {{Kind::INTERRUPT, key::UNDEFINED_KEY},
          {Kind::RELEASED, key::C},
          {Kind::SUSPEND, key::UNDEFINED_KEY}},
         true},
        {"xterm's modifyOtherKeys", "\x1b[27;2;119~", {{Kind::TYPED, key::W}}},
    };
    for (const Decoded& c : cases) {
        const std::vector<TerminalInput> got = decodeAll(c.bytes, c.keyEvents);
        // Must stop the test on a mismatch, since the loop below indexes expected by got's size.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.name << ", input " << i;
            EXPECT_EQ(got[i].key, c.expected[i].key) << c.name << ", input " << i;
        }
    }
}

// A lone ESC is the Escape key only once nothing has followed it for the
// escape delay; a sequence whose bytes come in two reads is still one key.
TEST(KeyDecoder, EscapeWaitsForTheDelayAndASplitSequenceStaysWhole) {
    // One decoder serves all three steps, so the times must keep rising and each step must leave
    // nothing pending for the next.
    TerminalKeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.feed("\x1b", 1, START);
    decoder.decode(START + milliseconds(10), ESCAPE_DELAY, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(decoder.isWaiting());
    decoder.feed("[B", 2, START + milliseconds(12));
    // Decoded at the very moment the rest arrived: a complete sequence needs no delay.
    decoder.decode(START + milliseconds(12), ESCAPE_DELAY, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, key::DOWN);
    EXPECT_FALSE(decoder.isWaiting());

    out.clear();
    decoder.feed("\x1b", 1, START + milliseconds(100));
    // 124 - 100 = 24 ms is still inside the 25 ms delay; one millisecond later the gap equals it,
    // and that already counts as over.
    decoder.decode(START + milliseconds(124), ESCAPE_DELAY, out);
    EXPECT_TRUE(out.empty());
    decoder.decode(START + milliseconds(125), ESCAPE_DELAY, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, key::ESCAPE);

    // Two ESCs: the first is Escape at once, the second waits.
    out.clear();
    decoder.feed("\x1b\x1b", 2, START + milliseconds(200));
    decoder.decode(START + milliseconds(200), ESCAPE_DELAY, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, key::ESCAPE);
    EXPECT_TRUE(decoder.isWaiting());
}

// Whatever arrives, nothing waits for ever: a sequence cut short, or one
// that never ends, is dropped once the delay is over.
TEST(KeyDecoder, CutAndEndlessSequencesAreDropped) {
    // The braced list needs one element type, hence the explicit std::string around the literals.
    // The fourth entry is a multi-byte character missing its last byte.
    for (const std::string& bytes :
         {std::string("\x1b["), std::string("\x1b[1;"), std::string("\x1bO"),
          std::string("\xe2\x82"), "\x1b[" + std::string(200, '1')}) {
        TerminalKeyDecoder decoder;
        std::vector<TerminalInput> out;
        decoder.feed(bytes.data(), bytes.size(), START);
        decoder.decode(START + ESCAPE_DELAY, ESCAPE_DELAY, out);
        EXPECT_TRUE(out.empty()) << "for " << bytes.size() << " bytes";
        EXPECT_FALSE(decoder.isWaiting());
        // Shows that the dropped bytes left no state behind: were the decoder still inside \x1b[,
        // this w would be taken as the sequence's final byte and no W would come out.
        decoder.feed("w", 1, START + milliseconds(30));
        decoder.decode(START + milliseconds(30), ESCAPE_DELAY, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].key, key::W);
    }
}

} // namespace
