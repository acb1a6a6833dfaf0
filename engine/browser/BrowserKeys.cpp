/*
 * Turns the browser's key events, and characters typed into a text field, into the engine's key
 * codes. A key event is tried first by its meaning, which counts only for a single ASCII letter,
 * and then by its place: the table of names is searched before the counted families of letters,
 * digits and function keys. Typed characters take a separate path that shares only the letter
 * conversion. Nothing here keeps state, and unmatched input comes out as UNDEFINED_KEY.
 */
#include "engine/browser/BrowserKeys.h"

#include <cstring>
#include <string_view>

namespace bv {

namespace {

namespace K = Keyboard;

struct NamedKey {
    const char* code;
    K::Key key;
};

// Keys by the DOM's code; letters, digits and the number pad's digits are
// counted out below.
constexpr NamedKey KEYS_BY_CODE[] = {
    {"Space", K::SPACE},
    {"Enter", K::ENTER},
    {"NumpadEnter", K::ENTER},
    {"Escape", K::ESCAPE},
    {"Tab", K::TAB},
    {"ArrowLeft", K::LEFT},
    {"ArrowRight", K::RIGHT},
    {"ArrowUp", K::UP},
    {"ArrowDown", K::DOWN},
    {"Pause", K::PAUSE},
    {"NumpadSubtract", K::SUBTRACT},
    {"NumpadAdd", K::ADD},
    {"NumpadMultiply", K::MULTIPLY},
    // The engine has one slash key, as on the desktop.
    {"NumpadDivide", K::SLASH},
    {"Backquote", K::GRAVE},
    {"Period", K::PERIOD},
    {"Comma", K::COMMA},
    {"Slash", K::SLASH},
    {"ControlLeft", K::L_CONTROL},
    {"ControlRight", K::R_CONTROL},
    {"ShiftLeft", K::L_SHIFT},
    {"ShiftRight", K::R_SHIFT},
    {"AltLeft", K::L_ALT},
    {"AltRight", K::R_ALT},
    {"Backspace", K::BACKSPACE},
    {"Equal", K::EQUAL},
    {"Backslash", K::BACKSLASH},
    {"BracketLeft", K::L_BRACKET},
    {"BracketRight", K::R_BRACKET},
    {"Semicolon", K::SEMICOLON},
    {"Quote", K::APOSTROPHE},
    {"Minus", K::HYPHEN},
    {"PageUp", K::PAGE_UP},
    {"PageDown", K::PAGE_DOWN},
    {"End", K::END},
    {"Home", K::HOME},
    {"Insert", K::INSERT},
    {"Delete", K::DELETE},
};

// "F1" .. "F12" give F1 .. F12; anything else UNDEFINED_KEY.
K::Key functionKey(std::string_view code) {
    // Limits the number to one or two digits, so "F" alone and "F100" stop here.
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') {
        return K::UNDEFINED_KEY;
    }
    int number = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') {
            return K::UNDEFINED_KEY;
        }
        number = number * 10 + (c - '0');
    }
    // "F7" gives F1 + 6, which needs F1 to F12 to be consecutive in the enum; "F0" and "F13" parse
    // but fall outside the range.
    return number >= 1 && number <= 12 ? static_cast<K::Key>(K::F1 + number - 1) : K::UNDEFINED_KEY;
}

// The digit of "Digit7" or "Numpad7" style codes after `prefix`, or -1.
int digitAfter(std::string_view code, std::string_view prefix) {
    // The exact length leaves room for one character after the prefix, so "Digit12" does not
    // match.
    if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    const char digit = code.back();
    return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

// Both cases give the same key; A to Z must be consecutive in the enum.
K::Key letter(char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<K::Key>(K::A + (c - 'a'));
    }
    if (c >= 'A' && c <= 'Z') {
        return static_cast<K::Key>(K::A + (c - 'A'));
    }
    return K::UNDEFINED_KEY;
}

K::Key byCode(std::string_view code) {
    for (const NamedKey& named : KEYS_BY_CODE) {
        if (code == named.code) {
            return named.key;
        }
    }
    // Reached when the key's meaning was no ASCII letter: on a Cyrillic layout, "KeyQ" still gives
    // Q by its place.
    if (code.size() == 4 && code.substr(0, 3) == "Key") {
        return letter(code[3]);
    }
    // The engine counts the row of digits from 1 to 9, then 0.
    if (const int digit = digitAfter(code, "Digit"); digit >= 0) {
        return digit == 0 ? K::NUM0 : static_cast<K::Key>(K::NUM1 + digit - 1);
    }
    if (const int digit = digitAfter(code, "Numpad"); digit >= 0) {
        return static_cast<K::Key>(K::NUMPAD0 + digit);
    }
    return functionKey(code);
}

} // namespace

Keyboard::Key typedCharacterToEngineKey(unsigned int character) {
    if (character >= '0' && character <= '9') {
        return character == '0' ? K::NUM0 : static_cast<K::Key>(K::NUM1 + (character - '1'));
    }
    switch (character) {
    case ' ':
        return K::SPACE;
    case '\n':
    case '\r':
        return K::ENTER;
    case '\b':
        return K::BACKSPACE;
    default:
        // The range test must precede the narrowing: 321 cut to eight bits is 65, which would pass
        // for 'A'.
        return character < 128 ? letter(static_cast<char>(character)) : K::UNDEFINED_KEY;
    }
}

Keyboard::Key browserKeyToEngineKey(const char* key, const char* code) {
    // The length is in bytes, so names such as "Enter" and letters of several UTF-8 bytes go on to
    // the code. A lone "!" passes here, but letter() refuses it, and "Digit1" then gives NUM1.
    if (key != nullptr && std::strlen(key) == 1) {
        const K::Key meant = letter(key[0]);
        if (meant != K::UNDEFINED_KEY) {
            return meant;
        }
    }
    return code != nullptr ? byCode(code) : K::UNDEFINED_KEY;
}

} // namespace bv
