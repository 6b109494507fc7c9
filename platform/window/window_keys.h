// Window key presses as the BIOS keystrokes a PC keyboard gives (US layout, INT 16h
// standard read): SDL names each key by its position, which the kit's position table
// (platform/kit/key_positions.h) turns into the PC key and its keystroke for the modifiers
// held, or nothing for a combination the standard read does not know. Characters outside
// ASCII come from SDL's text input (DecodeTypedText); Alt with keypad digits types a
// character by its code on Alt's release.
#pragma once

#include <SDL_keyboard.h>

#include <optional>

#include "platform/kit/key_positions.h"
#include "platform/pc.h"

namespace pc {

using WindowKey = HostKey;

// modifiers are SDL_Keymod bits (KMOD_SHIFT, KMOD_CTRL, KMOD_ALT, KMOD_NUM, KMOD_CAPS).
WindowKey MapWindowKey(SDL_Scancode scancode, std::uint16_t modifiers);

// A key press as SDL reports it: a key whose layout types a character outside ASCII gives
// nothing here without Ctrl or Alt, since that character arrives as text input; every other
// key as MapWindowKey(scancode, modifiers).
WindowKey MapWindowKey(const SDL_Keysym& keysym);

// Alt + keypad digits (AltCodeEntry): true when the press went to the entry.
bool TakeAltCodeDigit(AltCodeEntry& entry, const SDL_Keysym& keysym);

// A key's release: Alt's, with no Alt still held (keysym.mod is the state after it), types
// the entry's character, if any.
std::optional<Keystroke> AltCodeOnRelease(AltCodeEntry& entry, const SDL_Keysym& keysym);

} // namespace pc
