/*
 * Turns the bytes a terminal sends into TerminalInput events: keys, focus changes, interrupt and
 * suspend requests, and replies to queries. feed() appends bytes to pending, and decode() walks
 * that buffer, calling decodeOne() for one character or escape sequence at a time. decodeOne() and
 * decodeControlSequence() return the number of bytes used, or 0 when more are needed. An
 * unfinished tail stays in pending until more bytes complete it or escapeDelay has passed since
 * waitingSince, so decode() must be called again while isWaiting() holds, even with no new bytes.
 */
#include "engine/terminal/TerminalKeyDecoder.h"

#include <array>

namespace bv {

namespace {

namespace key = Keyboard;

constexpr char ESC = 0x1B;
// A sequence longer than this without its final byte is not one.
constexpr std::size_t LONGEST_SEQUENCE = 64;

// The key of each ASCII character, as a US keyboard has it: shifted
// characters give the key they are on.
constexpr std::array<Keyboard::Key, 128> makeCharacterKeys() {
    std::array<Keyboard::Key, 128> keys{};
    // Characters not set below, such as most control bytes, must read as no key; the array's zeros
    // need not mean that.
    for (auto& k : keys) {
        k = key::UNDEFINED_KEY;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        // Needs the letter keys to be consecutive in Keyboard::Key: 'c' gives A + 2.
        keys[c] = static_cast<Keyboard::Key>(key::A + (c - 'a'));
        keys[c - 'a' + 'A'] = keys[c];
    }
    for (int c = '1'; c <= '9'; ++c) {
        keys[c] = static_cast<Keyboard::Key>(key::NUM1 + (c - '1'));
    }
    keys['0'] = key::NUM0;
    const char shiftedDigits[] = ")!@#$%^&*(";
    // The position in the string is the digit, so '!' at 1 gets the key of '1'. The digits must
    // already be filled in.
    for (int digit = 0; digit < 10; ++digit) {
        keys[static_cast<unsigned char>(shiftedDigits[digit])] = keys['0' + digit];
    }
    keys['\r'] = keys['\n'] = key::ENTER;
    keys['\t'] = key::TAB;
    // Terminals differ in which of these two bytes Backspace sends.
    keys[0x7F] = keys['\b'] = key::BACKSPACE;
    keys[0x1B] = key::ESCAPE;
    keys[' '] = key::SPACE;
    keys['-'] = keys['_'] = key::HYPHEN;
    keys['='] = keys['+'] = key::EQUAL;
    keys['['] = keys['{'] = key::L_BRACKET;
    keys[']'] = keys['}'] = key::R_BRACKET;
    keys['\\'] = keys['|'] = key::BACKSLASH;
    keys[';'] = keys[':'] = key::SEMICOLON;
    keys['\''] = keys['"'] = key::APOSTROPHE;
    keys[','] = keys['<'] = key::COMMA;
    keys['.'] = keys['>'] = key::PERIOD;
    keys['/'] = keys['?'] = key::SLASH;
    keys['`'] = keys['~'] = key::GRAVE;
    return keys;
}

constexpr std::array<Keyboard::Key, 128> CHARACTER_KEYS = makeCharacterKeys();

// The kitty keyboard protocol's codes for keys that are no character.
Keyboard::Key kittyFunctionalKey(unsigned int code) {
    // The keypad digits 0 to 9 in order: 57404 gives NUMPAD0 + 5.
    if (code >= 57399 && code <= 57408) {
        return static_cast<Keyboard::Key>(key::NUMPAD0 + static_cast<int>(code - 57399));
    }
    switch (code) {
    case 57409:
        return key::PERIOD;
    case 57410:
        return key::SLASH;
    case 57411:
        return key::MULTIPLY;
    case 57412:
        return key::SUBTRACT;
    case 57413:
        return key::ADD;
    case 57414:
        return key::ENTER;
    case 57415:
        return key::EQUAL;
    case 57417:
        return key::LEFT;
    case 57418:
        return key::RIGHT;
    case 57419:
        return key::UP;
    case 57420:
        return key::DOWN;
    case 57421:
        return key::PAGE_UP;
    case 57422:
        return key::PAGE_DOWN;
    case 57423:
        return key::HOME;
    case 57424:
        return key::END;
    case 57425:
        return key::INSERT;
    case 57426:
        return key::DELETE;
    case 57362:
        return key::PAUSE;
    case 57441:
        return key::L_SHIFT;
    case 57442:
        return key::L_CONTROL;
    case 57443:
        return key::L_ALT;
    case 57447:
        return key::R_SHIFT;
    case 57448:
        return key::R_CONTROL;
    case 57449:
        return key::R_ALT;
    default:
        return key::UNDEFINED_KEY;
    }
}

Keyboard::Key keyOfCode(unsigned int code) {
    if (code < 128) {
        return TerminalKeyDecoder::keyOfCharacter(static_cast<unsigned char>(code));
    }
    return kittyFunctionalKey(code);
}

// CSI number ~, as xterm, the Linux console and rxvt send them.
Keyboard::Key keyOfTildeNumber(unsigned int number) {
    switch (number) {
    case 1:
    case 7:
        return key::HOME;
    case 2:
        return key::INSERT;
    case 3:
        return key::DELETE;
    case 4:
    case 8:
        return key::END;
    case 5:
        return key::PAGE_UP;
    case 6:
        return key::PAGE_DOWN;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        // The numbering skips 16 and 22, so the function keys need separate ranges: 15 is F5, 17
        // is F6 and 21 is F10.
        return static_cast<Keyboard::Key>(key::F1 + static_cast<int>(number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return static_cast<Keyboard::Key>(key::F6 + static_cast<int>(number - 17));
    case 23:
        return key::F11;
    case 24:
        return key::F12;
    default:
        return key::UNDEFINED_KEY;
    }
}

// The final letter of CSI 1;modifiers X and SS3 X keys.
Keyboard::Key keyOfFinal(char final) {
    switch (final) {
    case 'A':
        return key::UP;
    case 'B':
        return key::DOWN;
    case 'C':
        return key::RIGHT;
    case 'D':
        return key::LEFT;
    case 'H':
        return key::HOME;
    case 'F':
        return key::END;
    case 'P':
        return key::F1;
    case 'Q':
        return key::F2;
    case 'R':
        return key::F3;
    case 'S':
        return key::F4;
    // Shift+Tab; the shift itself is not passed on.
    case 'Z':
        return key::TAB;
    default:
        return key::UNDEFINED_KEY;
    }
}

// SS3 X: the cursor keys and F1 to F4 in application mode, and the keypad.
Keyboard::Key keyOfSingleShift(char final) {
    // The letters 'p' to 'y' stand for the keypad digits 0 to 9: 's' gives NUMPAD0 + 3.
    if (final >= 'p' && final <= 'y') {
        return static_cast<Keyboard::Key>(key::NUMPAD0 + (final - 'p'));
    }
    switch (final) {
    case 'M':
        return key::ENTER;
    case 'j':
        return key::MULTIPLY;
    case 'k':
        return key::ADD;
    case 'm':
        return key::SUBTRACT;
    case 'n':
        return key::PERIOD;
    case 'o':
        return key::SLASH;
    case 'X':
        return key::EQUAL;
    default:
        return keyOfFinal(final);
    }
}

// The parameters of a control sequence: fields split by ';', each a list of
// numbers split by ':'; an empty number is 0.
using Fields = std::vector<std::vector<unsigned int>>;

Fields parseFields(const std::string& text) {
    // Starts with one field holding 0, so back() is valid even for empty text. "97;5:3" becomes
    // {{97}, {5, 3}}.
    Fields fields(1, std::vector<unsigned int>(1, 0));
    for (char c : text) {
        if (c == ';') {
            fields.emplace_back(1, 0);
        } else if (c == ':') {
            fields.back().push_back(0);
        } else if (c >= '0' && c <= '9') {
            unsigned int& number = fields.back().back();
            // A number past 100000 stops growing, so a long run of digits cannot overflow: the
            // largest result is 1000009.
            number = number > 100000 ? number : number * 10 + static_cast<unsigned int>(c - '0');
        }
    }
    return fields;
}

unsigned int fieldAt(const Fields& fields, std::size_t field, std::size_t part,
                     unsigned int otherwise) {
    // An explicit 0 counts as left out, because parseFields() stores an empty number as 0 too.
    if (field >= fields.size() || part >= fields[field].size() || fields[field][part] == 0) {
        return otherwise;
    }
    return fields[field][part];
}

// How many bytes the UTF-8 character starting with `lead` has (1 for a
// stray continuation byte).
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

Keyboard::Key TerminalKeyDecoder::keyOfCharacter(unsigned char character) {
    return character < 128 ? CHARACTER_KEYS[character] : Keyboard::UNDEFINED_KEY;
}

void TerminalKeyDecoder::setKeyEventsReported(bool reported) {
    keyEventsReported = reported;
}

void TerminalKeyDecoder::feed(const char* bytes, std::size_t count, TimePoint now) {
    // The time is set only when the buffer was empty, so bytes added to an unfinished sequence do
    // not extend its wait.
    if (pending.empty()) {
        waitingSince = now;
    }
    pending.append(bytes, count);
}

bool TerminalKeyDecoder::isWaiting() const {
    return !pending.empty();
}

std::size_t TerminalKeyDecoder::decodeControlSequence(std::size_t at,
                                                      std::vector<TerminalInput>& out) const {
    // ESC [ at `at`. The Linux console's F1 to F5: ESC [ [ A .. E.
    std::size_t i = at + 2;
    // The letter after the second '[' picks the key: 'C' gives F1 + 2, which is F3. Another
    // character there is used up without an event. This must come before the general scan, which
    // would take the second '[' as a final byte.
    if (i < pending.size() && pending[i] == '[') {
        if (i + 1 >= pending.size()) {
            return 0;
        }
        const char final = pending[i + 1];
        if (final >= 'A' && final <= 'E') {
            out.push_back(
                {TerminalInput::TYPED, static_cast<Keyboard::Key>(key::F1 + (final - 'A'))});
        }
        return i + 2 - at;
    }
    // Parameter and intermediate bytes; the first byte outside this range should be the final one.
    while (i < pending.size() && pending[i] >= 0x20 && pending[i] <= 0x3F) {
        ++i;
    }
    if (i >= pending.size()) {
        // 0 asks for more bytes, but past LONGEST_SEQUENCE everything read is dropped, so that a
        // sequence without an end cannot hold up input.
        return i - at > LONGEST_SEQUENCE ? i - at : 0;
    }
    const char final = pending[i];
    const std::size_t used = i + 1 - at;
    // The byte that broke the sequence is left for the next decodeOne() call: in ESC [ 1 ESC,
    // three bytes are dropped and the second ESC starts anew.
    if (final < 0x40 || final > 0x7E) {
        // Not a control sequence after all: drop what was read of it.
        return used - 1;
    }
    const std::string parameters = pending.substr(at + 2, i - at - 2);
    const char marker = parameters.empty() ? '\0' : parameters[0];
    // Sequences with a private marker carry no key. Two are known replies; the others are used up
    // whole, so that their digits are not taken for typed characters.
    if (marker == '?' || marker == '<' || marker == '=' || marker == '>') {
        if (marker == '?' && final == 'u') {
            out.push_back({TerminalInput::KEYBOARD_PROTOCOL_REPLY, key::UNDEFINED_KEY});
        } else if (marker == '?' && final == 'c') {
            out.push_back({TerminalInput::DEVICE_ATTRIBUTES_REPLY, key::UNDEFINED_KEY});
        }
        return used;
    }
    if (final == 'I' || final == 'O') {
        out.push_back({final == 'I' ? TerminalInput::FOCUS_GAINED : TerminalInput::FOCUS_LOST,
                       key::UNDEFINED_KEY});
        return used;
    }
    const Fields fields = parseFields(parameters);
    Keyboard::Key found = key::UNDEFINED_KEY;
    if (final == 'u') {
        // The code comes first: 97 is 'a' and gives the A key. A missing code reads as 0, which
        // has no key.
        found = keyOfCode(fieldAt(fields, 0, 0, 0));
    } else if (final == '~' && fieldAt(fields, 0, 0, 0) == 27 && fields.size() >= 3) {
        // xterm's modifyOtherKeys: CSI 27 ; modifiers ; code ~
        found = keyOfCode(fieldAt(fields, 2, 0, 0));
    } else if (final == '~') {
        found = keyOfTildeNumber(fieldAt(fields, 0, 0, 0));
    } else {
        found = keyOfFinal(final);
    }
    if (found == key::UNDEFINED_KEY) {
        return used;
    }
    // The kitty keyboard protocol's event type: 1 press (also when left
    // out), 2 repeat, 3 release.
    const unsigned int event = fieldAt(fields, 1, 1, 0);
    // Modifiers are sent as a bit mask plus 1, where 4 is Ctrl: 5 gives 4. A missing or 0 field
    // defaults to 1, so the subtraction cannot wrap.
    const unsigned int modifiers = fieldAt(fields, 1, 0, 1) - 1;
    TerminalInput input{keyEventsReported ? TerminalInput::PRESSED : TerminalInput::TYPED, found};
    if (event == 2) {
        input.kind = TerminalInput::REPEATED;
    } else if (event == 3) {
        input.kind = TerminalInput::RELEASED;
    }
    const bool control = (modifiers & 4u) != 0;
    const bool pressed = input.kind == TerminalInput::PRESSED || input.kind == TerminalInput::TYPED;
    // Control characters arrive here as sequences when the terminal encodes them: CSI 99;5u gives
    // code 99 (C) and modifiers 4, thus INTERRUPT. Repeats and releases stay ordinary key events,
    // so holding Ctrl+C does not interrupt again.
    if (control && (found == key::C || found == key::Z) && pressed) {
        input = {found == key::C ? TerminalInput::INTERRUPT : TerminalInput::SUSPEND,
                 key::UNDEFINED_KEY};
    }
    out.push_back(input);
    return used;
}

std::size_t TerminalKeyDecoder::decodeOne(std::size_t at, std::vector<TerminalInput>& out) const {
    const auto c = static_cast<unsigned char>(pending[at]);
    if (c == ESC) {
        // A lone ESC may be the Escape key or the start of a sequence; decode() settles it by
        // time.
        if (at + 1 >= pending.size()) {
            return 0;
        }
        const char next = pending[at + 1];
        if (next == '[') {
            return decodeControlSequence(at, out);
        }
        if (next == 'O') {
            // ESC O needs its third byte: ESC O P is F1. An unknown one is still used up, with no
            // event.
            if (at + 2 >= pending.size()) {
                return 0;
            }
            const Keyboard::Key found = keyOfSingleShift(pending[at + 2]);
            if (found != key::UNDEFINED_KEY) {
                out.push_back({TerminalInput::TYPED, found});
            }
            return 3;
        }
        if (next == ESC) {
            // The first is the Escape key; the second starts anew.
            out.push_back({TerminalInput::TYPED, key::ESCAPE});
            return 1;
        }
        // Alt and a character: the character's key.
        const Keyboard::Key found = keyOfCharacter(static_cast<unsigned char>(next));
        if (found != key::UNDEFINED_KEY) {
            out.push_back({TerminalInput::TYPED, found});
        }
        return 2;
    }
    // Ctrl+C and Ctrl+Z as plain bytes. The character table has no key for them, so without this
    // check they would be lost.
    if (c == 0x03 || c == 0x1A) {
        out.push_back(
            {c == 0x03 ? TerminalInput::INTERRUPT : TerminalInput::SUSPEND, key::UNDEFINED_KEY});
        return 1;
    }
    if (c >= 0x80) {
        // A character no key of the engine's gives; skipped whole.
        const std::size_t length = utf8Length(c);
        // Waits until the whole character is there, so that its later bytes are not read as
        // separate characters: 0xC3 announces two bytes.
        return at + length <= pending.size() ? length : 0;
    }
    const Keyboard::Key found = keyOfCharacter(c);
    if (found != key::UNDEFINED_KEY) {
        out.push_back({TerminalInput::TYPED, found});
    }
    return 1;
}

void TerminalKeyDecoder::decode(TimePoint now, std::chrono::milliseconds escapeDelay,
                                std::vector<TerminalInput>& out) {
    std::size_t at = 0;
    // Fed 'a' and ESC together, the first pass emits the A key and the second gets 0 and stops.
    // Only the ESC is then kept, and a later call, once escapeDelay has passed, emits Escape.
    while (at < pending.size()) {
        const std::size_t used = decodeOne(at, out);
        if (used > 0) {
            at += used;
            continue;
        }
        if (now - waitingSince < escapeDelay) {
            break;
        }
        // Waited long enough: a lone ESC is the Escape key; a sequence or a
        // character cut short is dropped.
        if (pending.size() - at == 1 && pending[at] == ESC) {
            out.push_back({TerminalInput::TYPED, key::ESCAPE});
        }
        // Ends the loop, and the erase below then empties the buffer, so the next feed() starts a
        // new wait.
        at = pending.size();
    }
    pending.erase(0, at);
}

} // namespace bv
