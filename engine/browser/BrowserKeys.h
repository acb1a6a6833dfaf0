#pragma once
#include "engine/EventKeyboard.h"

namespace bv {

// The engine's key for a browser key event, from the DOM's `key` (what the
// key means in the player's layout) and `code` (where it sits): a letter by
// its meaning, as a desktop reads letters from the layout, so initials come
// out as typed; everything else by its place (digits and the number pad's
// keys kept apart, shifted digits still digits). UNDEFINED_KEY for keys the
// engine does not know.
Keyboard::Key browserKeyToEngineKey(const char* key, const char* code);
// The key that types a character a phone's keyboard inserted into a text
// field (it sends text there, not key presses): letters (either case), the
// row of digits, a space, a line break (enter) and a backspace (8);
// UNDEFINED_KEY for anything else.
Keyboard::Key typedCharacterToEngineKey(unsigned int character);

} // namespace bv
